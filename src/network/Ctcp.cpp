/*
 * Parse splits a marked text into an upper-case command and the rest, AnswerTo turns a parsed
 * request into its answer's parameters, and TCtcpLimiter::Allow decides whether that answer may go
 * out. Allow prunes both its tables on each call before deciding.
 */
#include "Ctcp.h"

#include <QLocale>

namespace {

constexpr QChar kMark(0x01);

} // namespace

namespace ctcp {

std::optional<Message> Parse(const QString& text) {
    if (!text.startsWith(kMark)) {
        return std::nullopt;
    }
    QString body = text.mid(1);
    // A missing closing mark is tolerated: the body then runs to the text's end.
    const qsizetype end = body.indexOf(kMark);
    if (end >= 0) {
        body.truncate(end); // anything after the closing mark is no part of the request
    }
    // Only the first blank splits, so "time a b" gives TIME with parameters "a b".
    const qsizetype blank = body.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        return Message{body.toUpper(), {}};
    }
    return Message{body.left(blank).toUpper(), body.mid(blank + 1)};
}

std::optional<QString> AnswerTo(const Message& request, const QString& version,
                                const QDateTime& now) {
    if (request.command == QLatin1String("VERSION")) {
        return version;
    }
    if (request.command == QLatin1String("PING")) {
        return request.parameters;
    }
    if (request.command == QLatin1String("TIME")) {
        // The form of the C library's ctime, which every client reads.
        return QLocale::c().toString(now, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    }
    if (request.command == QLatin1String("CLIENTINFO")) {
        return QStringLiteral("ACTION CLIENTINFO PING TIME VERSION");
    }
    return std::nullopt;
}

} // namespace ctcp

bool TCtcpLimiter::Allow(const QString& sender) {
    const qint64 now = clockMs_();
    while (!answers_.empty() && now - answers_.front() >= kWindowMs) {
        answers_.pop_front();
    }
    lastAnswer_.removeIf([now](QHash<QString, qint64>::iterator entry) {
        return now - entry.value() >= kPerSenderMs;
    });
    const QString key = sender.toCaseFolded();
    // A refusal records nothing, so it neither restarts the sender's wait nor uses up the window.
    if (lastAnswer_.contains(key) || answers_.size() >= kMostAnswers) {
        return false;
    }
    lastAnswer_.insert(key, now);
    answers_.push_back(now);
    return true;
}
