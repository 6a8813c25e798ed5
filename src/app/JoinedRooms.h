#pragma once
// The rooms the user is in on the current connection: our own JOIN adds a room, our own PART or
// KICK removes it, and the end of the connection empties the list. A room tab outlives all of
// these, so the tab alone does not say that a line sent into it reaches anyone.

#include <QSet>
#include <QString>

class TJoinedRooms {
public:
    void Add(const QString& room) { rooms_.insert(Key(room)); }
    void Remove(const QString& room) { rooms_.remove(Key(room)); }
    bool Contains(const QString& room) const { return rooms_.contains(Key(room)); }
    void Clear() { rooms_.clear(); }

private:
    // Servers compare room names without regard to the case of A to Z.
    static QString Key(const QString& room);

    QSet<QString> rooms_;
};
