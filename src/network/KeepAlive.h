#pragma once
// Notices a connection that has quietly died (a laptop that slept, a router that dropped its
// state) and measures the round trip to the server. Every 90 seconds a PING with a token of
// ours goes out (also when lines keep coming, so the round trip shown stays current); when
// nothing at all arrives within 60 seconds after it, the connection is dead. Any line counts as a
// sign of life, not only the answer, and it counts when the connection has read it: a line that
// still waits for the window (behind a flood, or behind this very timer) is no silence. A timer
// that fires far later than it was set for (the machine was suspended) never declares the
// connection dead: the silence was ours, so a fresh PING gets its full time. The caller gives the
// clock, the count of lines read and the one-shot timer.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class TKeepAlive {
public:
    static constexpr qint64 kPingEveryMs = 90000;
    static constexpr qint64 kAnswerWithinMs = 60000;
    // A round trip longer than this is shown as a warning.
    static constexpr qint64 kSlowLagMs = 5000;

    using Clock = std::function<qint64()>; // milliseconds, never going back
    // The lines the connection has read so far, never going back; read on the caller's thread.
    using LineCount = std::function<quint64()>;
    using Arm = std::function<void(qint64 delayMs)>;
    using Disarm = std::function<void()>;

    TKeepAlive(Clock now, LineCount linesRead, Arm arm, Disarm disarm);

    void SetLimits(qint64 pingEveryMs, qint64 answerWithinMs);
    qint64 AnswerWithinMs() const { return answerWithinMs_; }

    // The connection was welcomed / has ended.
    void Start();
    void Stop();
    bool Running() const { return running_; }

    // A PONG arrived with this text as its last parameter: true when it answers our own PING
    // (the line is ours, not the user's to see), and the round trip is then known.
    bool PongArrived(const QString& text);

    enum class Step { Wait, SendPing, Dead };
    // The caller's timer fired. SendPing: write "PING :" + Token() now; Dead: end the
    // connection.
    Step TimerFired();
    // The token of the PING last asked for.
    QString Token() const;

    // The last measured round trip, or while an answer is overdue the time waited so far.
    std::optional<qint64> LagMs() const;

private:
    void SetTimer(qint64 delayMs);

    Clock now_;
    LineCount linesRead_;
    Arm arm_;
    Disarm disarm_;
    qint64 pingEveryMs_ = kPingEveryMs;
    qint64 answerWithinMs_ = kAnswerWithinMs;
    bool running_ = false;
    qint64 firesAt_ = 0;
    qint64 pingSentAt_ = 0;     // our last PING
    quint64 linesAtPing_ = 0;   // the lines read when it went out
    bool awaitingPong_ = false; // its answer has not come yet
    bool answerDue_ = false;    // the timer runs for the answer's time limit
    std::optional<qint64> lag_;
    quint32 serial_ = 0;
};
