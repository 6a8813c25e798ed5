// The answer blocks on their own: a server that never ends an answer.
#include "ServerReplyBlocks.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerReplyBlocks, AnAnswerThatNeverEndsIsKeptToItsLimit) {
    TServerReplyBlocks blocks;
    const qsizetype limit = TServerReplyBlocks::kLinesLimit;
    for (qsizetype i = 0; i < limit + 5; ++i) {
        ASSERT_TRUE(blocks.Take(QStringLiteral("372 me :- line %1").arg(i)));
    }
    ASSERT_TRUE(blocks.Take("376 me :End of MOTD command"));
    const QStringList motd = blocks.TakeMotd();
    ASSERT_EQ(motd.size(), limit + 1);
    EXPECT_EQ(motd[limit - 1], QStringLiteral("- line %1").arg(limit - 1));
    EXPECT_EQ(motd.last(), "(6 more lines not shown)");
    // Taken, the block starts empty again.
    blocks.Take("372 me :- again");
    EXPECT_EQ(blocks.TakeMotd(), QStringList{"- again"});
}

} // namespace
