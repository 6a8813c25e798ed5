// The bounded queue between the engine's reader and the window.
#include "EventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(EventQueue, TakesInOrderAndStartsTheWindowOncePerBurst) {
    TEventQueue queue(10);
    std::vector<int> seen;
    EXPECT_TRUE(queue.Push([&] { seen.push_back(1); }));
    EXPECT_FALSE(queue.Push([&] { seen.push_back(2); })); // the window is already on its way
    std::function<void()> next;
    while (queue.TakeNext(next)) {
        next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.Push([] {})); // taken dry: the next burst starts the window again
}

TEST(EventQueue, AFullQueueHoldsTheProducerUntilHalfIsTaken) {
    TEventQueue queue(4);
    std::atomic<bool> through = false;
    std::thread producer([&] {
        for (int i = 0; i < 6; ++i) {
            queue.Push([] {});
            queue.WaitForRoom();
        }
        through = true;
    });
    while (queue.Size() < 5) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(through);
    EXPECT_EQ(queue.Size(), 5u);
    std::function<void()> next;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue.TakeNext(next)); // down to 2, half the limit
    }
    producer.join();
    EXPECT_TRUE(through);
}

// A release that comes before the producer waits still counts: whoever released it is about to
// wait for the producer to finish.
TEST(EventQueue, ReleaseBeforeTheWaitKeepsTheProducerGoingUntilRearmed) {
    TEventQueue queue(1);
    queue.Push([] {});
    queue.Push([] {});
    queue.Release();
    queue.WaitForRoom(); // returns at once
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);

    queue.Rearm();
    queue.Push([] {});
    queue.Push([] {});
    std::atomic<bool> through = false;
    std::thread producer([&] {
        queue.WaitForRoom();
        through = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(through);
    queue.Release();
    producer.join();
    EXPECT_TRUE(through);
}

} // namespace
