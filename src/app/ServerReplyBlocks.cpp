/*
 * Gathers the numeric replies that come in blocks (the message of the day, WHO and WHOIS) as
 * readable lines until the caller takes them. ReplyParameters splits a line that starts with its
 * numeric into IRC parameters, our nickname first. Take sorts each line by numeric; a WHOIS is
 * followed by the nickname set on 311 and reset on 318, so that other replies about that user join
 * its block. Each Take method hands a block out and empties it; Clear also forgets an open WHOIS.
 */
#include "ServerReplyBlocks.h"

#include <QDateTime>
#include <QLocale>
#include <utility>

// "372 me :- hi" gives "me" and "- hi"; a line without a blank gives no parameters.
QStringList ReplyParameters(const QString& line) {
    QStringList parameters;
    qsizetype at = line.indexOf(QLatin1Char(' '));
    while (at >= 0 && at < line.size()) {
        while (at < line.size() && line.at(at) == QLatin1Char(' ')) {
            ++at;
        }
        if (at >= line.size()) {
            break;
        }
        // A colon starts the last parameter, which keeps the rest of the line, blanks included.
        if (line.at(at) == QLatin1Char(':')) {
            parameters << line.mid(at + 1);
            break;
        }
        const qsizetype blank = line.indexOf(QLatin1Char(' '), at);
        parameters << line.mid(at, blank < 0 ? -1 : blank - at);
        // When no blank follows, at is -1 and the loop ends after this parameter.
        at = blank;
    }
    return parameters;
}

bool RefusesRoomList(const QString& line) {
    const QString numeric = line.section(QLatin1Char(' '), 0, 0);
    // A numeric that is not three characters long counts as code 0 and refuses nothing.
    const int code = numeric.size() == 3 ? numeric.toInt() : 0;
    if (code == 402) {
        return true;
    }
    // "<numeric> <our nickname> LIST :<why>"
    const QStringList parameters = ReplyParameters(line);
    // "263 me LIST :try later" refuses, since the second parameter is LIST.
    return (code == 263 || (code >= 400 && code <= 599)) && parameters.size() >= 2 &&
           parameters[1].compare(QLatin1String("LIST"), Qt::CaseInsensitive) == 0;
}

namespace {

// The parameters from `first` on, as one text.
QString From(const QStringList& parameters, qsizetype first) {
    return parameters.mid(first).join(QLatin1Char(' '));
}

// The parameters between the nickname and the closing text.
QString Middle(const QStringList& parameters) {
    return parameters.mid(2, parameters.size() - 3).join(QLatin1Char(' '));
}

QString SignOnTime(const QString& seconds) {
    bool number = false;
    const qint64 value = seconds.toLongLong(&number);
    // A value that is not a number is shown as the server sent it.
    return number ? QLocale::system().toString(QDateTime::fromSecsSinceEpoch(value),
                                               QLocale::ShortFormat)
                  : seconds;
}

} // namespace

bool TServerReplyBlocks::Take(const QString& line) {
    const QString numeric = line.section(QLatin1Char(' '), 0, 0);
    // Every reply here names our own nickname first.
    const QStringList parameters = ReplyParameters(line);
    // Empty when the line holds nothing but our nickname.
    const QString text = parameters.size() > 1 ? parameters.last() : QString();

    // The start, lines and end of the message of the day all go into one block, text only.
    if (numeric == QLatin1String("375") || numeric == QLatin1String("372") ||
        numeric == QLatin1String("376")) {
        motd_ << text;
        return true;
    }
    if (numeric == QLatin1String("352")) {
        // "<room> <user> <host> <server> <nickname> <flags> :<hops> <real name>"
        if (parameters.size() < 8) {
            // A shorter reply keeps everything after our nickname, joined by blanks.
            who_ << From(parameters, 1);
        } else {
            // For "me #r u h s n H :0 Real" the real name is "Real", with the hop count dropped.
            who_ << "Nickname: " + parameters[5] + ", Host: " + parameters[2] + "@" +
                        parameters[3] + ", Room: " + parameters[1] + ", Server: " + parameters[4] +
                        ", Flags: " + parameters[6] +
                        ", Real Name: " + parameters[7].section(QLatin1Char(' '), 1);
        }
        return true;
    }
    if (numeric == QLatin1String("315")) {
        who_ << text;
        return true;
    }
    if (numeric == QLatin1String("318")) {
        whoIs_ << text;
        // The block's end: later replies no longer match this user.
        whoIsNickname_.clear();
        return true;
    }
    if (numeric == QLatin1String("311") && parameters.size() >= 2) {
        // Set before the check below, so the 311 line itself can join the block.
        whoIsNickname_ = parameters[1];
    }
    // Between the first line of a WHOIS answer and its end, every reply about the same user is
    // part of it, the away reply included; error replies (400 to 599) are not.
    const int code = numeric.toInt();
    // A line whose numeric is not a number reads as 0 and is no reply.
    const bool reply = code >= 200 && (code < 400 || code > 599);
    if (!InWhoIs() || !reply || parameters.size() < 2 ||
        parameters[1].compare(whoIsNickname_, Qt::CaseInsensitive) != 0) {
        return false;
    }
    AddWhoIsLines(numeric, parameters);
    return true;
}

void TServerReplyBlocks::AddWhoIsLines(const QString& numeric, const QStringList& parameters) {
    const QString& nickname = parameters[1];
    // Empty when the reply names only us and the user.
    const QString text = parameters.size() > 2 ? parameters.last() : QString();
    if (numeric == QLatin1String("311") && parameters.size() >= 6) {
        // "<nickname> <user> <host> * :<real name>"
        whoIs_ << "Nickname: " + nickname << "Host: " + parameters[2] + "@" + parameters[3]
               << "Real Name: " + text;
    } else if (numeric == QLatin1String("312") && parameters.size() >= 3) {
        // "me nick srv :info" gives "Server: srv (info)".
        const QString info = parameters.size() > 3 ? " (" + text + ")" : QString();
        whoIs_ << "Server: " + parameters[2] + info;
    } else if (numeric == QLatin1String("313")) {
        whoIs_ << "Operator: " + text;
    } else if (numeric == QLatin1String("317") && parameters.size() >= 4) {
        // "<nickname> <idle seconds> [<signon time>] :seconds idle, signon time"
        whoIs_ << "Idle: " + parameters[2] + " seconds";
        // "me nick 30 :seconds idle" has no sign-on time, so only "Idle: 30 seconds".
        if (parameters.size() >= 5) {
            whoIs_ << "Signed On: " + SignOnTime(parameters[3]);
        }
    } else if (numeric == QLatin1String("319")) {
        whoIs_ << "Rooms: " + text;
    } else if (numeric == QLatin1String("301")) {
        whoIs_ << "Away: " + text;
    } else if (numeric == QLatin1String("330") && parameters.size() >= 4) {
        whoIs_ << "Account: " + parameters[2];
    } else if (numeric == QLatin1String("338") && parameters.size() >= 4) {
        whoIs_ << "Actual Host: " + Middle(parameters);
    } else if (numeric == QLatin1String("378")) {
        QString from = text;
        const QString lead = QStringLiteral("is connecting from ");
        // The lead is removed in any letter case; other wording stays whole.
        if (from.startsWith(lead, Qt::CaseInsensitive)) {
            from.remove(0, lead.size());
        }
        whoIs_ << "Connecting From: " + from;
    } else if (numeric == QLatin1String("671")) {
        whoIs_ << "Secure Connection: " + text;
    } else {
        // Any other reply about the user: its parameters after our nickname, joined by blanks.
        whoIs_ << From(parameters, 1);
    }
}

QStringList TServerReplyBlocks::TakeWhoIs() {
    // Returns the block and leaves it empty, so each line is handed out once.
    return std::exchange(whoIs_, {});
}

QStringList TServerReplyBlocks::TakeWho() {
    return std::exchange(who_, {});
}

QStringList TServerReplyBlocks::TakeMotd() {
    return std::exchange(motd_, {});
}

void TServerReplyBlocks::Clear() {
    whoIsNickname_.clear();
    whoIs_.clear();
    who_.clear();
    motd_.clear();
}
