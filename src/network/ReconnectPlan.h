#pragma once
// When a connection that ended without the user asking is tried again: after 2, 4, 8, ...
// seconds, at most five minutes apart, until a try is welcomed or the user stops it. Ends the
// user asked for and ends the server meant (a kill of our own user, a ban, a wrong server
// password) are never tried again, nor a server whose certificate was refused: only the user
// can decide to trust it. The caller gives the one-shot timer, so the plan runs in
// tests without waiting.

#include <QtGlobal>
#include <functional>
#include <optional>

class TReconnectPlan {
public:
    static constexpr qint64 kFirstDelayMs = 2000;
    static constexpr qint64 kLongestDelayMs = 5 * 60 * 1000;

    // Why a connection ended, as far as trying again is concerned.
    enum class End { Lost, ByUser, Killed, Banned, WrongPassword, CertificateRefused };

    using Clock = std::function<qint64()>;           // milliseconds, never going back
    using Arm = std::function<void(qint64 delayMs)>; // sets the caller's one-shot timer
    using Disarm = std::function<void()>;

    TReconnectPlan(Clock now, Arm arm, Disarm disarm);

    // The user's switch; turning it off stops a wait under way.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // A connection was welcomed: it is worth keeping, and the delays start again from the first.
    void Welcomed();
    // The server said, before the end, that this connection must not be tried again.
    void Forbid(End why);
    // The connection (or a try) ended. Gives the wait before the next try, which the timer now
    // counts down, or nothing when no try follows.
    std::optional<qint64> Ended(End why);
    // The user disconnected or cancelled: no try follows until a connection is welcomed again.
    void Stop();

    bool Waiting() const { return waiting_; }
    // Tries made since the last welcome, the one being waited for included.
    int Tries() const { return tries_; }
    // Time left before the try being waited for (0 when none is waited for).
    qint64 RemainingMs() const;

    // The caller's timer fired: true when the try is due now (the wait is over); a timer that
    // fired early is set again for the time left.
    bool TimerFired();

private:
    Clock now_;
    Arm arm_;
    Disarm disarm_;
    bool enabled_ = true;
    bool keep_ = false;      // a welcomed connection is to be kept
    bool forbidden_ = false; // the server ended this one for good
    bool waiting_ = false;
    int tries_ = 0;
    qint64 due_ = 0;
};
