/*
 * Keeps what a rejoin needs across reconnects and writes the JOIN lines. NoteJoinSent records keys
 * from outgoing JOINs and NoteJoined records wire names. Rejoin pairs both with each room and
 * marks it awaited, and TakeRejoined uses up that mark. RejoinLines packs the rooms into lines.
 * All the maps share Key, which lowers only A to Z.
 */
#include "Rejoin.h"

#include "IdIRC.h"

#include <algorithm>

std::vector<std::string> RejoinLines(std::vector<TRejoinRoom> rooms, std::size_t limit) {
    // The partition is stable, so the order is kept within keyed and keyless rooms.
    std::stable_partition(rooms.begin(), rooms.end(),
                          [](const TRejoinRoom& r) { return !r.key.empty(); });
    std::vector<std::string> lines;
    std::string names;
    std::string keys;
    const auto line = [&] { return "JOIN " + names + (keys.empty() ? "" : " " + keys); };
    for (const TRejoinRoom& r : rooms) {
        if (r.room.empty()) {
            continue;
        }
        std::string moreNames = names.empty() ? r.room : names + "," + r.room;
        // Keyless rooms add nothing to the keys; because keyed rooms come first, each key still
        // pairs with its room.
        std::string moreKeys = r.key.empty() ? keys : (keys.empty() ? r.key : keys + "," + r.key);
        // 5 counts "JOIN ". Room "#abcdefghi" (10 bytes) with key "pass" needs 5+10+1+4 = 20
        // bytes.
        const std::size_t alone = 5 + r.room.size() + (r.key.empty() ? 0 : 1 + r.key.size());
        if (alone > limit) {
            continue; // no line can take it
        }
        const std::size_t length =
            5 + moreNames.size() + (moreKeys.empty() ? 0 : 1 + moreKeys.size());
        // When adding a room would pass the limit, the line so far is written and the room starts
        // a new line; a room that is first on a line always goes in, since it fits alone.
        if (length > limit && !names.empty()) {
            lines.push_back(line());
            moreNames = r.room;
            moreKeys = r.key;
        }
        names = std::move(moreNames);
        keys = std::move(moreKeys);
    }
    if (!names.empty()) {
        lines.push_back(line());
    }
    return lines;
}

QString TRoomsToRejoin::Key(const QString& room) {
    QString key = room;
    for (QChar& c : key) {
        // Letters outside A to Z keep their case.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return key;
}

void TRoomsToRejoin::NoteJoinSent(const QString& parameters) {
    const QStringList words = parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word carries no keys.
    if (words.size() < 2) {
        return; // no keys; a room joined without one keeps what it had
    }
    const QStringList rooms = words[0].split(QLatin1Char(','));
    const QStringList keys = words[1].split(QLatin1Char(','));
    // Rooms or keys beyond the shorter list are ignored, and so are empty entries.
    for (qsizetype i = 0; i < rooms.size() && i < keys.size(); ++i) {
        if (!rooms[i].isEmpty() && !keys[i].isEmpty()) {
            keys_.insert(Key(rooms[i]), keys[i]);
        }
    }
}

void TRoomsToRejoin::NoteJoined(const QString& room, std::string bytes) {
    bytes_.insert(Key(room), std::move(bytes));
}

std::vector<TRejoinRoom> TRoomsToRejoin::Rejoin(const QStringList& rooms, std::size_t mostNameBytes,
                                                QStringList& notRejoined) {
    std::vector<TRejoinRoom> rejoin;
    // Rooms awaited from an earlier rejoin stop counting.
    awaited_.clear();
    for (const QString& room : rooms) {
        const QString key = Key(room);
        const auto bytes = bytes_.constFind(key);
        // The wire bytes from our own JOIN are used when known; otherwise the name as UTF-8.
        std::string name = bytes == bytes_.cend() ? room.toStdString() : *bytes;
        if (!TIdIRC::IsValidChannelName(name, mostNameBytes)) {
            notRejoined << room;
            continue;
        }
        rejoin.push_back({std::move(name), keys_.value(key).toStdString()});
        awaited_.insert(key);
    }
    return rejoin;
}

bool TRoomsToRejoin::TakeRejoined(const QString& room) {
    // The mark is removed, so a second call for the same room returns false.
    return awaited_.remove(Key(room));
}

void TRoomsToRejoin::Clear() {
    keys_.clear();
    bytes_.clear();
    awaited_.clear();
}
