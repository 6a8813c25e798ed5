#pragma once
// What the room user list makes of a mode line, without the list itself.

#include "ServerFeatures.h"

#include <QList>
#include <QString>
#include <optional>

namespace userlist {

// One status sign given to a user or taken away.
struct SignChange {
    QString nickname;
    QChar sign;
    bool on = true;
};

struct ModeChange {
    QString channel;
    QString modes;    // the mode word; empty when the line has no third word
    QString nickname; // everything after the mode word, trimmed: how the room's line names it
    QList<SignChange> signs; // in the order of the mode word
};

// Reads "MODE <room> <modes> <parameters>" as the room list takes it: each mode letter that
// gives a status sign (the server's PREFIX) takes the next parameter as its nickname; other
// letters take a parameter only where the server's channel modes say they do. Nothing for a
// line that does not begin with "MODE", names no room, or leaves no nickname.
std::optional<ModeChange> ParseModeChange(const QString& line, const TServerFeatures& rules);

} // namespace userlist
