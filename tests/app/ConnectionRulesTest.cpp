// The connection's rules without a window: the nickname tries, the time limit on registering and
// the rooms the user is in.
#include "JoinedRooms.h"
#include "LoginLines.h"
#include "NicknameChoice.h"
#include "RegistrationWatch.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// After the start nickname, each refusal offers the alternative (if usable) and then one more
// underscore per refusal. The while loop ends when NextAfterRefusal returns nullopt, and every
// table row expects exactly three tries.
TEST(NicknameChoiceTest, RefusalsWhileRegisteringTryTheAlternativeThenUnderscores) {
    struct Case {
        QString alternative;
        QStringList tries;
    };
    const Case cases[] = {
        {"alicia", {"alicia", "alice_", "alice__"}},
        {"", {"alice_", "alice__", "alice___"}},
        {"alice", {"alice_", "alice__", "alice___"}}, // the same nickname is no alternative
    };
    for (const Case& c : cases) {
        TNicknameChoice choice;
        choice.Begin("alice", c.alternative);
        EXPECT_EQ(choice.Current(), "alice");
        QStringList offered;
        while (const std::optional<QString> next = choice.NextAfterRefusal()) {
            offered << *next;
            EXPECT_EQ(choice.Current(), *next);
        }
        EXPECT_EQ(offered, c.tries) << c.alternative.toStdString();
        EXPECT_FALSE(choice.Registered());

        // A new connection starts the tries again.
        choice.Begin("alice", c.alternative);
        // Begin resets the count, so the first refusal again yields the first try of the row.
        EXPECT_EQ(choice.NextAfterRefusal(), c.tries.front());
    }
}

TEST(NicknameChoiceTest, TheWelcomeNamesTheNicknameAndEndsTheTries) {
    TNicknameChoice choice;
    choice.Begin("alice", "alicia");
    ASSERT_EQ(choice.NextAfterRefusal(), "alicia");
    // The nickname the welcome names replaces the one tried, and ends the tries.
    choice.Welcome("alicia");
    EXPECT_TRUE(choice.Registered());
    EXPECT_EQ(choice.Current(), "alicia");
    EXPECT_EQ(choice.NextAfterRefusal(), std::nullopt); // a refused change keeps the nickname
    EXPECT_EQ(choice.Current(), "alicia");

    // End clears both the registered state and the current nickname, as a disconnect needs.
    choice.End();
    EXPECT_FALSE(choice.Registered());
    EXPECT_TRUE(choice.Current().isEmpty());
}

// Only 431, 432, 433, 436 and 437 count as refusals, even with nothing after the number. "4330"
// shows that the whole first word must match, not just its start.
TEST(NicknameChoiceTest, RefusalsAreTheNicknameErrorsOnly) {
    for (const char* line : {"431 * :No nickname given", "432 * b@d :Erroneous Nickname",
                             "433 * alice :Nickname is already in use", "436 alice :collision",
                             "437 * alice :Nick/channel is temporarily unavailable", "433"}) {
        EXPECT_TRUE(TNicknameChoice::IsRefusal(QString(line))) << line;
    }
    for (const char* line : {"430 x", "434 x", "438 alice bob :too fast", "4330 x", "43", "",
                             "401 alice bob :No such nick"}) {
        EXPECT_FALSE(TNicknameChoice::IsRefusal(QString(line))) << line;
    }
}

// TRegistrationWatch takes its clock and timer as three callables: current time, arm with a delay,
// and cancel. The fake records each armed delay and lets the test set now.
struct FakeClockTimer {
    qint64 now = 0;
    std::vector<qint64> armed; // delays, in the order the timer was set
    bool active = false;
    TRegistrationWatch watch{[this] { return now; },
                             [this](qint64 delay) {
                                 armed.push_back(delay);
                                 active = true;
                             },
                             [this] { active = false; }};
};

// The deadline is 1000 + 40000 = 41000. At 39000 the timer is early, so it is armed again for the
// 2000 left. At 41000 the watch ends, and a further fire reports nothing.
TEST(RegistrationWatchTest, EndsOnlyOnceTheLimitHasPassed) {
    FakeClockTimer t;
    t.now = 1000;
    t.watch.Start(40000);
    EXPECT_TRUE(t.watch.Running());
    EXPECT_EQ(t.armed, std::vector<qint64>{40000});

    // A coarse timer that fires a little early is set again for the rest.
    t.now = 39000;
    EXPECT_FALSE(t.watch.TimerFired());
    EXPECT_EQ(t.armed, (std::vector<qint64>{40000, 2000}));
    EXPECT_TRUE(t.watch.Running());

    t.now = 41000;
    EXPECT_TRUE(t.watch.TimerFired());
    EXPECT_FALSE(t.watch.Running());
    EXPECT_FALSE(t.watch.TimerFired()); // only once
}

TEST(RegistrationWatchTest, TheWelcomeStopsIt) {
    FakeClockTimer t;
    t.watch.Start(500);
    // Stop must cancel the armed timer, which the fake sees as active going false.
    t.watch.Stop();
    EXPECT_FALSE(t.active);
    EXPECT_FALSE(t.watch.Running());
    t.now = 10000;
    EXPECT_FALSE(t.watch.TimerFired()); // a timeout already on its way changes nothing

    // Starting at now = 10000 with 500 gives a deadline of 10500, so the fire at 10600 counts.
    t.watch.Start(500); // the next connection is watched afresh
    t.now = 10600;
    EXPECT_TRUE(t.watch.TimerFired());
}

TEST(JoinedRoomsTest, RoomsAreComparedWithoutTheCaseOfAToZ) {
    TJoinedRooms rooms;
    rooms.Add("#Chat");
    rooms.Add("#b");
    EXPECT_TRUE(rooms.Contains("#chat"));
    EXPECT_TRUE(rooms.Contains("#CHAT"));
    EXPECT_FALSE(rooms.Contains("#chat2"));
    // The name being removed differs in case from the name that was added, and still removes it.
    rooms.Remove("#CHAT");
    EXPECT_FALSE(rooms.Contains("#Chat"));
    EXPECT_TRUE(rooms.Contains("#b"));
    rooms.Clear();
    EXPECT_FALSE(rooms.Contains("#b"));
}

// The "logged in" line comes with the LoggedIn outcome, so the Succeeded that follows adds none.
// The reason text passed in shows only in the Failed line.
TEST(LoginStatusLineTest, OneLinePerResultAndNoneForTheEndOfASuccess) {
    struct Case {
        TIdSaslOutcome outcome;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {TIdSaslOutcome::LoggedIn, "*** Logged in as acct"},
        {TIdSaslOutcome::Succeeded, std::nullopt},
        {TIdSaslOutcome::Failed, "*** Login to account acct failed: SASL authentication failed"},
        {TIdSaslOutcome::TimedOut,
         "*** Login to account acct failed: the server did not answer in time; not logged in."},
        {TIdSaslOutcome::NotOffered,
         "*** The server does not offer account login (SASL); not logged in."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginStatusLine(c.outcome, "acct", "SASL authentication failed"), c.line)
            << static_cast<int>(c.outcome);
    }
}

} // namespace
