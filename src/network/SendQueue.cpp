/*
 * Paces outbound lines with a token bucket. Before Start, Add writes each line at once. After
 * Start, Add queues the line and calls Pump, which writes while the allowance lasts and then arms
 * the caller's timer for the next refill. TimerFired pumps again. Clear stops the pacing and hands
 * back the unwritten entries.
 */
#include "SendQueue.h"

#include <algorithm>
#include <utility>

TSendQueue::TSendQueue(Clock now, Arm arm, Disarm disarm, Write write)
    : now_(std::move(now)), arm_(std::move(arm)), disarm_(std::move(disarm)),
      write_(std::move(write)) {}

void TSendQueue::SetWaitingListener(std::function<void(std::size_t)> listener) {
    waitingListener_ = std::move(listener);
}

void TSendQueue::Start(int burstLines, qint64 intervalMs) {
    // Clamping at 1 keeps at least one line per interval and keeps the division in Refill off
    // zero.
    burst_ = std::max(1, burstLines);
    intervalMs_ = std::max<qint64>(1, intervalMs);
    allowance_ = burst_;
    refillFrom_ = now_();
    started_ = true;
    Pump();
}

void TSendQueue::Add(Entry entry, bool ahead) {
    if (!started_) {
        if (write_(entry) && entry.sent) {
            entry.sent();
        }
        return;
    }
    if (ahead) {
        // Lines added ahead go after earlier ahead lines but before all ordinary ones;
        // aheadWaiting_ counts them from the front.
        waiting_.insert(waiting_.begin() + std::ptrdiff_t(aheadWaiting_++), std::move(entry));
    } else {
        waiting_.push_back(std::move(entry));
    }
    Pump();
}

void TSendQueue::TimerFired() {
    if (started_) {
        Pump();
    }
}

std::vector<TSendQueue::Entry> TSendQueue::Clear() {
    std::vector<Entry> unsent(std::make_move_iterator(waiting_.begin()),
                              std::make_move_iterator(waiting_.end()));
    waiting_.clear();
    aheadWaiting_ = 0;
    started_ = false;
    disarm_();
    TellWaiting();
    return unsent;
}

void TSendQueue::Refill() {
    const qint64 now = now_();
    if (allowance_ >= burst_) {
        refillFrom_ = now; // a full allowance grows no further
        return;
    }
    // With a 2000 ms interval and 4500 ms elapsed, 2 lines are gained and refillFrom_ moves on by
    // 4000, so the 500 ms left over counts towards the next line.
    const qint64 gained = (now - refillFrom_) / intervalMs_;
    if (gained <= 0) {
        return;
    }
    allowance_ = int(std::min<qint64>(burst_, allowance_ + gained));
    // Once the allowance is full, the clock restarts at now.
    refillFrom_ = allowance_ >= burst_ ? now : refillFrom_ + gained * intervalMs_;
}

void TSendQueue::Pump() {
    if (pumping_) {
        return; // a line added by an echo or a failure joins the loop under way
    }
    pumping_ = true;
    Refill();
    // A failed write ends the connection, which clears the queue: the loop sees it empty.
    while (started_ && !waiting_.empty() && allowance_ > 0) {
        // When the allowance is full, this sets refillFrom_ to now before the line is taken.
        Refill(); // the refill clock starts with the first line taken from a full allowance
        --allowance_;
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        // Ahead lines sit at the front, so each line taken lowers their count until it reaches
        // zero.
        aheadWaiting_ -= aheadWaiting_ > 0 ? 1 : 0;
        TellWaiting();
        if (write_(entry) && entry.sent) {
            entry.sent();
        }
    }
    pumping_ = false;
    TellWaiting();
    ArmForNext();
}

void TSendQueue::ArmForNext() {
    if (!started_ || waiting_.empty()) {
        return;
    }
    // The delay runs to the moment the next line is gained, and is never less than 1 ms.
    arm_(std::max<qint64>(1, refillFrom_ + intervalMs_ - now_()));
}

void TSendQueue::TellWaiting() {
    // The listener hears only changes, not every call.
    if (told_ != waiting_.size()) {
        told_ = waiting_.size();
        if (waitingListener_) {
            waitingListener_(told_);
        }
    }
}
