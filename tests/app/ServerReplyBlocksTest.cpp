// The answer blocks on their own: a server that never ends an answer.
#include "ServerReplyBlocks.h"
#include "QtPrinting.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(ServerReplyBlocks, AnAnswerThatNeverEndsIsKeptToItsLimit) {
    TServerReplyBlocks blocks([] { return qint64(0); });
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

// A WHOIS answer without its end reply ends at the first reply that is no part of it, or when its
// time is up: later replies about that user (his away reply to a message) are no longer taken.
TEST(ServerReplyBlocks, AWhoIsAnswerThatNeverEndsEndsAtAnotherReplyOrInTime) {
    qint64 now = 1000;
    TServerReplyBlocks blocks([&] { return now; });
    const QStringList bobSoFar = {"Nickname: bob", "Host: ~b@h", "Real Name: Bob", "Away: out",
                                  "(the server never ended this answer)"};
    const struct {
        const char* name;
        std::function<bool()> end; // true when the line that ended it was taken by a block
    } ends[] = {
        {"an error", [&] { return blocks.Take("401 me carol :No such nick"); }},
        {"a reply about someone else", [&] { return blocks.Take("301 me carol :away"); }},
        {"another answer's line", [&] { return blocks.Take("372 me :- motd"); }},
        {"the next WHOIS", [&] { return blocks.Take("311 me bob ~b h * :Bob"); }},
        {"its time",
         [&] {
             now += TServerReplyBlocks::kWhoIsLimitMs;
             return blocks.Take("PRIVMSG me :any line");
         }},
        {"its timer",
         [&] {
             EXPECT_EQ(blocks.WhoIsTimeLeftMs(), TServerReplyBlocks::kWhoIsLimitMs);
             now += TServerReplyBlocks::kWhoIsLimitMs - 1;
             blocks.CheckWhoIsTime();
             EXPECT_TRUE(blocks.InWhoIs()); // a timer that fires early ends nothing
             ++now;
             blocks.CheckWhoIsTime();
             return false;
         }},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(c.name);
        blocks.Clear();
        ASSERT_TRUE(blocks.Take("311 me bob ~b h * :Bob"));
        ASSERT_TRUE(blocks.Take("301 me BOB :out")); // part of it, in any letter case
        ASSERT_TRUE(blocks.InWhoIs());
        const bool taken = c.end();
        EXPECT_EQ(taken, std::string(c.name) == "the next WHOIS" ||
                             std::string(c.name) == "another answer's line");
        EXPECT_EQ(blocks.TakeUnfinishedWhoIs(), bobSoFar);
        EXPECT_TRUE(blocks.TakeUnfinishedWhoIs().isEmpty()); // once
        if (!blocks.InWhoIs()) {
            EXPECT_FALSE(blocks.Take("301 me bob :gone fishing")); // his away reply is shown
            EXPECT_EQ(blocks.WhoIsTimeLeftMs(), std::nullopt);
        }
    }
    // An answer that ends with its end reply is no unfinished one.
    blocks.Clear();
    blocks.Take("311 me bob ~b h * :Bob");
    EXPECT_TRUE(blocks.Take("318 me bob :End of WHOIS list"));
    EXPECT_TRUE(blocks.TakeUnfinishedWhoIs().isEmpty());
    EXPECT_EQ(blocks.TakeWhoIs().last(), "End of WHOIS list");
}

} // namespace
