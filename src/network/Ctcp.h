#pragma once
// Client-to-client requests carried in a message between two 0x01 marks: reading them, the
// answers the program gives, and how often it gives them.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace ctcp {

struct Message {
    QString command; // in upper case
    QString parameters;
};

// A text that begins with 0x01: its command word and the rest, without the marks. Any other text
// gives nothing.
std::optional<Message> Parse(const QString& text);

// The parameters of the answer to VERSION, PING, TIME and CLIENTINFO; nothing for any other
// request, which is not answered. `version` names the program and its version.
std::optional<QString> AnswerTo(const Message& request, const QString& version,
                                const QDateTime& now);

} // namespace ctcp

// Keeps the answers to requests few, so that nobody can make the program flood the server on
// their behalf: at most one answer per sender in kPerSenderMs, and kMostAnswers in kWindowMs in
// all.
class TCtcpLimiter {
public:
    static constexpr qint64 kPerSenderMs = 2000;
    static constexpr qint64 kWindowMs = 60000;
    static constexpr std::size_t kMostAnswers = 10;

    // `clockMs` reads a clock that never goes back, in milliseconds.
    explicit TCtcpLimiter(std::function<qint64()> clockMs) : clockMs_(std::move(clockMs)) {}

    // True when `sender` may be answered now; the answer is then counted.
    bool Allow(const QString& sender);

private:
    std::function<qint64()> clockMs_;
    QHash<QString, qint64> lastAnswer_; // by sender, only those answered within kPerSenderMs
    std::deque<qint64> answers_;        // the times of the answers within kWindowMs
};
