#include "RequestedJoins.h"

void TRequestedJoins::Ask(const QString& rooms) {
    // The server reads the rooms up to the first blank; what follows would be their keys.
    const QString list = rooms.trimmed().section(QLatin1Char(' '), 0, 0);
    for (const QString& room : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rooms_ << room;
}

bool TRequestedJoins::Take(const QString& room) {
    const TServerFeatures fallback;
    const TServerFeatures& rules = rules_ != nullptr ? *rules_ : fallback;
    for (qsizetype i = 0; i < rooms_.size(); ++i) {
        if (rules.SameName(rooms_[i], room)) {
            rooms_.removeAt(i);
            return true;
        }
    }
    return false;
}
