#include "RegistrationWatch.h"

#include <utility>

TRegistrationWatch::TRegistrationWatch(Clock now, Arm arm, Disarm disarm)
    : now_(std::move(now)), arm_(std::move(arm)), disarm_(std::move(disarm)) {}

void TRegistrationWatch::Start(qint64 limitMs) {
    deadline_ = now_() + limitMs;
    running_ = true;
    arm_(limitMs);
}

void TRegistrationWatch::Stop() {
    if (running_) {
        running_ = false;
        disarm_();
    }
}

bool TRegistrationWatch::TimerFired() {
    if (!running_) {
        return false; // stopped while the timer's signal was on its way
    }
    const qint64 left = deadline_ - now_();
    if (left > 0) {
        arm_(left); // coarse timers may fire a little early
        return false;
    }
    running_ = false;
    return true;
}
