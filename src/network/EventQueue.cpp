/*
 * Reader and window share one mutex; taking_ makes only the Push that finds no drain under way
 * report that one must start, and TakeNext clears it on an empty queue. The room_ condition holds
 * the reader back and is woken by TakeNext, Clear and Release.
 */
#include "EventQueue.h"

bool TEventQueue::Push(std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
    const bool start = !taking_;
    taking_ = true;
    return start;
}

void TEventQueue::WaitForRoom() {
    std::unique_lock lock(mutex_);
    if (actions_.size() <= limit_ || released_) {
        return;
    }
    producerWaiting_ = true;
    // Resumes at half the limit, not just under it: with limit 100, a reader held at 101 waits
    // until 50 are left.
    room_.wait(lock, [&] { return actions_.size() <= limit_ / 2 || released_; });
    producerWaiting_ = false;
}

bool TEventQueue::TakeNext(std::function<void()>& action) {
    const std::lock_guard lock(mutex_);
    if (actions_.empty()) {
        taking_ = false;
        return false;
    }
    action = std::move(actions_.front());
    actions_.pop_front();
    if (producerWaiting_ && actions_.size() <= limit_ / 2) {
        room_.notify_all();
    }
    return true;
}

void TEventQueue::Clear() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(actions_);
        room_.notify_all();
    }
    // The dropped actions' captures are freed outside the lock.
}

void TEventQueue::Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    room_.notify_all();
}

void TEventQueue::Rearm() {
    const std::lock_guard lock(mutex_);
    released_ = false;
}

std::size_t TEventQueue::Size() const {
    const std::lock_guard lock(mutex_);
    return actions_.size();
}
