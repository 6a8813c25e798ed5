#pragma once
// Where the connect dialog's secrets may go. A secret goes to the connection it was given for:
// the server password and the account password the user typed are tied to the server, port and
// TLS choice the dialog closed with. Over TLS the server's own record in logins.ini goes too; over
// a plain connection a secret goes only when it was given for that very connection, so a saved
// account, or a password given for a secure connection, never crosses the network in clear.

#include <QString>
#include <QtGlobal>
#include <optional>

struct TConnectionTarget {
    QString host; // lower case
    quint16 port = 0;
    bool tls = false;
    bool operator==(const TConnectionTarget&) const = default;
};

class TLoginSecrets {
public:
    // The user changed the server password, or an account field.
    void PasswordTyped() { passwordTyped_ = true; }
    void AccountTyped() { accountTyped_ = true; }
    // The account fields were filled from the server's saved record.
    void AccountFilled();

    // The account password the dialog now holds was typed, not filled in, or it was given
    // before for `target` itself.
    bool AccountGivenFor(const TConnectionTarget& target) const {
        return accountTyped_ || accountFor_ == target;
    }
    // The dialog closed with OK for `target`: what was typed is now given for it.
    void Confirmed(const TConnectionTarget& target);

    bool ServerPasswordGoesTo(const TConnectionTarget& target) const {
        return target.tls || passwordFor_ == target;
    }
    bool AccountPasswordGoesTo(const TConnectionTarget& target) const {
        return target.tls || accountFor_ == target;
    }

private:
    bool passwordTyped_ = false;
    bool accountTyped_ = false;
    std::optional<TConnectionTarget> passwordFor_;
    std::optional<TConnectionTarget> accountFor_; // none: the saved record's, or nothing
};
