// Staying connected, without a window: when a lost connection is tried again, how a quietly dead
// one is noticed, and the JOIN lines that take the user back into his rooms.
#include "KeepAlive.h"
#include "ReconnectPlan.h"
#include "Rejoin.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A clock the test moves and a one-shot timer that records what it was set for.
struct TestTimer {
    qint64 now = 0;
    std::vector<qint64> armed;
    bool active = false;
    std::function<qint64()> Clock() {
        return [this] { return now; };
    }
    std::function<void(qint64)> Arm() {
        return [this](qint64 delay) {
            armed.push_back(delay);
            active = true;
        };
    }
    std::function<void()> Disarm() {
        return [this] { active = false; };
    }
};

using End = TReconnectPlan::End;

TEST(ReconnectPlanTest, LostConnectionsAreTriedAgainWithGrowingWaits) {
    TestTimer t;
    TReconnectPlan plan(t.Clock(), t.Arm(), t.Disarm());
    plan.Welcomed();
    std::vector<qint64> waits;
    for (int i = 0; i < 10; ++i) {
        const auto wait = plan.Ended(End::Lost); // the connection, then each try, fails
        ASSERT_TRUE(wait);
        waits.push_back(*wait);
        EXPECT_TRUE(plan.Waiting());
        t.now += *wait - 1;
        EXPECT_FALSE(plan.TimerFired()); // early: set again for the rest
        EXPECT_EQ(t.armed.back(), 1);
        t.now += 1;
        EXPECT_TRUE(plan.TimerFired());
        EXPECT_FALSE(plan.Waiting());
    }
    EXPECT_EQ(waits, (std::vector<qint64>{2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000,
                                          300000, 300000}));
    EXPECT_EQ(plan.Tries(), 10);

    // A try that is welcomed starts the waits from the beginning.
    plan.Welcomed();
    EXPECT_EQ(plan.Ended(End::Lost), 2000);
}

TEST(ReconnectPlanTest, EndsTheUserOrTheServerMeantAreNeverRetried) {
    for (const End why : {End::ByUser, End::Killed, End::Banned, End::WrongPassword}) {
        TestTimer t;
        TReconnectPlan plan(t.Clock(), t.Arm(), t.Disarm());
        plan.Welcomed();
        EXPECT_FALSE(plan.Ended(why));
        EXPECT_FALSE(plan.Waiting());
        EXPECT_TRUE(t.armed.empty());
    }
    // The server's word before the close decides, not the close itself.
    TestTimer t;
    TReconnectPlan plan(t.Clock(), t.Arm(), t.Disarm());
    plan.Welcomed();
    plan.Forbid(End::Killed);
    EXPECT_FALSE(plan.Ended(End::Lost));
    // A connection that was never welcomed is not tried again either.
    TReconnectPlan fresh(t.Clock(), t.Arm(), t.Disarm());
    EXPECT_FALSE(fresh.Ended(End::Lost));
}

TEST(ReconnectPlanTest, TheUserOrTheSwitchStopsAWaitUnderWay) {
    TestTimer t;
    TReconnectPlan plan(t.Clock(), t.Arm(), t.Disarm());
    plan.Welcomed();
    ASSERT_TRUE(plan.Ended(End::Lost));
    t.now = 1500;
    EXPECT_EQ(plan.RemainingMs(), 500);
    plan.Stop();
    EXPECT_FALSE(t.active);
    EXPECT_FALSE(plan.TimerFired()); // a signal already on its way does nothing
    EXPECT_FALSE(plan.Ended(End::Lost));

    plan.Welcomed();
    ASSERT_TRUE(plan.Ended(End::Lost));
    plan.SetEnabled(false);
    EXPECT_FALSE(t.active);
    plan.Welcomed();
    EXPECT_FALSE(plan.Ended(End::Lost));
}

struct KeepAliveFixture : ::testing::Test {
    TestTimer t;
    quint64 linesRead = 0; // by the connection, whether or not the window has run them yet
    TKeepAlive alive{t.Clock(), [this] { return linesRead; }, t.Arm(), t.Disarm()};
    // Moves the clock to the timer's end and fires it.
    TKeepAlive::Step Fire() {
        t.now += t.armed.back();
        return alive.TimerFired();
    }
};

TEST_F(KeepAliveFixture, SilenceAfterOurPingMeansTheConnectionIsDead) {
    alive.Start();
    EXPECT_EQ(t.armed.back(), 90000);
    EXPECT_EQ(Fire(), TKeepAlive::Step::SendPing);
    EXPECT_EQ(t.armed.back(), 60000);
    EXPECT_EQ(Fire(), TKeepAlive::Step::Dead);
}

TEST_F(KeepAliveFixture, AnyLineCountsAsLifeAndTheAnswerGivesTheRoundTrip) {
    alive.Start();
    ASSERT_EQ(Fire(), TKeepAlive::Step::SendPing);
    const QString token = alive.Token();
    t.now += 120;
    EXPECT_FALSE(alive.PongArrived("someone-else")); // not ours: shown as any PONG
    ++linesRead;
    EXPECT_TRUE(alive.PongArrived(token));
    EXPECT_EQ(alive.LagMs(), 120);
    EXPECT_FALSE(alive.PongArrived(token)); // answered once only

    // The answer's time runs out with life seen: the next PING follows 90 s after the last.
    EXPECT_EQ(Fire(), TKeepAlive::Step::Wait);
    EXPECT_EQ(t.armed.back(), 90000 - 60000 - 120); // the clock moved on by the answer
    EXPECT_EQ(Fire(), TKeepAlive::Step::SendPing);
    EXPECT_NE(alive.Token(), token);

    // No answer, but other lines keep coming: alive, and the wait shows as the lag.
    t.now += 7000;
    ++linesRead;
    EXPECT_EQ(alive.LagMs(), 7000);
    EXPECT_EQ(Fire(), TKeepAlive::Step::Wait);
}

// A line counts as life by its number, not by the time the window ran it: an answer read in the
// very millisecond of our PING, and still waiting for the window when the answer's time is up,
// is no silence.
TEST_F(KeepAliveFixture, ALineReadSinceOurPingIsLifeWhetherOrNotTheWindowRanIt) {
    alive.Start();
    ASSERT_EQ(Fire(), TKeepAlive::Step::SendPing);
    ++linesRead; // the clock has not moved
    EXPECT_EQ(Fire(), TKeepAlive::Step::Wait);
    ASSERT_EQ(Fire(), TKeepAlive::Step::SendPing);
    EXPECT_EQ(Fire(), TKeepAlive::Step::Dead); // nothing at all is still silence
}

TEST_F(KeepAliveFixture, ATimerThatFiresLateAfterASleepGivesAFreshPingItsFullTime) {
    alive.Start();
    ASSERT_EQ(Fire(), TKeepAlive::Step::SendPing);
    t.now += 60000 + 3600000; // the machine slept for an hour past the answer's limit
    EXPECT_EQ(alive.TimerFired(), TKeepAlive::Step::SendPing);
    EXPECT_EQ(t.armed.back(), 60000);
    EXPECT_EQ(Fire(), TKeepAlive::Step::Dead); // still silent after its full time

    alive.Stop();
    EXPECT_FALSE(t.active);
    EXPECT_EQ(alive.TimerFired(), TKeepAlive::Step::Wait);
}

TEST(RejoinLinesTest, KeyedRoomsFirstAndEveryLineWithinTheLimit) {
    EXPECT_EQ(RejoinLines({{"#a", ""}, {"#b", "sesame"}, {"#c", ""}, {"#d", "k2"}}),
              (std::vector<std::string>{"JOIN #b,#d,#a,#c sesame,k2"}));
    EXPECT_TRUE(RejoinLines({}).empty());

    std::vector<TRejoinRoom> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back({"#room-number-" + std::to_string(i), i % 10 == 0 ? "key" : ""});
    }
    const auto lines = RejoinLines(many);
    ASSERT_GT(lines.size(), 1u);
    std::vector<std::string> joined; // every room once, keyed ones first
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 510u);
        std::string names = line.substr(5, line.find(' ', 5) - 5);
        for (std::size_t comma; (comma = names.find(',')) != std::string::npos;) {
            joined.push_back(names.substr(0, comma));
            names.erase(0, comma + 1);
        }
        joined.push_back(names);
    }
    std::vector<std::string> expected;
    for (const bool keyed : {true, false}) {
        for (const TRejoinRoom& r : many) {
            if (r.key.empty() != keyed) {
                expected.push_back(r.room);
            }
        }
    }
    EXPECT_EQ(joined, expected);
    // The keyed rooms travel with their keys in the first line.
    EXPECT_EQ(lines.front().rfind("JOIN #room-number-0,#room-number-10,", 0), 0u);
    EXPECT_NE(lines.front().find(" key,key,key,key,key,key,key,key,key,key"), std::string::npos);
    // A room that no line can take whole is left out, never sent in a longer line.
    const std::string huge = "#" + std::string(504, 'h');
    EXPECT_EQ(RejoinLines({{huge + "h", ""}, {"#a", ""}, {huge, ""}, {"#b", "k"}}),
              (std::vector<std::string>{"JOIN #b,#a k", "JOIN " + huge}));
}

TEST(RoomsToRejoinTest, KeysFromTheJoinsSentAndNamesFromTheJoinsBack) {
    TRoomsToRejoin rooms;
    rooms.NoteJoinSent("#a,#B,#c k1,k2"); // keys pair with the first rooms
    rooms.NoteJoinSent("#a");             // joined again without one: the key stays
    rooms.NoteJoinSent("#d");
    rooms.NoteJoined("#\u00e9t\u00e9", "#\xe9t\xe9"); // a name the server sent in Windows-1252
    // Names the server forced on us that a JOIN would read as several rooms, a key or nothing.
    const QStringList forced = {"#a,#evil", "#sp ace key", "#bell\a", "#" + QString(200, 'x')};
    QStringList notRejoined;
    const auto rejoin = rooms.Rejoin(
        QStringList{"#A", "#b", "#c", "#\u00e9t\u00e9", "#new"} + forced, 200, notRejoined);
    EXPECT_EQ(notRejoined, forced);
    ASSERT_EQ(rejoin.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"#A", "k1"}, {"#b", "k2"}, {"#c", ""}, {"#\xe9t\xe9", ""}, {"#new", ""}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rejoin[i].room, expected[i].first) << i;
        EXPECT_EQ(rejoin[i].key, expected[i].second) << i;
    }
    // Each room of the rejoin is told once that it is back; others never.
    EXPECT_TRUE(rooms.TakeRejoined("#a"));
    EXPECT_FALSE(rooms.TakeRejoined("#A"));
    EXPECT_FALSE(rooms.TakeRejoined("#d"));
    rooms.Clear();
    EXPECT_FALSE(rooms.TakeRejoined("#b"));
    EXPECT_EQ(rooms.Rejoin({"#a"}, 200, notRejoined).front().key, "");
}

} // namespace
