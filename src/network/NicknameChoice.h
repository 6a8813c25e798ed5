#pragma once
// The nickname a connection registers with. While registering, a refused nickname is followed by
// the options' alternative nickname and then by the chosen one with "_" added, three tries at
// most; after the welcome a refusal leaves the nickname as it is.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class TNicknameChoice {
public:
    static constexpr int kTries = 3;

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
    void End() { *this = TNicknameChoice(); }

    bool Registered() const { return registered_; }
    // The nickname the server knows us by once registered; before, the last one offered.
    const QString& Current() const { return current_; }

private:
    QStringList tries_; // still to offer, in order
    QString current_;
    bool registered_ = false;
};
