#pragma once
// The lines the user causes go out at the pace servers allow: a burst of a few at once, then one
// more each interval (a token bucket). Before the server has welcomed us the queue is off and
// every line goes at once. The caller gives the clock, the one-shot timer and the writer, so the
// pace can be run without waiting.

#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class TSendQueue {
public:
    static constexpr int kBurstLines = 5;
    static constexpr qint64 kIntervalMs = 2000;

    struct Entry {
        std::string line;                // as it goes to the server, without CR LF
        QString failureTag;              // names the command in the error log when writing fails
        std::function<void()> sent = {}; // runs once the line is written: its echo
    };

    using Clock = std::function<qint64()>;           // milliseconds, never going back
    using Arm = std::function<void(qint64 delayMs)>; // sets the caller's one-shot timer
    using Disarm = std::function<void()>;            // stops it
    using Write = std::function<bool(const Entry&)>; // false when the line could not be written

    TSendQueue(Clock now, Arm arm, Disarm disarm, Write write);

    // Told the number of lines waiting whenever it changes.
    void SetWaitingListener(std::function<void(std::size_t)> listener);

    // The server has welcomed us: lines are paced from now on, starting with a whole burst.
    void Start(int burstLines = kBurstLines, qint64 intervalMs = kIntervalMs);
    bool Started() const { return started_; }

    // Writes the line now when the allowance has room for it, else keeps it behind the others;
    // with `ahead`, behind the other lines added ahead only (answers the program gives others,
    // which should not wait for a long paste).
    void Add(Entry entry, bool ahead = false);

    // The caller's timer fired: the lines the allowance has room for now are written.
    void TimerFired();

    std::size_t Waiting() const { return waiting_.size(); }

    // The connection ended: the queue is off again, and the lines that were never written are
    // handed back, oldest first.
    std::vector<Entry> Clear();

private:
    void Refill();
    void Pump();
    void ArmForNext();
    void TellWaiting();

    Clock now_;
    Arm arm_;
    Disarm disarm_;
    Write write_;
    std::function<void(std::size_t)> waitingListener_;
    std::deque<Entry> waiting_;
    std::size_t aheadWaiting_ = 0; // the first lines waiting, added ahead
    bool started_ = false;
    bool pumping_ = false;
    int burst_ = kBurstLines;
    qint64 intervalMs_ = kIntervalMs;
    int allowance_ = 0;     // lines that may go now
    qint64 refillFrom_ = 0; // when the allowance began to grow towards its next line
    std::size_t told_ = 0;  // the waiting count the listener last heard
};
