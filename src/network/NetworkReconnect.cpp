// Staying connected: a connection that ended without the user asking is tried again, with the
// connect dialog's fields as they were; a connection that has gone quiet is found out by the
// keep-alive; after a reconnect the user's rooms are joined again and his away state is set.
#include "Network.h"

#include "IdIRC.h"
#include "TextCodec.h"

#include <QScopedValueRollback>
#include <exception>

namespace {

const QString kReconnectSwitch = QStringLiteral("ReconnectChk");
const QString kSystem = QStringLiteral("SYSTEM");
constexpr qint64 kTickMs = 1000; // the countdown and the lag are shown anew once a second

// The command word of a raw line (the prefix is already gone), in capitals.
QString CommandWord(const QString& line) {
    return line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
}

// What follows the command word.
QString Parameters(const QString& line) {
    return line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
}

// The last parameter: after " :", or else the last word.
QString LastParameter(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1String(" :"));
    return colon >= 0 ? line.mid(colon + 2)
                      : line.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
}

// 60000 -> "60", 2000 -> "2", 500 -> "0.5".
QString Seconds(qint64 ms) {
    return QString::number(static_cast<double>(ms) / 1000.0);
}

} // namespace

void TNetwork::BindStayConnected() {
    connectionClock_.start();
    reconnectTimer_.setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &TNetwork::ReconnectTimerFired);
    keepAliveTimer_.setSingleShot(true);
    connect(&keepAliveTimer_, &QTimer::timeout, this, &TNetwork::KeepAliveTimerFired);
    connect(&connectionTicker_, &QTimer::timeout, this, &TNetwork::ShowConnectionTicker);
}

qint64 TNetwork::ConnectionNow() const {
    return connectionClock_.elapsed() * connectionSpeed_;
}

void TNetwork::StartConnectionTimer(QTimer& timer, qint64 delayMs) {
    // A timer that fires a little early is set again by the plan for the rest.
    timer.start(std::chrono::milliseconds(std::max<qint64>(1, delayMs / connectionSpeed_)));
}

void TNetwork::StartConnectionTicker() {
    connectionTicker_.start(
        std::chrono::milliseconds(std::max<qint64>(1, kTickMs / connectionSpeed_)));
}

void TNetwork::SpeedUpConnectionTimers(int factor) {
    connectionSpeed_ = std::max(1, factor);
}

void TNetwork::SetKeepAliveLimits(qint64 pingEveryMs, qint64 answerWithinMs) {
    keepAlive_.SetLimits(pingEveryMs, answerWithinMs);
}

void TNetwork::ConnectionTryStarting() {
    if (!reconnecting_) {
        // The user connects: a wait under way ends, and what the last connections knew of the
        // rooms and the away state is of no use to this one.
        StopReconnecting();
        roomsToRejoin_.Clear();
        awayMessage_.clear();
    }
    quitWritten_ = false;
    tryUnderWay_ = true;
}

void TNetwork::ConnectionTryEnded() {
    keepAlive_.Stop();
    ShowLag();
    if (!std::exchange(tryUnderWay_, false)) {
        if (reconnect_.Waiting()) {
            ShowReconnectWait(); // the end was taken already; the wait it began goes on
        }
        return;
    }
    reconnecting_ = false;
    reconnect_.SetEnabled(SettingOn(kReconnectSwitch));
    const std::optional<qint64> wait =
        reconnect_.Ended(std::exchange(quitWritten_, false) ? TReconnectPlan::End::ByUser
                                                            : TReconnectPlan::End::Lost);
    if (!wait) {
        connectionTicker_.stop();
        return;
    }
    AddStatusNotice("*** Reconnecting in " + Seconds(*wait) + " s (try " +
                    QString::number(reconnect_.Tries()) + ")...");
    ShowReconnectWait();
}

void TNetwork::ShowReconnectWait() {
    SetConnectButton(true, QStringLiteral("Disconnect")); // a click stops the waiting
    StartConnectionTicker();
    ShowConnectionTicker();
}

void TNetwork::StopReconnecting() {
    reconnecting_ = false;
    if (!reconnect_.Waiting()) {
        reconnect_.Stop();
        return;
    }
    reconnect_.Stop();
    connectionTicker_.stop();
    ShowDisconnectedState();
    ShowConnectionText(QStringLiteral("Disconnected"));
}

void TNetwork::ReconnectTimerFired() {
    if (connecting_ || view_.TrustQuestionOpen()) {
        // A connect of the user's is under way, or a question about a certificate waits for him.
        StartConnectionTimer(reconnectTimer_, kTickMs);
        return;
    }
    if (!reconnect_.TimerFired()) {
        return;
    }
    if (!SettingOn(kReconnectSwitch) || IdIRC1->Connected()) {
        // Turned off while waiting, or connected meanwhile: nothing more to try.
        reconnect_.Stop();
        connectionTicker_.stop();
        if (!IdIRC1->Connected()) {
            ShowDisconnectedState();
            ShowConnectionText(QStringLiteral("Disconnected"));
        }
        return;
    }
    reconnecting_ = true;
    AddStatusNotice("*** Reconnecting to " + textcodec::TrimControls(request_.host) + " (try " +
                    QString::number(reconnect_.Tries()) + ")...");
    // The same road as the connect dialog's OK, with what it gave.
    request_.pin = view_.PinnedCertificate(request_.host, request_.port);
    Connect(request_);
}

bool TNetwork::ConnectionWelcomed() {
    tryUnderWay_ = true; // its end, whenever it comes, is taken once
    reconnect_.Welcomed();
    keepAlive_.Start();
    StartConnectionTicker();
    ShowLag();
    if (!std::exchange(reconnecting_, false)) {
        return false;
    }
    RejoinRooms();
    if (away_ && !awayMessage_.isEmpty()) {
        SendLineOrDisconnect("AWAY :" + awayMessage_,
                             "CONNECTION ERROR (Set Away [" + awayMessage_ + "]) ");
    }
    return true;
}

void TNetwork::RejoinRooms() {
    QStringList rooms;
    for (const TConversationTab& tab : conversations_.Tabs()) {
        if (tab.id != conversations_.StatusTab().id &&
            conversations_.KindOf(tab.caption) == ConversationKind::Room) {
            rooms << tab.caption;
        }
    }
    QStringList notRejoined;
    const std::vector<TRejoinRoom> rejoin =
        roomsToRejoin_.Rejoin(rooms, std::size_t(features_.RoomNameLimit()), notRejoined);
    // Lines the user caused, in effect: they take their turn with the rest.
    for (std::string& line : RejoinLines(rejoin)) {
        QueueLine(std::move(line), QStringLiteral("CONNECTION ERROR (Rejoin Rooms) "), {});
    }
    for (const QString& room : notRejoined) {
        AddRoomNotice(room, kSystem,
                      QStringLiteral("*** Not joined again: the server gave this room a name "
                                     "that cannot be sent back to it."));
    }
}

void TNetwork::NoteOwnJoin(const QString& room) {
    roomsToRejoin_.NoteJoined(room, NameBytes(room));
    if (roomsToRejoin_.TakeRejoined(room)) {
        AddRoomNotice(room, kSystem, QStringLiteral("*** Reconnected."));
    }
}

bool TNetwork::TakeConnectionLine(bool in, const QString& line) {
    const QString word = CommandWord(line);
    if (!in) {
        if (word == QLatin1String("QUIT") && !endIsLoss_) {
            quitWritten_ = true; // ours: this end is meant
        } else if (word == QLatin1String("AWAY")) {
            QString message = Parameters(line);
            awayMessage_ = message.startsWith(QLatin1Char(':')) ? message.mid(1) : message;
        } else if (word == QLatin1String("JOIN")) {
            roomsToRejoin_.NoteJoinSent(Parameters(line));
        } else if (word == QLatin1String("NICK") && nicknames_.Registered()) {
            nicknames_.Asked(LastParameter(line)); // typed, from the menu or as a raw line
        }
        return false;
    }
    if (word == QLatin1String("PONG")) {
        if (!keepAlive_.PongArrived(LastParameter(line))) {
            return false;
        }
        ShowLag();
        return true;
    }
    if (word == QLatin1String("465")) {
        reconnect_.Forbid(TReconnectPlan::End::Banned);
    } else if (word == QLatin1String("464")) {
        reconnect_.Forbid(TReconnectPlan::End::WrongPassword);
    } else if (word == QLatin1String("KILL") &&
               features_.SameName(Parameters(line).section(QLatin1Char(' '), 0, 0),
                                  CurrentNickname)) {
        reconnect_.Forbid(TReconnectPlan::End::Killed);
    }
    return false;
}

void TNetwork::EndLostConnection() {
    const QScopedValueRollback loss(endIsLoss_, true);
    GoDisconnect();
}

void TNetwork::KeepAliveTimerFired() {
    switch (keepAlive_.TimerFired()) {
    case TKeepAlive::Step::Wait:
        return;
    case TKeepAlive::Step::SendPing:
        // Written at once, ahead of anything the user has waiting.
        try {
            IdIRC1->SendLine("PING :" + keepAlive_.Token().toStdString());
        } catch (const std::exception& e) {
            AddStatusNotice("*** CONNECTION ERROR - " + textcodec::FailureText(e));
            AppendErrorLog("CONNECTION ERROR (Keep-Alive PING) " + textcodec::FailureText(e));
            GoDisconnect();
        }
        return;
    case TKeepAlive::Step::Dead: {
        const QString limit = Seconds(keepAlive_.AnswerWithinMs());
        AddStatusNotice("*** No answer from the server for " + limit +
                        " s: the connection is lost.");
        AppendErrorLog("CONNECTION LOST: Host: " + HostText() + " Port: " +
                       QString::number(IdIRC1->Port()) + " Details: No answer for " + limit + " s");
        EndLostConnection();
        return;
    }
    }
}

void TNetwork::ShowConnectionTicker() {
    if (reconnect_.Waiting()) {
        const qint64 left = (reconnect_.RemainingMs() + 999) / 1000;
        ShowConnectionText("Reconnecting in " + QString::number(left) + " s");
    } else if (!keepAlive_.Running()) {
        connectionTicker_.stop();
    }
    ShowLag();
}

void TNetwork::ShowLag() {
    const std::optional<qint64> lag =
        keepAlive_.Running() ? keepAlive_.LagMs() : std::optional<qint64>();
    if (lag != state_.lagMs) {
        state_.lagMs = lag;
        StateChanged();
    }
}
