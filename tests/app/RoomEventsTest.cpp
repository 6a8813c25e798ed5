// Room events through the real window: the topic told on a join, kicks, the status signs a list
// entry may carry, a user called "Status", the echo of our own part after a leave, and names
// that look like markup in every label and tooltip.
#include "ConversationFixture.h"

#include "IdIRC.h"

#include <QPushButton>

namespace {

TEST_F(ConversationTest, AKickedUserLeavesTheShownRoomsListAsAPartDoes) {
    SetSwitch("SndQuitChk", true);
    SetSwitch("SndRoomChk", false);
    form->IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->IdIRC1Raw(nullptr, true, "353 me = #a :@bob carol +dave me");
    form->IdIRC1Raw(nullptr, true, "366 me #a :End of NAMES list");
    sounds.played.clear();

    form->IdIRC1Kick(nullptr, "bob", "h", "#a", "dave", "behave");
    form->IdIRC1Kick(nullptr, "bob", "h", "#other", "carol", "not shown here");
    EXPECT_EQ(UserList(), (QStringList{"@bob", "carol", "me"}));
    EXPECT_EQ(RoomPane().last(), "*** dave was Kicked by bob (behave)");
    EXPECT_EQ(sounds.played, (QStringList{"dialog-information", "dialog-information"}));

    form->IdIRC1Kick(nullptr, "bob", "h", "#a", "me", "you too");
    EXPECT_EQ(UserList(), (QStringList{"@bob", "carol"}));
    EXPECT_NE(TabButton("#a"), nullptr);
}

} // namespace
