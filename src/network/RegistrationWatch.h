#pragma once
// A time limit on registering: a server that accepts the connection but never sends its welcome
// would otherwise keep the window on "Connected." for ever. The caller gives the clock and the
// one-shot timer, so the limit can be run without waiting.

#include <QtGlobal>
#include <functional>

class TRegistrationWatch {
public:
    // What the caller adds to the connect time-out: the server's time to welcome us.
    static constexpr qint64 kGraceMs = 30000;

    using Clock = std::function<qint64()>;           // milliseconds, never going back
    using Arm = std::function<void(qint64 delayMs)>; // sets the caller's one-shot timer
    using Disarm = std::function<void()>;            // stops it

    TRegistrationWatch(Clock now, Arm arm, Disarm disarm);

    // The connection is starting: the welcome is due within `limitMs`.
    void Start(qint64 limitMs);
    // The welcome came, or the connection ended.
    void Stop();
    bool Running() const { return running_; }

    // The caller's timer fired. True when the limit has passed (the watch stops); a timer that
    // fired early is set again for the time left.
    bool TimerFired();

private:
    Clock now_;
    Arm arm_;
    Disarm disarm_;
    qint64 deadline_ = 0;
    bool running_ = false;
};
