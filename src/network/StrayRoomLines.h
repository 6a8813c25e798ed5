#pragma once
// Lines for rooms the user has no tab for: a server may send any number of them, and each would
// otherwise start a log file of its own. They are shown in the status view instead, a few at a
// time: beyond kMostLines in kWindowMs they are dropped and only counted, and the window tells the
// count before the next line it shows, or once the flood is over.

#include "Conversations.h"

#include <QString>
#include <deque>
#include <functional>

class TStrayRoomLines {
public:
    static constexpr qint64 kWindowMs = 1000;
    static constexpr std::size_t kMostLines = 5;

    // `clockMs` reads a clock that never goes back, in milliseconds.
    explicit TStrayRoomLines(std::function<qint64()> clockMs) : clockMs_(std::move(clockMs)) {}

    // The status line for a line of `room`: "[#room] " and the line as the room would show it.
    static QString StatusLine(const QString& room, LineKind kind, const QString& nickname,
                              const QString& text);

    // True when a line may be shown now; the line is then counted, and otherwise counted as
    // dropped.
    bool Allow();
    // The count of the lines dropped since it was last told, as a status line; empty when none
    // were.
    QString TakeDroppedNote();
    bool HasDropped() const { return dropped_ > 0; }

private:
    std::function<qint64()> clockMs_;
    std::deque<qint64> shown_; // the times of the lines shown within kWindowMs
    qint64 dropped_ = 0;
};
