#pragma once
// The server's account of a room's topic when the room is joined: the topic (332) and who set it
// when (333), read from the raw lines without any widget.

#include <QDateTime>
#include <QString>
#include <optional>

namespace roomtopic {

struct Topic {
    QString room;
    QString text;
};

// "332 <recipient> <room> :<topic>". Nothing for a line that names no room.
std::optional<Topic> ParseTopic(const QString& line);

struct SetBy {
    QString room;
    QString nickname; // as the server gives it: a nickname, or nickname!user@host
    QDateTime when;   // invalid when the server's time is not a number of seconds
};

// "333 <recipient> <room> <who> [:]<seconds since 1970>". Nothing for a line that names no room
// or nobody.
std::optional<SetBy> ParseSetBy(const QString& line);

// A time as the program shows dates and times: the system's short date and long time.
QString ShownTime(const QDateTime& when);

} // namespace roomtopic
