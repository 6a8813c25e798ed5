#pragma once
// What the server of one connection says of itself in its 005 replies: which characters begin a
// room's name, which signs mark a room's operators and voiced users (and by which mode letters),
// to whom a message may go with a sign before the room, and how names compare. Every question has
// an answer before the server has said anything (or where it leaves a token out): the rules the
// program has always used.

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

enum class CaseMapping { Ascii, Rfc1459, StrictRfc1459 };

class TServerFeatures {
public:
    // What is kept of a server that never stops advertising: at most this many tokens, of at most
    // this many characters in all (names and values). Real servers name a few dozen.
    static constexpr qsizetype kMostTokens = 200;
    static constexpr qsizetype kMostCharacters = 16384;
    // The longest room name the program puts into a command: the protocol's own limit, or the
    // server's CHANNELLEN when that is less.
    static constexpr qsizetype kMostRoomNameBytes = 200;

    TServerFeatures();

    // Reads the raw line "005 <nick> TOKEN TOKEN=value -TOKEN ... :are supported by this server"
    // (without the sender). Tokens add up over several lines; a later value replaces an earlier
    // one and "-TOKEN" takes one back. A token whose name or value holds a control byte is not
    // taken, nor a new one past the limits above. Only the rules a line changes are read again.
    // False, and nothing changes, for any other line.
    bool ReadIsupport(const QString& line);
    // The connection has ended: the next server says its own.
    void Clear();

    // The value of a token as the server wrote it, \xHH escapes read; an empty text for a token
    // without a value; nothing for a token the server has not named.
    std::optional<QString> Value(const QString& token) const;
    // Grows by one with every line that changed anything, so a user of the tokens can tell.
    int Revision() const { return revision_; }
    // Grows by one with every line that changed a rule below (names, rooms, signs, modes).
    int RulesRevision() const { return rulesRevision_; }

    // --- names ---
    CaseMapping Mapping() const { return mapping_; }
    // Whether the server has said how it compares names.
    bool HasCaseMapping() const { return tokens_.contains(QStringLiteral("CASEMAPPING")); }
    // A name as the server compares names: A to Z in lower case, and with rfc1459 "[]\~" as
    // "{}|^" (strict-rfc1459: "[]\" as "{}|"); until the server says, A to Z alone.
    QString Fold(QStringView name) const;
    bool SameName(QStringView a, QStringView b) const;
    // The order of Fold(a) and Fold(b), without making either: below, at or above zero.
    int CompareNames(QStringView a, QStringView b) const;

    // --- rooms ---
    // The characters that begin a room's name; "#&" until the server says. Only the room signs
    // of the protocol ("#&+!") are taken from the server.
    QString RoomTypes() const { return roomTypes_; }
    bool IsRoomName(QStringView name) const;
    // The longest room name, in bytes, that a command of ours may carry.
    qsizetype RoomNameLimit() const { return roomNameLimit_; }
    // A message target made of status signs and a room ("@#room", to the room's operators): the
    // signs and the room. Nothing for any other target; nothing at all until the server says it
    // takes such targets. Only signs of the room's users count as such.
    struct StatusTarget {
        QString signs;
        QString room;
    };
    std::optional<StatusTarget> ReadStatusTarget(QStringView target) const;

    // --- status signs ---
    // The signs of a room's users, highest rank first, and the mode letter of each in step.
    QString StatusSigns() const { return signs_; }
    QString StatusModes() const { return modes_; }
    // The sign a mode letter gives; nothing for a letter that gives none.
    std::optional<QChar> SignOfMode(QChar mode) const;
    // The rank of a sign: 0 for the highest; StatusSigns().size() for a character that is none.
    qsizetype RankOf(QChar sign) const;
    // The status signs at the start of a user list entry ("@+bob" gives "@+"), and the entry
    // without them.
    QString LeadingSigns(QStringView entry) const;
    QString WithoutSigns(QStringView entry) const;
    // Whether a channel mode letter takes a parameter when it is set (`adding`) or taken off.
    bool TakesParameter(QChar mode, bool adding) const;

private:
    // The rules read from tokens, one bit each, in the order they are read: the status message
    // signs are checked against the signs PREFIX gives.
    enum Rule : unsigned {
        CaseMappingRule = 1,
        RoomTypesRule = 2,
        RoomNameLimitRule = 4,
        PrefixRule = 8,
        StatusMessageRule = 16,
        ChannelModesRule = 32,
    };
    static unsigned RuleOf(const QString& token);
    // Stores or takes back one token; false when nothing changed.
    bool Store(const QString& name, const QString& value);
    bool Remove(const QString& name);
    // Reads the rules again from the tokens (a rule without its token falls back).
    void Apply(unsigned rules);

    QHash<QString, QString> tokens_; // by token name
    qsizetype characters_ = 0;       // of the names and values in tokens_
    int revision_ = 0;
    int rulesRevision_ = 0;
    CaseMapping mapping_ = CaseMapping::Ascii;
    QString roomTypes_;
    qsizetype roomNameLimit_ = kMostRoomNameBytes;
    QString statusMessageSigns_;
    QString modes_;
    QString signs_;
    QString listModes_;     // with a parameter either way: bans, exceptions, ...
    QString keyModes_;      // with a parameter either way
    QString setParamModes_; // with a parameter when set only
    QString legacyModes_;   // until the server names its signs: the upper-case letters of old
    QString legacySigns_;   // servers for operator, half-operator and voice
};
