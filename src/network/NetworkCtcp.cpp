// Requests and replies other clients frame in 0x01 marks inside a message or a notice.
#include "Network.h"

#include "Ctcp.h"

#include <QDateTime>

#ifndef NORVALE_VERSION
#error "NORVALE_VERSION must give the program's version"
#endif

namespace {

const QString kProgramVersion = QStringLiteral("Norvale IRC " NORVALE_VERSION);

} // namespace

bool TNetwork::TakeCtcpRequest(const QString& from, const QString& text) {
    const std::optional<ctcp::Message> request = ctcp::Parse(text);
    if (!request || request->command == QLatin1String("ACTION")) {
        return false;
    }
    if (request->command.isEmpty()) {
        return true; // framing around nothing: nothing to show or answer
    }
    const std::optional<QString> answer =
        ctcp::AnswerTo(*request, kProgramVersion, QDateTime::currentDateTime());
    if (!answer) {
        AddStatusMessage(from + " asked for " + request->command);
        return true;
    }
    if (!ctcpLimiter_.Allow(from)) {
        return true;
    }
    // Answers take their share of the pace the server allows, ahead of the user's own lines.
    QueueLine(TIdIRC::CTCPReplyLine(NameBytes(from), request->command.toStdString(),
                                    answer->toStdString()),
              QStringLiteral("CONNECTION ERROR (SendCTCPReply) "), {}, true);
    return true;
}

bool TNetwork::TakeCtcpReply(const QString& from, const QString& text) {
    const std::optional<ctcp::Message> reply = ctcp::Parse(text);
    if (!reply) {
        return false;
    }
    if (!reply->command.isEmpty()) {
        AddStatusMessage(from + " answered " + reply->command +
                         (reply->parameters.isEmpty() ? QString() : ": " + reply->parameters));
    }
    return true;
}
