/*
 * Formats lines for rooms with no tab as status lines and limits how many are shown with a sliding
 * window of shown times. Dropped lines are counted until TakeDroppedNote reports the count and
 * resets it.
 */
#include "StrayRoomLines.h"

QString TStrayRoomLines::StatusLine(const QString& room, LineKind kind, const QString& nickname,
                                    const QString& text) {
    const QString where = "[" + room + "] ";
    switch (kind) {
    case LineKind::Message:
        return where + "<" + nickname + "> " + text;
    case LineKind::Action:
        return where + "* " + nickname + " " + text;
    case LineKind::Notice:
        break;
    }
    return where + text; // a room shows a notice without its sender
}

bool TStrayRoomLines::Allow() {
    const qint64 now = clockMs_();
    // Times older than the window fall off, so no more than kMostLines are shown in any kWindowMs.
    while (!shown_.empty() && now - shown_.front() >= kWindowMs) {
        shown_.pop_front();
    }
    if (shown_.size() >= kMostLines) {
        // A dropped line adds no time to shown_, so it does not hold the window open.
        ++dropped_;
        return false;
    }
    shown_.push_back(now);
    return true;
}

QString TStrayRoomLines::TakeDroppedNote() {
    if (dropped_ == 0) {
        return {};
    }
    const QString note =
        "*** Lines not shown for rooms you are not in: " + QString::number(dropped_);
    dropped_ = 0;
    return note;
}
