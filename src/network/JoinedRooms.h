#pragma once
// The rooms the user is in on the current connection: our own JOIN adds a room, our own PART or
// KICK removes it, and the end of the connection empties the list. A room tab outlives all of
// these, so the tab alone does not say that a line sent into it reaches anyone.

#include "ServerFeatures.h"

#include <QSet>
#include <QString>

class TJoinedRooms {
public:
    // `rules`: how the server compares names; null for the rule before a server says.
    explicit TJoinedRooms(const TServerFeatures* rules = nullptr) : rules_(rules) {}

    void Add(const QString& room) { rooms_.insert(Key(room)); }
    void Remove(const QString& room) { rooms_.remove(Key(room)); }
    bool Contains(const QString& room) const { return rooms_.contains(Key(room)); }
    void Clear() { rooms_.clear(); }

private:
    // A room's name as the server compares names. A change of rules comes before any join.
    QString Key(const QString& room) const;

    const TServerFeatures* rules_;
    QSet<QString> rooms_;
};
