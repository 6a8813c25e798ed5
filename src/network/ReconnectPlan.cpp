/*
 * Schedules reconnects through the clock and timer callbacks the caller gives. Welcomed makes a
 * connection worth keeping, and Ended sets a doubling delay before the next try. TimerFired
 * confirms that the try is due; Stop or a forbidding end cancels any wait.
 */
#include "ReconnectPlan.h"

#include <algorithm>
#include <utility>

TReconnectPlan::TReconnectPlan(Clock now, Arm arm, Disarm disarm)
    : now_(std::move(now)), arm_(std::move(arm)), disarm_(std::move(disarm)) {}

void TReconnectPlan::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        Stop();
    }
}

void TReconnectPlan::Welcomed() {
    keep_ = true;
    forbidden_ = false;
    tries_ = 0;
}

void TReconnectPlan::Forbid(End why) {
    // `forbidden_` stays set until the next Welcomed, so a later Ended(Lost) is still not retried.
    if (why != End::Lost) {
        forbidden_ = true;
    }
}

std::optional<qint64> TReconnectPlan::Ended(End why) {
    Forbid(why);
    if (!enabled_ || !keep_ || forbidden_) {
        Stop();
        return std::nullopt;
    }
    // 2, 4, 8, ... seconds; the shift stops growing long before it could overflow.
    const qint64 delay = std::min(kFirstDelayMs << std::min(tries_, 20), kLongestDelayMs);
    ++tries_;
    due_ = now_() + delay;
    waiting_ = true;
    arm_(delay);
    return delay;
}

void TReconnectPlan::Stop() {
    keep_ = false;
    tries_ = 0;
    // The timer is disarmed only when a wait was set.
    if (std::exchange(waiting_, false)) {
        disarm_();
    }
}

qint64 TReconnectPlan::RemainingMs() const {
    return waiting_ ? std::max<qint64>(0, due_ - now_()) : 0;
}

bool TReconnectPlan::TimerFired() {
    if (!waiting_) {
        return false; // stopped while the timer's signal was on its way
    }
    const qint64 left = due_ - now_();
    // A timer that fires early is armed again for the rest of the time.
    if (left > 0) {
        arm_(left);
        return false;
    }
    waiting_ = false;
    return true;
}
