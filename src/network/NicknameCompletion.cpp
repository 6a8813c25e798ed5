/*
 * Completes nicknames in a room's input box. Complete finds the word before the cursor, and
 * Matches takes the user-list entries with that prefix and puts the room's recent speakers first;
 * Fill builds the new text. NoteSpeaker keeps speakers per room, folded and keyed by the server's
 * rules, and FollowRules folds them all again whenever the rules' revision changes. The last
 * result is kept so that a repeat call with that same text and cursor cycles instead.
 */
#include "NicknameCompletion.h"

#include <algorithm>

// Until the server says how it compares names, letter case of any alphabet is left aside.
QString TNicknameCompletion::Folded(const QString& name) const {
    return rules_ != nullptr && rules_->HasCaseMapping() ? rules_->Fold(name) : name.toCaseFolded();
}

// FollowRules runs first; the RoomKey calls it makes return straight away, because it sets
// `revision_` before its loop.
QString TNicknameCompletion::RoomKey(const QString& room) {
    FollowRules();
    if (room != lastRoom_) {
        lastRoom_ = room;
        lastRoomKey_ =
            rules_ != nullptr && rules_->HasCaseMapping() ? rules_->Fold(room) : room.toLower();
    }
    return lastRoomKey_;
}

void TNicknameCompletion::FollowRules() {
    // Without rules there is no revision to follow, so names stay as they were folded.
    if (rules_ == nullptr || rules_->Revision() == revision_) {
        return;
    }
    revision_ = rules_->Revision();
    QHash<QString, QList<Speaker>> refolded;
    for (auto room = speakers_.cbegin(); room != speakers_.cend(); ++room) {
        // Rooms whose names now fold alike merge into one list.
        QList<Speaker>& speakers = refolded[RoomKey(room.key())];
        for (const Speaker& speaker : *room) {
            speakers.append(Speaker{speaker.nickname, Folded(speaker.nickname)});
        }
    }
    speakers_ = std::move(refolded);
    // Forgets any key cached under the old rules, which the loop leaves in place when there is no
    // room to visit.
    lastRoom_.clear();
}

void TNicknameCompletion::NoteSpeaker(const QString& room, const QString& nickname) {
    QList<Speaker>& speakers = speakers_[RoomKey(room)];
    const QString folded = Folded(nickname);
    if (!speakers.isEmpty() && speakers.front().folded == folded) {
        speakers.front().nickname = nickname; // the one who spoke last speaks again
        return;
    }
    // Any older entry of the same person is dropped, and then they go to the front; a 101st
    // distinct speaker pushes out the one heard from longest ago.
    speakers.removeIf([&](const Speaker& s) { return s.folded == folded; });
    speakers.prepend(Speaker{nickname, folded});
    if (speakers.size() > kSpeakersKept)
        speakers.removeLast();
}

QStringList TNicknameCompletion::Matches(const QString& room, const QString& prefix,
                                         const QStringList& users) {
    const TServerFeatures fallback;
    const TServerFeatures& rules = rules_ != nullptr ? *rules_ : fallback;
    const QString foldedPrefix = Folded(prefix);
    QStringList candidates;
    for (const QString& user : users) {
        const QString nickname = rules.WithoutSigns(user);
        if (!nickname.isEmpty() && Folded(nickname).startsWith(foldedPrefix))
            candidates << nickname;
    }
    // Sorting by folded form ignores case. With users "@alice", "Al", "bob" and prefix "a", the
    // order is Al, alice; if alice spoke last, the loop below gives alice, Al.
    std::sort(candidates.begin(), candidates.end(),
              [&](const QString& a, const QString& b) { return Folded(a) < Folded(b); });
    QStringList matches;
    for (const Speaker& speaker : speakers_.value(RoomKey(room))) {
        const auto found =
            std::find_if(candidates.begin(), candidates.end(),
                         [&](const QString& n) { return Folded(n) == speaker.folded; });
        if (found != candidates.end()) {
            matches << *found;
            // Erasing the match keeps a nickname from appearing twice.
            candidates.erase(found);
        }
    }
    return matches + candidates;
}

TNicknameCompletion::Result TNicknameCompletion::Fill(int match) const {
    // With "hi al" and the cursor at 5, the text becomes "hi alice" with the cursor at 8; at the
    // start of the line, "al" becomes "alice: " with the cursor at 7.
    const QString word = matches_[match] + (before_.isEmpty() ? QStringLiteral(": ") : QString());
    return {before_ + word + after_, int(before_.size() + word.size())};
}

std::optional<TNicknameCompletion::Result> TNicknameCompletion::Complete(const QString& room,
                                                                         const QString& text,
                                                                         int cursor,
                                                                         const QStringList& users) {
    // A repeat is a call whose room, text and cursor equal the last result. The index wraps, so
    // with 3 matches, index 2 goes back to 0.
    if (!matches_.isEmpty() && room == room_ && text == last_.text && cursor == last_.cursor) {
        match_ = (match_ + 1) % int(matches_.size());
        last_ = Fill(match_);
        return last_;
    }
    // Clearing first means a failed attempt also ends any cycling.
    matches_.clear();
    cursor = std::clamp(cursor, 0, int(text.size()));
    int start = cursor;
    // Only blanks separate words; the word runs back from the cursor to the last blank.
    while (start > 0 && text[start - 1] != QLatin1Char(' '))
        --start;
    const QString prefix = text.mid(start, cursor - start);
    // With an empty prefix (the cursor after a blank or at the start), nothing is offered at all.
    if (prefix.isEmpty())
        return std::nullopt;
    const QStringList matches = Matches(room, prefix, users);
    if (matches.isEmpty())
        return std::nullopt;
    room_ = room;
    before_ = text.left(start);
    after_ = text.mid(cursor);
    matches_ = matches;
    match_ = 0;
    last_ = Fill(0);
    return last_;
}
