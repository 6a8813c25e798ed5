// The pace of the lines the user sends, run on a clock the test moves.
#include "SendQueue.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct QueueOnTestClock {
    qint64 now = 0;
    std::optional<qint64> due; // when the one-shot timer fires; empty while it is stopped
    std::vector<std::pair<qint64, std::string>> written; // (time, line)
    std::vector<std::string> echoed;
    std::vector<std::size_t> told; // waiting counts, as the listener heard them
    bool failWrites = false;
    TSendQueue queue{[this] { return now; }, [this](qint64 delay) { due = now + delay; },
                     [this] { due.reset(); },
                     [this](const TSendQueue::Entry& entry) {
                         if (failWrites) {
                             unsentAfterFailure = queue.Clear(); // as the end of a connection
                             return false;
                         }
                         written.emplace_back(now, entry.line);
                         return true;
                     }};
    std::vector<TSendQueue::Entry> unsentAfterFailure;

    QueueOnTestClock() {
        queue.SetWaitingListener([this](std::size_t count) { told.push_back(count); });
    }
    void Add(int from, int to) {
        for (int i = from; i < to; ++i) {
            const std::string line = "PRIVMSG #a :" + std::to_string(i);
            queue.Add({line, "tag", [this, line] { echoed.push_back(line); }});
        }
    }
    // Moves the clock to `time`, firing the timer whenever it is due on the way.
    void RunUntil(qint64 time) {
        while (due && *due <= time) {
            now = *due;
            due.reset();
            queue.TimerFired();
        }
        now = time;
    }
    std::vector<qint64> WriteTimes() const {
        std::vector<qint64> times;
        for (const auto& [time, line] : written)
            times.push_back(time);
        return times;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [time, line] : written)
            lines.push_back(line);
        return lines;
    }
};

std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i < to; ++i)
        lines.push_back("PRIVMSG #a :" + std::to_string(i));
    return lines;
}

TEST(SendQueueTest, ABurstOfFiveThenOneLineEveryTwoSecondsInOrder) {
    QueueOnTestClock t;
    t.now = 10000;
    t.queue.Start();
    t.Add(0, 9);
    EXPECT_EQ(t.written.size(), 5u);
    EXPECT_EQ(t.queue.Waiting(), 4u);
    ASSERT_TRUE(t.due);
    EXPECT_EQ(*t.due, 12000);

    t.RunUntil(11999);
    EXPECT_EQ(t.written.size(), 5u);
    t.RunUntil(30000);
    EXPECT_EQ(t.WriteTimes(),
              (std::vector<qint64>{10000, 10000, 10000, 10000, 10000, 12000, 14000, 16000, 18000}));
    EXPECT_EQ(t.Lines(), Numbered(0, 9));
    EXPECT_EQ(t.echoed, Numbered(0, 9)); // each echo when its line is written
    EXPECT_FALSE(t.due);
    EXPECT_EQ(t.told, (std::vector<std::size_t>{1, 2, 3, 4, 3, 2, 1, 0}));
}

TEST(SendQueueTest, TheAllowanceRefillsUpToTheBurstOnly) {
    QueueOnTestClock t;
    t.queue.Start();
    t.Add(0, 5); // the whole burst
    t.RunUntil(4500);
    t.Add(5, 8); // two lines have grown back by now, half of a third
    EXPECT_EQ(t.written.size(), 7u);
    ASSERT_TRUE(t.due);
    EXPECT_EQ(*t.due, 6000); // the half already grown counts
    t.RunUntil(6000);
    EXPECT_EQ(t.written.size(), 8u);

    // A long pause fills the allowance to five, not to thirty.
    t.RunUntil(66000);
    t.Add(8, 18);
    EXPECT_EQ(t.written.size(), 13u);
    t.RunUntil(66000 + 5 * 2000);
    EXPECT_EQ(t.Lines(), Numbered(0, 18));
}

TEST(SendQueueTest, OtherPacesFromTheSettings) {
    QueueOnTestClock t;
    t.queue.Start(2, 300);
    t.Add(0, 4);
    EXPECT_EQ(t.written.size(), 2u);
    t.RunUntil(600);
    EXPECT_EQ(t.WriteTimes(), (std::vector<qint64>{0, 0, 300, 600}));
}

TEST(SendQueueTest, BeforeTheWelcomeEveryLineGoesAtOnce) {
    QueueOnTestClock t;
    t.Add(0, 20);
    EXPECT_EQ(t.Lines(), Numbered(0, 20));
    EXPECT_EQ(t.echoed, Numbered(0, 20));
    EXPECT_FALSE(t.due);
    EXPECT_TRUE(t.told.empty());
}

TEST(SendQueueTest, TheEndOfTheConnectionHandsBackTheWaitingLinesAndTurnsThePaceOff) {
    QueueOnTestClock t;
    t.queue.Start();
    t.Add(0, 8);
    const std::vector<TSendQueue::Entry> unsent = t.queue.Clear();
    ASSERT_EQ(unsent.size(), 3u);
    EXPECT_EQ(unsent[0].line, "PRIVMSG #a :5");
    EXPECT_EQ(unsent[2].line, "PRIVMSG #a :7");
    EXPECT_EQ(t.queue.Waiting(), 0u);
    EXPECT_EQ(t.told.back(), 0u);
    EXPECT_FALSE(t.due);
    EXPECT_EQ(t.echoed, Numbered(0, 5)); // no echo for a line never sent

    // The next connection is not welcomed yet: its lines go at once again.
    t.Add(8, 15);
    std::vector<std::string> expected = Numbered(0, 5);
    for (const std::string& line : Numbered(8, 15))
        expected.push_back(line);
    EXPECT_EQ(t.Lines(), expected);
}

TEST(SendQueueTest, AFailedWriteThatEndsTheConnectionStopsTheRest) {
    QueueOnTestClock t;
    t.queue.Start();
    t.Add(0, 7);
    t.failWrites = true;
    t.RunUntil(2000);
    EXPECT_EQ(t.Lines(), Numbered(0, 5));
    // The line that failed is not echoed; the one behind it is handed back, unsent.
    EXPECT_EQ(t.echoed, Numbered(0, 5));
    ASSERT_EQ(t.unsentAfterFailure.size(), 1u);
    EXPECT_EQ(t.unsentAfterFailure[0].line, "PRIVMSG #a :6");
    EXPECT_FALSE(t.due);
}

TEST(SendQueueTest, ATimerThatFiresEarlyIsSetAgainForTheRest) {
    QueueOnTestClock t;
    t.queue.Start();
    t.Add(0, 6);
    t.now = 1500;
    t.due.reset();
    t.queue.TimerFired();
    EXPECT_EQ(t.written.size(), 5u);
    ASSERT_TRUE(t.due);
    EXPECT_EQ(*t.due, 2000);
}

// Answers to others go ahead of the user's waiting lines, in their own order, and take their
// share of the allowance like any line.
TEST(SendQueueTest, LinesAddedAheadGoBeforeTheWaitingOnesAndCountAgainstTheAllowance) {
    QueueOnTestClock t;
    t.queue.Start();
    t.Add(0, 7);
    for (const char* answer : {"NOTICE bob :\x01VERSION x\x01", "NOTICE carol :\x01PING 1\x01"})
        t.queue.Add({answer, "tag"}, true);
    EXPECT_EQ(t.queue.Waiting(), 4u);
    t.RunUntil(4000);
    std::vector<std::string> expected = Numbered(0, 5);
    expected.insert(expected.end(),
                    {"NOTICE bob :\x01VERSION x\x01", "NOTICE carol :\x01PING 1\x01"});
    EXPECT_EQ(t.Lines(), expected);
    EXPECT_EQ(t.WriteTimes().back(), 4000);
    // Once those have gone, the next line added ahead waits behind none.
    t.queue.Add({"NOTICE dave :\x01TIME\x01", "tag"}, true);
    t.RunUntil(10000);
    const std::vector<std::string> lines = t.Lines();
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 3, lines.end()),
        (std::vector<std::string>{"NOTICE dave :\x01TIME\x01", "PRIVMSG #a :5", "PRIVMSG #a :6"}));
}

} // namespace
