#include "RawLineMask.h"

#include <QList>

namespace {

const QString kServices = QStringLiteral("NICKSERV");

// The blank-separated words of a text, found by where each begins.
class Words {
public:
    explicit Words(const QString& text) : text_(text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char(' ') && (i == 0 || text.at(i - 1) == QLatin1Char(' '))) {
                starts_ << i;
            }
        }
    }
    // Word `n` in capitals; empty past the last.
    QString Upper(qsizetype n) const {
        if (n >= starts_.size()) {
            return {};
        }
        const qsizetype end = text_.indexOf(QLatin1Char(' '), starts_[n]);
        return text_.mid(starts_[n], end < 0 ? -1 : end - starts_[n]).toUpper();
    }
    // Where word `n` begins; -1 past the last.
    qsizetype From(qsizetype n) const { return n < starts_.size() ? starts_[n] : -1; }

private:
    const QString& text_;
    QList<qsizetype> starts_;
};

// Where the password of a nickname service command begins, its words from `first` on; -1 when it
// carries none. An account name before the password is hidden with it.
qsizetype ServiceSecretStart(const Words& words, qsizetype first) {
    QString command = words.Upper(first);
    if (command.startsWith(QLatin1Char(':'))) {
        command.remove(0, 1); // the message's text begins with the command
    }
    if (command == QLatin1String("IDENTIFY") || command == QLatin1String("REGISTER")) {
        return words.From(first + 1); // "[account] password", "password [email]"
    }
    if (command == QLatin1String("GHOST") || command == QLatin1String("RECOVER") ||
        command == QLatin1String("RELEASE")) {
        return words.From(first + 2); // the nickname is no secret
    }
    if (command == QLatin1String("SET") && words.Upper(first + 1) == QLatin1String("PASSWORD")) {
        return words.From(first + 2);
    }
    return -1;
}

bool IsNicknameService(const QString& target) {
    return target.section(QLatin1Char('@'), 0, 0).toUpper() == kServices;
}

// Where the secret of a raw line begins, or -1 when the line carries none.
qsizetype SecretStart(const QString& line) {
    const Words words(line);
    const QString command = words.Upper(0);
    if (command == QLatin1String("PASS") || command == QLatin1String("AUTHENTICATE")) {
        return words.From(1);
    }
    if (command == QLatin1String("OPER")) {
        return words.From(2); // the operator's name is no secret
    }
    if (command == QLatin1String("NS") || command == kServices) {
        return ServiceSecretStart(words, 1);
    }
    if (command == QLatin1String("PRIVMSG") && IsNicknameService(words.Upper(1))) {
        return ServiceSecretStart(words, 2);
    }
    return -1;
}

QString MaskedFrom(const QString& text, qsizetype secret) {
    return secret < 0 ? text : text.left(secret) + QStringLiteral("****");
}

} // namespace

QString MaskedForLog(const QString& line) {
    return MaskedFrom(line, SecretStart(line));
}

QString MaskedMessage(const QString& target, const QString& text) {
    return IsNicknameService(target) ? MaskedFrom(text, ServiceSecretStart(Words(text), 0)) : text;
}
