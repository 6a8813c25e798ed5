// The lines the user causes, at the pace servers allow (see TSendQueue): their writing, the count
// of those waiting, and the list of those never sent when the connection ends.
#include "Network.h"

#include "IdIRC.h"
#include "MessageSplit.h"
#include "RawLineMask.h"
#include "Settings.h"
#include "TextCodec.h"

#include <exception>

void TNetwork::BindSendQueue() {
    sendQueueTimer_.setSingleShot(true);
    connect(&sendQueueTimer_, &QTimer::timeout, this, [this] { sendQueue_.TimerFired(); });
    sendQueue_.SetWaitingListener([this](std::size_t count) { ShowLinesWaiting(count); });
}

void TNetwork::QueueLine(std::string line, const QString& failureTag, std::function<void()> sent,
                         bool ahead) {
    if (messagesplit::CutToLineLimit(line)) {
        // A server ends the connection of a client that sends a longer line.
        const std::string command = line.substr(0, line.find(' '));
        AddStatusNotice("*** Too long for one line: the " +
                        textcodec::DecodeWireText(command).toUpper() + " line was cut to " +
                        QString::number(messagesplit::kLineLimit) + " bytes.");
    }
    sendQueue_.Add({std::move(line), failureTag, std::move(sent)}, ahead);
}

bool TNetwork::WriteQueuedLine(const TSendQueue::Entry& entry) {
    try {
        IdIRC1->SendLine(entry.line);
        return true;
    } catch (const std::exception& e) {
        const QString description = textcodec::FailureText(e);
        AddStatusNotice("*** CONNECTION ERROR - " + description);
        AppendErrorLog(entry.failureTag + description);
        AddStatusNotice("*** Not sent: " + MaskedForLog(textcodec::DecodeWireText(entry.line)));
        GoDisconnect();
        return false;
    }
}

void TNetwork::StartSendQueue() {
    if (sendQueue_.Started()) {
        return;
    }
    sendQueue_.Start(Settings().Number(QStringLiteral("SendBurstLines")),
                     Settings().Number(QStringLiteral("SendIntervalMs")));
}

void TNetwork::NoteOwnPrefix(const QString& welcomeLine) {
    // The welcome ends with the prefix the server relays our lines with: nick!user@host.
    const QString last = welcomeLine.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
    const qsizetype bang = last.indexOf(QLatin1Char('!'));
    ownUserHostBytes_ = bang > 0 && last.indexOf(QLatin1Char('@'), bang) > bang
                            ? last.mid(bang + 1).toUtf8().size()
                            : 0;
}

std::size_t TNetwork::OwnPrefixBytes() const {
    const std::size_t userHost =
        ownUserHostBytes_ > 0 ? std::size_t(ownUserHostBytes_) : messagesplit::kLongestUserHost;
    return NameBytes(CurrentNickname).size() + 1 + userHost;
}

void TNetwork::ListUnsentLines() {
    ownUserHostBytes_ = 0;
    for (const TSendQueue::Entry& entry : sendQueue_.Clear()) {
        AddStatusNotice("*** Not sent: " + MaskedForLog(textcodec::DecodeWireText(entry.line)));
    }
}

void TNetwork::ShowLinesWaiting(std::size_t count) {
    state_.linesWaiting = count;
    StateChanged();
}
