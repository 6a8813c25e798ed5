/*
 * Keeps, for each room the user is in, a map of its people keyed by the server's folded form of
 * each name, so two spellings the server treats as one share a single entry. Joined creates a
 * room's record, and Left or Clear removes it. Names replies fill the record through AddNames
 * until EndOfNames marks the list known. Later joins, parts, quits, renames and sign changes edit
 * the list in place through Put. asked_ and replying_ hold folded room names with a request
 * waiting or a reply under way, which keeps each room to one request and lets a reply's first line
 * replace the old list.
 */
#include "RoomNames.h"

const TServerFeatures& TRoomNames::Rules() const {
    // While no rules pointer was given, a default-constructed rules object is used; it is static
    // so the returned reference outlives the call.
    static const TServerFeatures before;
    return rules_ != nullptr ? *rules_ : before;
}

QString TRoomNames::Key(const QString& name) const {
    return Rules().Fold(name);
}

void TRoomNames::Put(Room& room, const QString& nickname, const QString& signs) {
    // operator[] creates the person when the key is absent, so Put both adds someone and updates
    // them.
    Person& person = room.people[Key(nickname)];
    // The latest spelling replaces the stored one, while the key stays the folded form.
    person.nickname = nickname;
    for (const QChar sign : signs) {
        // Signs are merged, not replaced: a person holding "@" and given "+@" ends with "@+".
        if (!person.signs.contains(sign)) {
            person.signs += sign;
        }
    }
}

void TRoomNames::Joined(const QString& room) {
    const QString key = Key(room);
    // A fresh Room drops any list and known flag left from an earlier stay in the room.
    rooms_[key] = Room();
    // Counted as asked, so AskNames returns false until EndOfNames clears it.
    asked_.insert(key);
}

void TRoomNames::Left(const QString& room) {
    rooms_.remove(Key(room));
}

void TRoomNames::Clear() {
    rooms_.clear();
    asked_.clear();
    replying_.clear();
}

bool TRoomNames::AskNames(const QString& room) {
    const QString key = Key(room);
    if (Known(room) || asked_.contains(key)) {
        return false;
    }
    asked_.insert(key);
    return true;
}

bool TRoomNames::AddNames(const QString& room, const QStringList& entries) {
    const QString key = Key(room);
    // afresh is true only for the first line since the last EndOfNames or Clear, which is when the
    // old list is emptied below.
    const bool afresh = !replying_.contains(key);
    replying_.insert(key);
    const auto found = rooms_.find(key);
    if (found == rooms_.end()) {
        // A room without a record still enters replying_, so the next line is not taken as afresh
        // and EndOfNames removes it.
        return afresh;
    }
    if (afresh) {
        found->people.clear();
    }
    for (const QString& entry : entries) {
        const QString signs = Rules().LeadingSigns(entry);
        // For "@+bob" with leading signs "@+", the nickname is "bob" and the signs are "@+".
        Put(*found, entry.mid(signs.size()), signs);
    }
    return afresh;
}

void TRoomNames::EndOfNames(const QString& room) {
    const QString key = Key(room);
    asked_.remove(key);
    replying_.remove(key);
    const auto found = rooms_.find(key);
    if (found != rooms_.end()) {
        // Only here does a room become known; Joined resets the flag on a later join.
        found->known = true;
    }
}

bool TRoomNames::Known(const QString& room) const {
    const auto found = rooms_.constFind(Key(room));
    return found != rooms_.constEnd() && found->known;
}

QStringList TRoomNames::Entries(const QString& room) const {
    QStringList entries;
    const auto found = rooms_.constFind(Key(room));
    if (found == rooms_.constEnd()) {
        return entries;
    }
    entries.reserve(found->people.size());
    for (const Person& person : found->people) {
        entries << person.signs + person.nickname;
    }
    return entries;
}

void TRoomNames::Add(const QString& room, const QString& entry) {
    const auto found = rooms_.find(Key(room));
    if (found != rooms_.end()) {
        const QString signs = Rules().LeadingSigns(entry);
        Put(*found, entry.mid(signs.size()), signs);
    }
}

void TRoomNames::Remove(const QString& room, const QString& nickname) {
    const auto found = rooms_.find(Key(room));
    if (found != rooms_.end()) {
        found->people.remove(Key(nickname));
    }
}

void TRoomNames::RemoveEverywhere(const QString& nickname) {
    const QString key = Key(nickname);
    for (Room& room : rooms_) {
        room.people.remove(key);
    }
}

void TRoomNames::Rename(const QString& oldNickname, const QString& newNickname) {
    const QString oldKey = Key(oldNickname);
    for (Room& room : rooms_) {
        const auto found = room.people.find(oldKey);
        if (found == room.people.end()) {
            continue;
        }
        const QString signs = found->signs;
        // The entry is erased and put again so it moves to the new key with its signs; if the new
        // nickname is already present, the signs merge into that entry.
        room.people.erase(found);
        Put(room, newNickname, signs);
    }
}

void TRoomNames::SetSign(const QString& room, const QString& nickname, QChar sign, bool on) {
    const auto found = rooms_.find(Key(room));
    if (found == rooms_.end()) {
        return;
    }
    if (on) {
        Put(*found, nickname, sign);
        return;
    }
    const auto person = found->people.find(Key(nickname));
    if (person == found->people.end()) {
        // Someone not seen so far is added with no signs, so they still show in the list.
        Put(*found, nickname, {});
    } else {
        // Each sign is held once, so removing it takes away that one sign.
        person->signs.remove(sign);
    }
}
