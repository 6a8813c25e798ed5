#pragma once
// Tab completion of nicknames in a room's input box. The word before the cursor is completed
// from the room's user list, status signs and letter case left aside (as the server compares
// names, once it has said how), the people who spoke last first; at the start of the line ": "
// follows the nickname. Another Tab straight after a completion puts the next match in its place,
// round to the first again.

#include "ServerFeatures.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class TNicknameCompletion {
public:
    // `rules`: the server's status signs and how it compares names; null for the rules before a
    // server says.
    explicit TNicknameCompletion(const TServerFeatures* rules = nullptr) : rules_(rules) {}

    struct Result {
        QString text;
        int cursor = 0;
    };

    // `nickname` said something in `room`: they come first among the matches there.
    void NoteSpeaker(const QString& room, const QString& nickname);
    // The input box's text completed at `cursor` from `users`, as the user list shows them, or
    // nothing when no nickname matches.
    std::optional<Result> Complete(const QString& room, const QString& text, int cursor,
                                   const QStringList& users);

private:
    static constexpr qsizetype kSpeakersKept = 100; // per room

    // A speaker with the name folded once: every line said in a room notes its speaker.
    struct Speaker {
        QString nickname;
        QString folded;
    };

    QStringList Matches(const QString& room, const QString& prefix, const QStringList& users);
    QString Folded(const QString& name) const;
    QString RoomKey(const QString& room);
    // Folds the names again when the server has changed how it compares them.
    void FollowRules();
    Result Fill(int match) const;

    const TServerFeatures* rules_;
    int revision_ = 0;                        // of the rules the names were folded by
    QHash<QString, QList<Speaker>> speakers_; // by room, folded; the latest first
    QString lastRoom_;                        // the room noted last, and its key
    QString lastRoomKey_;
    // The last completion, which a Tab straight after it cycles.
    QString room_;
    Result last_;
    QString before_; // the text before the completed word
    QString after_;  // the text after the cursor
    QStringList matches_;
    int match_ = 0;
};
