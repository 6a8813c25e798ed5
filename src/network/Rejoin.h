#pragma once
// The JOIN lines that take the user back into his rooms after a reconnect. Rooms with a key come
// first, since a JOIN pairs its keys with its first rooms; each line stays within the 510 bytes
// a server reads before CR LF, and a room that cannot (its name and key alone are longer) is left
// out. Names are the bytes the server knows them by.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>
#include <vector>

struct TRejoinRoom {
    std::string room;
    std::string key; // empty: the room has none
};

std::vector<std::string> RejoinLines(std::vector<TRejoinRoom> rooms, std::size_t limit = 510);

// The user's rooms as a reconnect needs them: the key each was joined with (from the JOIN lines
// the user sent) and the bytes the server knows its name by (from our own JOIN coming back). It
// lasts while the user stays connected, reconnects included, and also tells which rooms of a
// rejoin have come back.
class TRoomsToRejoin {
public:
    // A JOIN we wrote: "JOIN <rooms> [<keys>]", keys paired with the first rooms.
    void NoteJoinSent(const QString& parameters);
    // Our own JOIN came back for `room`, named on the wire by `bytes`.
    void NoteJoined(const QString& room, std::string bytes);
    // The rooms to join again with what is known of them; each is awaited until TakeRejoined.
    // A room whose name is no valid room name of at most `mostNameBytes` (a blank or a comma in
    // it would join other rooms) is left out, and added to `notRejoined`.
    std::vector<TRejoinRoom> Rejoin(const QStringList& rooms, std::size_t mostNameBytes,
                                    QStringList& notRejoined);
    // True once for a room Rejoin gave and that is now joined again.
    bool TakeRejoined(const QString& room);
    void Clear();

private:
    // Servers compare room names without regard to the case of A to Z.
    static QString Key(const QString& room);

    QHash<QString, QString> keys_;
    QHash<QString, std::string> bytes_;
    QSet<QString> awaited_;
};
