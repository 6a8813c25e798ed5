#include "RawLineMask.h"

#include <QList>

namespace {

// Where each blank-separated word of the line begins.
QList<qsizetype> WordStarts(const QString& line) {
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) != QLatin1Char(' ') && (i == 0 || line.at(i - 1) == QLatin1Char(' '))) {
            starts << i;
        }
    }
    return starts;
}

// Where the secret begins, or -1 when the line carries none.
qsizetype SecretStart(const QString& line) {
    const QList<qsizetype> starts = WordStarts(line);
    const auto word = [&](qsizetype n) {
        if (n >= starts.size()) {
            return QString();
        }
        const qsizetype end = line.indexOf(QLatin1Char(' '), starts[n]);
        return line.mid(starts[n], end < 0 ? -1 : end - starts[n]).toUpper();
    };
    const auto from = [&](qsizetype n) { return n < starts.size() ? starts[n] : -1; };
    const QString command = word(0);
    if (command == QLatin1String("PASS") || command == QLatin1String("AUTHENTICATE")) {
        return from(1);
    }
    if (command == QLatin1String("OPER")) {
        return from(2); // the operator's name is no secret
    }
    if ((command == QLatin1String("NS") || command == QLatin1String("NICKSERV")) &&
        word(1) == QLatin1String("IDENTIFY")) {
        return from(2);
    }
    if (command == QLatin1String("PRIVMSG") &&
        word(1).section(QLatin1Char('@'), 0, 0) == QLatin1String("NICKSERV")) {
        QString text = word(2);
        if (text.startsWith(QLatin1Char(':'))) {
            text.remove(0, 1);
        }
        return text == QLatin1String("IDENTIFY") ? from(3) : -1;
    }
    return -1;
}

} // namespace

QString MaskedForLog(const QString& line) {
    const qsizetype secret = SecretStart(line);
    return secret < 0 ? line : line.left(secret) + QStringLiteral("****");
}
