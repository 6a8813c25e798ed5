#pragma once
// The engine's events on their way to the window: the reader thread adds them, the window takes
// them in order. The queue is bounded: a reader that finds it full waits until the window has
// taken half of it, so a flood is held back in the network connection instead of in memory.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class TEventQueue {
public:
    explicit TEventQueue(std::size_t limit) : limit_(limit) {}

    // Adds an action behind the others. Returns true when nobody is taking actions yet: the
    // caller then arranges for the window to start.
    bool Push(std::function<void()> action);
    // Blocks the calling (producing) thread while more than the limit are waiting, until the
    // queue is down to half the limit. Never blocks after Release, until Rearm.
    void WaitForRoom();
    // Takes the oldest action. With none left it returns false, and the next Push starts the
    // window again.
    bool TakeNext(std::function<void()>& action);
    // Drops every waiting action (their connection has ended); a waiting producer goes on.
    void Clear();
    // Ends any wait in WaitForRoom, and keeps the producer from waiting again: its connection is
    // ending, and whoever ends it waits for the producer.
    void Release();
    // Lets the next producer be held back again (a new connection starts).
    void Rearm();
    std::size_t Size() const;

private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::function<void()>> actions_; // oldest first
    bool taking_ = false;                       // a drain is posted or running
    bool producerWaiting_ = false;
    bool released_ = false;
};
