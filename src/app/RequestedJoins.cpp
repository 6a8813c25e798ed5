/*
 * Keeps the rooms of the user's JOIN commands until the server confirms each one; matching ignores
 * ASCII letter case only.
 */
#include "RequestedJoins.h"

namespace {

bool SameIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    const auto fold = [](QChar c) {
        // Only A to Z fold; other letters must match exactly.
        return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

void TRequestedJoins::Ask(const QString& rooms) {
    // The server reads the rooms up to the first blank; what follows would be their keys.
    const QString list = rooms.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const QString& room : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rooms_ << room;
}

bool TRequestedJoins::Take(const QString& room) {
    // The first match is removed, so a room asked for twice needs two confirmations.
    for (qsizetype i = 0; i < rooms_.size(); ++i) {
        if (SameIgnoringAsciiCase(rooms_[i], room)) {
            rooms_.removeAt(i);
            return true;
        }
    }
    return false;
}
