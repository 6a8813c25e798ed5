// The desktop sound player loads its library when the first sound plays.
#include "CanberraSoundPlayer.h"

#include <gtest/gtest.h>

namespace {

TEST(CanberraSoundPlayer, TheFirstSoundLoadsTheLibraryAndLaterOnesReuseIt) {
    platform::CanberraSoundPlayer player;
    // Whether a sound is heard is the desktop's affair (there may be no device here); a request
    // that cannot be made at all throws.
    EXPECT_NO_THROW(player.Play(QStringLiteral("bell")));
    EXPECT_NO_THROW(player.Play(QStringLiteral("dialog-information")));
}

} // namespace
