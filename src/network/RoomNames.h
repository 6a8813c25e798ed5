#pragma once
// Who is in each room the user is in, as the server told it: its names reply, then the joins,
// parts, kicks, quits and nickname and mode changes that follow. Kept for the rooms that are not
// shown as well, so that showing a room needs no new request for its names; and a room's names
// are asked for at most once until the answer ends. One record per connection.

#include "ServerFeatures.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TRoomNames {
public:
    // `rules`: the server's status signs and how it compares names (said before any join); null
    // for the rules before a server says.
    explicit TRoomNames(const TServerFeatures* rules = nullptr) : rules_(rules) {}

    // Our own join: the server answers every join with the room's names, so they are asked for.
    void Joined(const QString& room);
    // Our own part or kick: the room is forgotten.
    void Left(const QString& room);
    // The connection ended: everything is forgotten.
    void Clear();

    // Whether to ask the server for the room's names now: when they are not known and not asked
    // for already. True counts the request as made.
    bool AskNames(const QString& room);
    // A line of a names reply. The first line after the end of the last reply starts the room's
    // list afresh, and true is returned; the others add to it. A room the user is not in keeps
    // no list, but its reply is followed all the same.
    bool AddNames(const QString& room, const QStringList& entries);
    // The end of a names reply: the room's list is known, and no request waits.
    void EndOfNames(const QString& room);
    bool Known(const QString& room) const;
    // The room's people, each with every status sign they hold ("@+bob", the signs in no
    // particular order, as the user list takes them); in no particular order.
    QStringList Entries(const QString& room) const;

    // Someone joined, or was seen in the room; signs before the nickname are added to theirs.
    void Add(const QString& room, const QString& entry);
    void Remove(const QString& room, const QString& nickname);
    // Someone quit: gone from every room.
    void RemoveEverywhere(const QString& nickname);
    void Rename(const QString& oldNickname, const QString& newNickname);
    // A status sign given or taken; someone missed so far is in the room all the same.
    void SetSign(const QString& room, const QString& nickname, QChar sign, bool on);

private:
    struct Person {
        QString nickname;
        QString signs; // each once
    };
    struct Room {
        QHash<QString, Person> people; // by nickname as the server compares them
        bool known = false;
    };

    const TServerFeatures& Rules() const;
    QString Key(const QString& name) const;
    void Put(Room& room, const QString& nickname, const QString& signs);

    const TServerFeatures* rules_;
    QHash<QString, Room> rooms_; // by room name as the server compares them
    QSet<QString> asked_;        // rooms whose names are asked for and not yet ended
    QSet<QString> replying_;     // rooms whose names reply has begun and not yet ended
};
