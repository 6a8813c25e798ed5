#include "KeepAlive.h"

#include <algorithm>
#include <utility>

namespace {

// How much later than set a timer may fire before the machine is taken to have slept.
constexpr qint64 kLateTimerMs = 15000;

QString TokenText(quint32 serial) {
    return QStringLiteral("norvale-%1").arg(serial);
}

} // namespace

TKeepAlive::TKeepAlive(Clock now, LineCount linesRead, Arm arm, Disarm disarm)
    : now_(std::move(now)), linesRead_(std::move(linesRead)), arm_(std::move(arm)),
      disarm_(std::move(disarm)) {}

void TKeepAlive::SetLimits(qint64 pingEveryMs, qint64 answerWithinMs) {
    pingEveryMs_ = std::max<qint64>(1, pingEveryMs);
    answerWithinMs_ = std::max<qint64>(1, answerWithinMs);
}

void TKeepAlive::SetTimer(qint64 delayMs) {
    firesAt_ = now_() + delayMs;
    arm_(delayMs);
}

void TKeepAlive::Start() {
    running_ = true;
    awaitingPong_ = false;
    answerDue_ = false;
    lag_.reset();
    SetTimer(pingEveryMs_);
}

void TKeepAlive::Stop() {
    if (std::exchange(running_, false)) {
        disarm_();
    }
    awaitingPong_ = false;
    answerDue_ = false;
    lag_.reset();
}

bool TKeepAlive::PongArrived(const QString& text) {
    if (!awaitingPong_ || text != Token()) {
        return false;
    }
    lag_ = now_() - pingSentAt_;
    awaitingPong_ = false;
    return true;
}

QString TKeepAlive::Token() const {
    return TokenText(serial_);
}

std::optional<qint64> TKeepAlive::LagMs() const {
    if (awaitingPong_) {
        const qint64 waited = now_() - pingSentAt_;
        if (!lag_ || waited > *lag_) {
            return waited;
        }
    }
    return lag_;
}

TKeepAlive::Step TKeepAlive::TimerFired() {
    if (!running_) {
        return Step::Wait; // stopped while the timer's signal was on its way
    }
    const qint64 now = now_();
    if (now < firesAt_) {
        SetTimer(firesAt_ - now); // coarse timers may fire a little early
        return Step::Wait;
    }
    const bool slept = now - firesAt_ > kLateTimerMs;
    if (answerDue_ && !slept) {
        answerDue_ = false;
        // Counted, not timed: an answer read in the very millisecond of our PING counts too.
        if (linesRead_() == linesAtPing_) {
            return Step::Dead; // nothing at all since our PING
        }
        const qint64 nextPing = pingSentAt_ + pingEveryMs_ - now;
        if (nextPing > 0) {
            SetTimer(nextPing);
            return Step::Wait;
        }
    }
    // Time for a PING. After a sleep it gets its full time to be answered.
    ++serial_;
    pingSentAt_ = now;
    linesAtPing_ = linesRead_();
    awaitingPong_ = true;
    answerDue_ = true;
    SetTimer(answerWithinMs_);
    return Step::SendPing;
}
