#pragma once
// What the room user list makes of a mode line, without the list itself.

#include <QString>
#include <QStringList>
#include <optional>

namespace userlist {

// A nickname's entries in the order they are looked for: bare, operator, voice, half-operator,
// then the other status signs of the list.
QStringList Forms(const QString& nickname);

struct ModeChange {
    QString channel;
    QString modes;    // the mode word; empty when the line has no third word
    QString nickname; // everything after the mode word, trimmed: "bob carol" stays one name
    QString entry;    // the nickname's new entry in the list, with its status sign
};

// Reads "MODE <target> <modes> <rest>" as the room list takes it. Nothing for a line that does not
// begin with "MODE", names no room ("#" nowhere), or leaves no nickname.
std::optional<ModeChange> ParseModeChange(const QString& line);

} // namespace userlist
