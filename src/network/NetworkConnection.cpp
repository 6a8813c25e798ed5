// Connecting to a server, disconnecting, and following the connection's state.
#include "Network.h"

#include "IdIRC.h"
#include "LoginLines.h"
#include "Settings.h"
#include "TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace {

std::string Wire(const QString& text) {
    return text.toStdString();
}

} // namespace

using textcodec::FailureText;
using textcodec::TrimControls;

QString TNetwork::QuitMessage() const {
    const QString text = TrimControls(Settings().Text("QuitMessage"));
    return text.isEmpty() ? TSettings::InitialText(QStringLiteral("QuitMessage")) : text;
}

void TNetwork::SetConnectButton(bool connected, const QString& caption) {
    state_.connectShown = connected;
    state_.connectCaption = caption;
    StateChanged();
}

void TNetwork::ShowDisconnectedState() {
    state_.secure = {};
    state_.title = QStringLiteral("Norvale IRC - Not Connected");
    state_.roomsEnabled = false;
    SetConnectButton(false, QStringLiteral("  Connect  "));
}

void TNetwork::ShowConnectionText(const QString& text) {
    state_.connectionText = text;
    StateChanged();
}

QString TNetwork::HostText() const {
    return textcodec::DecodeWireText(IdIRC1->Host());
}

void TNetwork::CancelConnect() {
    StopReconnecting();
    if (connecting_) {
        IdIRC1->Disconnect();
    }
}

void TNetwork::GuardConnect(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        AddStatusNotice("CONNECTION ERROR - " + FailureText(e));
        AppendErrorLog("CONNECTION ERROR (GoConnect) " + FailureText(e));
        GoDisconnect();
    }
}

void TNetwork::Connect(const TConnectionRequest& request) {
    GuardConnect([this, request] {
        // Whatever an ended connection still had queued belongs to it, not to this one; the new
        // connection's reader is held back when it outruns the window.
        ConnectionTryStarting();
        EndConnection();
        events_.Rearm();
        request_ = request;
        const QString& host = request.host;
        const quint16 port = request.port;
        // A reconnect asks for the nickname the user chose last, perhaps after the dialog.
        const QString nickname = reconnecting_ && !nicknames_.Wanted().isEmpty()
                                     ? nicknames_.Wanted()
                                     : request.nickname;
        IdIRC1->SetUseTLS(request.tls);
        IdIRC1->SetPinnedFingerprint(Wire(request.pin));
        IdIRC1->SetClientCertificate(QFile::encodeName(request.certificate).toStdString());
        // An account logs in while registering: by the client certificate when there is one, by
        // its password otherwise.
        IdIRC1->SetSaslAccount(Wire(request.account));
        IdIRC1->SetSaslPassword(Wire(request.accountPassword));
        IdIRC1->SetSaslMechanism(request.certificate.isEmpty() ? TIdSaslMechanism::Plain
                                                               : TIdSaslMechanism::External);
        IdIRC1->SetAltNickname(Wire(request.alternative));
        IdIRC1->SetHost(Wire(host));
        IdIRC1->SetNickname(Wire(nickname));
        IdIRC1->SetPassword(Wire(request.password));
        IdIRC1->SetPort(port);
        IdIRC1->SetRealName(Wire(request.realName));
        IdIRC1->SetUsername(Wire(nickname));

        nicknames_.Begin(nickname, request.alternative);

        SetConnectButton(true, QStringLiteral("Disconnect"));
        statusLines_.Show(); // what the ended connection still had to say goes, with the rest
        if (!reconnecting_) {
            statusDocument_.clear(); // a reconnect keeps the lines that tell its tries
        }
        for (const QString& note : request.notes) {
            AddStatusNotice(note);
        }
        QCoreApplication::processEvents();
        secureNoted_ = false;

        const bool retry = reconnecting_;
        QString trustNow;
        try {
            registrationWatch_.Start(IdIRC1->ConnectTimeout() + RegistrationGraceMs);
            ConnectKeepingWindowAlive();
            ShowSecureState();
        } catch (const EIdConnectCancelled&) {
            // The user ended it (or the program is closing): no failure to report.
            AddStatusNotice(QStringLiteral("*** Disconnected."));
            GoDisconnect();
            ShowConnectionText(QStringLiteral("Disconnected"));
        } catch (const EIdCertificateRejected& e) {
            // No try of the back-off gets past a refused certificate: the tries stop until the
            // user has answered, or connects again himself.
            reconnect_.Forbid(TReconnectPlan::End::CertificateRefused);
            // A refused certificate is named in full in the log; the window says why in a line.
            ReportConnectFailure(host, port, FailureText(e),
                                 FailureText(e) + " (" + textcodec::DecodeWireText(e.Details()) +
                                     ")");
            trustNow = view_.AskToTrustCertificate(*this, e, host, port);
        } catch (const std::exception& e) {
            ReportConnectFailure(host, port, FailureText(e), FailureText(e));
        }
        // Trusted now: the same server again at once, which accepts that certificate; a try of
        // the back-off goes on as one, rejoining the rooms once welcomed.
        if (!trustNow.isEmpty()) {
            TConnectionRequest trusted = request_;
            trusted.pin = trustNow;
            reconnecting_ = retry;
            Connect(trusted);
        }
    });
}

void TNetwork::ReportConnectFailure(const QString& host, quint16 port, const QString& message,
                                    const QString& details) {
    if (SettingOn(QStringLiteral("SndFailedChk")))
        DoSound(3);
    AppendErrorLog("CONNECT FAILED: Host: " + host + " Port: " + QString::number(port) +
                   " Details: " + details);
    AddStatusNotice("*** CONNECT FAILED: Connection to " + host + " Failed...\n" + message);
    GoDisconnect();
    // The last state the engine reported was the attempt; the bar shows how it ended.
    ShowConnectionText(QStringLiteral("Disconnected"));
}

void TNetwork::ShowSecureState() {
    state_.secure = IdIRC1->TlsInfo();
    StateChanged();
}

void TNetwork::ConnectKeepingWindowAlive() {
    // The engine's connect blocks for up to its time-out; it runs on a thread of its own while
    // this loop keeps the window painting and takes the engine's status events as they come.
    std::exception_ptr failure;
    QEventLoop loop;
    std::atomic<bool> finished = false;
    connecting_ = true;
    std::thread worker([this, &failure, &loop, &finished] {
        try {
            IdIRC1->Connect();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    if (!finished) {
        // The loop was ended from outside (the program is quitting): the connect goes too.
        IdIRC1->Disconnect();
    }
    worker.join();
    connecting_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

void TNetwork::GoDisconnect() {
    const QScopedValueRollback ours(programQuit_, true);
    DisconnectWithReason(QuitMessage());
}

void TNetwork::DisconnectWithReason(const QString& reason) {
    if (!programQuit_) {
        StopReconnecting(); // the user's own QUIT
    }
    if (IdIRC1->Connected()) {
        try {
            IdIRC1->SendQuit(Wire(reason));
        } catch (const std::exception& e) {
            quitWritten_ = false; // a connection that takes no QUIT is lost, not ended
            AppendErrorLog("DISCONNECT EXCEPTION (GoDisconnect) " + FailureText(e));
            if (SettingOn(QStringLiteral("SndFailedChk")))
                DoSound(3);
        }
    }
    EndConnection();
    ConnectionEnded();
    ShowDisconnectedState();
    ConnectionTryEnded();
}

void TNetwork::ConnectionEnded() {
    registrationWatch_.Stop();
    ListUnsentLines();
    nicknames_.End();
    joinedRooms_.Clear();
    // Nothing the ended connection began carries over to the next one.
    requestedJoins_.Clear();
    roomNames_.Clear();
    replyBlocks_.Clear();
    whoIsTimer_.stop();
    // The tabs are told of the end under the rules of the server that ended. A try of the
    // reconnect that was never welcomed took the rooms nowhere: they were told already that the
    // server is gone.
    const auto forget = qScopeGuard([this] { ForgetServerFeatures(); });
    if (!std::exchange(connectionOpened_, false) || reconnecting_) {
        return;
    }
    // The tabs stay open after the end: each says once that nothing more comes or goes.
    QStringList names;
    for (const TConversationTab& tab : conversations_.Tabs()) {
        if (tab.id != conversations_.StatusTab().id) {
            names << tab.caption;
        }
    }
    for (const QString& name : names) {
        const ConversationKind kind = conversations_.KindOf(name);
        WriteConversationLine(kind, LineKind::Notice,
                              kind == ConversationKind::Room ? "AddRoomNotice" : "AddPrivateNotice",
                              name, QStringLiteral("SYSTEM"),
                              QStringLiteral("*** Disconnected from the server."), false);
    }
}

void TNetwork::EndConnection() {
    // The engine's reader is finished once this returns (a QUIT that failed to write left the
    // connection open), so nothing more of the connection is queued after the drop.
    if (!connecting_) {
        IdIRC1->Disconnect();
        DropQueuedEvents();
        wireNames_.Clear(); // the next server may mean other rooms and people by the same bytes
        // A close that the reader saw first is still told, once, as the engine tells its own.
        if (closeQueued_.exchange(false)) {
            IdIRC1Status(nullptr, hsDisconnected, QStringLiteral("Disconnected."));
        }
    }
}

void TNetwork::IdIRC1Status(TIdContext*, TIdStatus AStatus, const QString& AStatusText) {
    ShowConnectionText(AStatusText);
    AddStatusNotice("*** " + AStatusText);
    if (AStatus != hsDisconnected)
        return;
    if (SettingOn(QStringLiteral("SndDisconnectChk")))
        DoSound(1);
    ShowDisconnectedState();
    GoDisconnect();
}

void TNetwork::IdIRC1Connected(TIdContext*) {
    connectionOpened_ = true;
    state_.title = "Norvale IRC - " + HostText();
    ShowSecureState();
    if (SettingOn(QStringLiteral("SndConnectChk")))
        DoSound(2);
}

void TNetwork::IdIRC1Disconnected(TIdContext*) {
    if (SettingOn(QStringLiteral("SndDisconnectChk")))
        DoSound(1);
    GoDisconnect();
}

void TNetwork::IdIRC1ServerWelcome(TIdContext*, const QStringList&) {
    if (nicknames_.Registered()) {
        return; // the welcome was 001; a 004 starts nothing a second time
    }
    // No 001 came first: the server took the nickname we registered with.
    nicknames_.Welcome(textcodec::DecodeWireText(IdIRC1->Username()));
    Welcomed();
}

void TNetwork::Welcomed() {
    registrationWatch_.Stop();
    StartSendQueue();
    CurrentNickname = nicknames_.Current();
    state_.roomsEnabled = true;
    StateChanged();
    if (ConnectionWelcomed()) {
        return; // a reconnect: the rooms with tabs are joined again instead
    }
    const QString channel = TrimControls(request_.channel);
    if (channel.isEmpty()) {
        AddStatusNotice(QStringLiteral(
            "*** Click the 'Rooms' button for a list of available Rooms/Channels. "));
        return;
    }
    AddStatusMessage("*** Auto Joining Room/Channel: " + channel);
    try {
        requestedJoins_.Ask(channel);
        IdIRC1->JoinChannel(Wire(channel));
    } catch (const std::exception& e) {
        AddStatusNotice("CONNECTION ERROR - " + FailureText(e));
        AppendErrorLog("CONNECTION ERROR (Auto Join) " + FailureText(e));
        GoDisconnect();
    }
}

void TNetwork::IdIRC1Sasl(TIdContext*, TIdSaslOutcome AOutcome, const QString& AAccount,
                          const QString& AText) {
    if (const auto line = LoginStatusLine(AOutcome, AAccount, AText)) {
        if (AOutcome == TIdSaslOutcome::LoggedIn) {
            AddStatusMessage(*line);
        } else {
            AddStatusNotice(*line);
        }
    }
}

void TNetwork::RawFirstWelcome(const QString& line) {
    RawWelcomeLine(line);
    if (nicknames_.Registered()) {
        return; // a second 001 names no nickname of ours and starts nothing again
    }
    // The reply's first parameter is the nickname the server registered us with: perhaps one
    // of the tries, not the one the user chose.
    nicknames_.Welcome(line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty));
    NoteOwnPrefix(line);
    Welcomed();
}

void TNetwork::NicknameRefused(const QString& line, const QString& serverText) {
    if (nicknames_.Registered()) {
        // A change the server refused: the connection and the nickname stay as they are.
        AddStatusNotice("*** " + serverText);
        return;
    }
    const std::optional<QString> next = nicknames_.NextAfterRefusal();
    if (!next) {
        AddStatusNotice("*** ERROR " + line);
        EndLostConnection(); // a reconnect tries again: the nickname may be free by then
        return;
    }
    AddStatusNotice("*** " + serverText);
    AddStatusNotice("*** Trying Nickname: " + *next);
    SendLineOrDisconnect("NICK " + *next, "CONNECTION ERROR (Nickname Try [" + *next + "]) ");
}

void TNetwork::RegistrationTimerFired() {
    if (!registrationWatch_.TimerFired()) {
        return;
    }
    const qint64 limitMs = IdIRC1->ConnectTimeout() + RegistrationGraceMs;
    AddStatusNotice(QStringLiteral("*** The server did not welcome us in time. Disconnecting."));
    AppendErrorLog("REGISTRATION TIMED OUT: Host: " + HostText() +
                   " Port: " + QString::number(IdIRC1->Port()) + " Details: No welcome within " +
                   QString::number(limitMs) + " ms");
    if (SettingOn(QStringLiteral("SndFailedChk"))) {
        DoSound(3);
    }
    if (connecting_) {
        IdIRC1->Disconnect(); // the connect under way is cancelled and ends it
        return;
    }
    EndLostConnection();
}
