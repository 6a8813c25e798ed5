/*
 * Reads each inbound line and gathers the numeric replies of the message of the day, WHO and WHOIS
 * into capped TLines buffers until the caller takes them. whoIsNickname_ holds the WHOIS state. It
 * is set by 311 and cleared by 318, by a reply about anyone else, by a newer 311 or by the time
 * limit. An answer cut short moves to unfinishedWhoIs_ with a closing note. The clock given at
 * construction times the limit; Take runs CheckWhoIsTime on every line, and the caller's timer
 * runs it too.
 */
#include "ServerReplyBlocks.h"

#include "RoomTopic.h"

#include <QDateTime>
#include <utility>

QStringList ReplyParameters(const QString& line) {
    QStringList parameters;
    // Parsing starts after the first blank, so the command word is never a parameter; a line
    // without a blank gives an empty list.
    qsizetype at = line.indexOf(QLatin1Char(' '));
    while (at >= 0 && at < line.size()) {
        // Runs of blanks count as one separator.
        while (at < line.size() && line.at(at) == QLatin1Char(' ')) {
            ++at;
        }
        if (at >= line.size()) {
            break;
        }
        if (line.at(at) == QLatin1Char(':')) {
            parameters << line.mid(at + 1);
            break;
        }
        const qsizetype blank = line.indexOf(QLatin1Char(' '), at);
        // "311 me bob u h * :Bob B" gives me, bob, u, h, * and "Bob B".
        parameters << line.mid(at, blank < 0 ? -1 : blank - at);
        at = blank;
    }
    return parameters;
}

bool RefusesRoomList(const QString& line) {
    const QString numeric = line.section(QLatin1Char(' '), 0, 0);
    // Only a three-character first word counts as a numeric; toInt gives 0 for anything that is
    // not digits.
    const int code = numeric.size() == 3 ? numeric.toInt() : 0;
    if (code == 402) {
        return true;
    }
    // "<numeric> <our nickname> LIST :<why>"
    const QStringList parameters = ReplyParameters(line);
    // parameters[0] is our nickname, so the command being refused is parameters[1].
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
    // A time that is not a number is shown as the server gave it.
    return number ? roomtopic::ShownTime(QDateTime::fromSecsSinceEpoch(value)) : seconds;
}

} // namespace

bool TServerReplyBlocks::Take(const QString& line) {
    // Only numeric replies are read further: the other lines of a flood pass at once.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QStringView numeric = QStringView(line).left(blank < 0 ? line.size() : blank);
    const int code = numeric.size() == 3 ? numeric.toInt() : 0;
    // The check runs before the numeric filter, so an expired WHOIS also ends on a line that is
    // not a numeric.
    CheckWhoIsTime();
    if (code == 0) {
        return false;
    }
    // Every reply here names our own nickname first.
    const QStringList parameters = ReplyParameters(line);
    // A reply holding only our nickname has no text.
    const QString text = parameters.size() > 1 ? parameters.last() : QString();
    // Between the first line of a WHOIS answer and its end, every reply about the same user is
    // part of it, the away reply included; any other reply (an error among them) ends it.
    const bool reply = code >= 200 && (code < 400 || code > 599);
    // While no WHOIS is under way, whoIsNickname_ is empty and EndUnfinishedWhoIs does nothing.
    if (code != 318 && !(reply && parameters.size() >= 2 &&
                         parameters[1].compare(whoIsNickname_, Qt::CaseInsensitive) == 0)) {
        EndUnfinishedWhoIs();
    }
    switch (code) {
    case 375: // start, lines and end of the message of the day
    case 372:
    case 376:
        motd_ << text;
        return true;
    case 352:
        // "<room> <user> <host> <server> <nickname> <flags> :<hops> <real name>"
        if (parameters.size() < 8) {
            who_ << From(parameters, 1);
        } else {
            // The room is parameters[1], the user [2], the host [3], the server [4], the nickname
            // [5] and the flags [6]; [7] holds the hop count and the real name, and the section
            // drops the hop count.
            who_ << "Nickname: " + parameters[5] + ", Host: " + parameters[2] + "@" +
                        parameters[3] + ", Room: " + parameters[1] + ", Server: " + parameters[4] +
                        ", Flags: " + parameters[6] +
                        ", Real Name: " + parameters[7].section(QLatin1Char(' '), 1);
        }
        return true;
    // 315 ends a WHO answer; its text closes the block.
    case 315:
        who_ << text;
        return true;
    case 318:
        whoIs_ << text;
        // With the nickname cleared, the lines stay in whoIs_ for TakeWhoIs instead of moving to
        // the unfinished answer.
        whoIsNickname_.clear();
        return true;
    case 311:
        if (parameters.size() >= 2) {
            // A 311 about someone else has already ended the old answer above; this ends one about
            // the same nickname.
            EndUnfinishedWhoIs(); // a new answer begins: one under way never ended
            whoIsNickname_ = parameters[1];
            whoIsBegan_ = now_();
        }
        break;
    default:
        break;
    }
    if (!InWhoIs()) {
        return false;
    }
    // A WHOIS still under way here means the line passed the nickname check above, so
    // parameters[1] exists.
    AddWhoIsLines(code, parameters);
    return true;
}

void TServerReplyBlocks::CheckWhoIsTime() {
    if (const std::optional<qint64> left = WhoIsTimeLeftMs(); left && *left <= 0) {
        EndUnfinishedWhoIs();
    }
}

std::optional<qint64> TServerReplyBlocks::WhoIsTimeLeftMs() const {
    if (!InWhoIs()) {
        return std::nullopt;
    }
    return whoIsBegan_ + kWhoIsLimitMs - now_();
}

void TServerReplyBlocks::EndUnfinishedWhoIs() {
    if (!InWhoIs()) {
        return;
    }
    whoIsNickname_.clear();
    // The gathered lines move out, leaving whoIs_ empty for the next answer.
    unfinishedWhoIs_ = whoIs_.Take();
    unfinishedWhoIs_ << QStringLiteral("(the server never ended this answer)");
}

QStringList TServerReplyBlocks::TakeUnfinishedWhoIs() {
    return std::exchange(unfinishedWhoIs_, {});
}

void TServerReplyBlocks::AddWhoIsLines(int code, const QStringList& parameters) {
    const QString& nickname = parameters[1];
    // The text is set only when the reply holds more than the nickname.
    const QString text = parameters.size() > 2 ? parameters.last() : QString();
    switch (code) {
    case 311:
        if (parameters.size() < 6) {
            break;
        }
        // "<nickname> <user> <host> * :<real name>"
        whoIs_ << "Nickname: " + nickname << "Host: " + parameters[2] + "@" + parameters[3]
               << "Real Name: " + text;
        return;
    case 312:
        if (parameters.size() < 3) {
            break;
        }
        whoIs_ << "Server: " + parameters[2] +
                      (parameters.size() > 3 ? " (" + text + ")" : QString());
        return;
    case 313:
        whoIs_ << "Operator: " + text;
        return;
    case 317:
        if (parameters.size() < 4) {
            break;
        }
        // "<nickname> <idle seconds> [<signon time>] :seconds idle, signon time"
        whoIs_ << "Idle: " + parameters[2] + " seconds";
        // The sign-on time is optional; it is present when there are five parameters.
        if (parameters.size() >= 5) {
            whoIs_ << "Signed On: " + SignOnTime(parameters[3]);
        }
        return;
    case 319:
        whoIs_ << "Rooms: " + text;
        return;
    case 301:
        whoIs_ << "Away: " + text;
        return;
    case 330:
        if (parameters.size() < 4) {
            break;
        }
        whoIs_ << "Account: " + parameters[2];
        return;
    case 338:
        if (parameters.size() < 4) {
            break;
        }
        whoIs_ << "Actual Host: " + Middle(parameters);
        return;
    case 378: {
        QString from = text;
        const QString lead = QStringLiteral("is connecting from ");
        if (from.startsWith(lead, Qt::CaseInsensitive)) {
            // The lead is stripped case-insensitively, so only the address remains.
            from.remove(0, lead.size());
        }
        whoIs_ << "Connecting From: " + from;
        return;
    }
    case 671:
        whoIs_ << "Secure Connection: " + text;
        return;
    default:
        break;
    }
    // Unknown codes and replies too short for their label fall back to the parameters after our
    // nickname.
    whoIs_ << From(parameters, 1);
}

TServerReplyBlocks::TLines& TServerReplyBlocks::TLines::operator<<(const QString& line) {
    // Past the limit, lines are only counted.
    if (lines_.size() < kLinesLimit) {
        lines_ << line;
    } else {
        ++leftOut_;
    }
    return *this;
}

QStringList TServerReplyBlocks::TLines::Take() {
    QStringList lines = std::exchange(lines_, {});
    if (leftOut_ > 0) {
        // The note is added only when lines were left out.
        lines << QStringLiteral("(%1 more lines not shown)").arg(leftOut_);
    }
    leftOut_ = 0;
    return lines;
}

void TServerReplyBlocks::TLines::Clear() {
    lines_.clear();
    leftOut_ = 0;
}

QStringList TServerReplyBlocks::TakeWhoIs() {
    return whoIs_.Take();
}

QStringList TServerReplyBlocks::TakeWho() {
    return who_.Take();
}

QStringList TServerReplyBlocks::TakeMotd() {
    return motd_.Take();
}

void TServerReplyBlocks::Clear() {
    whoIsNickname_.clear();
    unfinishedWhoIs_.clear();
    whoIs_.Clear();
    who_.Clear();
    motd_.Clear();
}
