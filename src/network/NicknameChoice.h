#pragma once
// The nickname a connection registers with. While registering, a refused nickname is followed by
// the options' alternative nickname and then by the chosen one with "_" added, three tries at
// most; after the welcome a refusal leaves the nickname as it is. The nickname the user wants
// (the one connected with, or one changed to later) outlives the connection: a reconnect asks for
// it again.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>

class TNicknameChoice {
public:
    static constexpr int kTries = 3;

    TNicknameChoice() = default;

    // Whether an inbound command line is the server refusing a nickname (431, 432, 433, 436,
    // 437): none given, not allowed, in use, in collision, held for a while.
    static bool IsRefusal(QStringView line);

    // A connection starts registering with `nickname`; `alternative` may be empty.
    void Begin(const QString& nickname, const QString& alternative);
    // The offered nickname was refused while registering: the next one to offer, or nothing
    // when the tries are used up.
    std::optional<QString> NextAfterRefusal();
    // The welcome's first parameter: the nickname the server accepted.
    void Welcome(const QString& accepted);
    // The user asked the server for another nickname.
    void Asked(const QString& nickname) { asked_ = nickname; }
    // The server changed our nickname: when to the one the user asked for, it is the one wanted.
    void Changed(const QString& nickname);
    // The connection ended; the nickname wanted stays.
    void End() { *this = TNicknameChoice(wanted_); }

    bool Registered() const { return registered_; }
    // The nickname the server knows us by once registered; before, the last one offered.
    const QString& Current() const { return current_; }
    // The nickname the user chose last; empty before the first connection.
    const QString& Wanted() const { return wanted_; }

private:
    explicit TNicknameChoice(QString wanted) : wanted_(std::move(wanted)) {}

    QStringList tries_; // still to offer, in order
    QString current_;
    QString asked_; // the change the user asked for, not yet made
    QString wanted_;
    bool registered_ = false;
};
