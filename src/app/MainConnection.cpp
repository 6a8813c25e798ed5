// Connecting to a server, disconnecting, and following the connection's state.
#include "MainUnit.h"

#include "CertificateTrust.h"
#include "Dialogs.h"
#include "Icons.h"
#include "IdIRC.h"
#include "LoginLines.h"
#include "LoginUnit.h"
#include "OptionsUnit.h"
#include "StatusFrameUnit.h"
#include "TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QToolButton>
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

QString TMainForm::QuitReason() {
    return TSettings::InitialText(QStringLiteral("QuitMessage"));
}

QString TMainForm::QuitMessage() const {
    const QString text = optionsForm_ == nullptr
                             ? QString()
                             : TrimControls(optionsForm_->Settings().Text("QuitMessage"));
    return text.isEmpty() ? QuitReason() : text;
}

void TMainForm::SetConnectButton(bool connected, const QString& caption) {
    connectionShown_ = connected;
    // The menu item says what it does, as the button does.
    Connect1->setText(connected ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect"));
    GoConnectBtn->setIcon(
        icons::Make(connected ? icons::Picture::Disconnect : icons::Picture::Connect));
    GoConnectBtn->setProperty("imageIndex", connected ? 1 : 0);
    GoConnectBtn->setText(caption);
}

void TMainForm::ShowDisconnectedState() {
    SetConnectButton(false, QStringLiteral("  Connect  "));
    SecurePanel->hide();
    setWindowTitle(QStringLiteral("Norvale IRC - Not Connected"));
    GoRoomsBtn->setEnabled(false);
}

bool TMainForm::SettingOn(const QString& key) const {
    return optionsForm_ != nullptr && optionsForm_->Settings().Switch(key);
}

void TMainForm::GoConnectBtnClick() {
    // The button reads "Disconnect" while a connect is under way: a click cancels it.
    if (connecting_) {
        StopReconnecting();
        IdIRC1->Disconnect();
        return;
    }
    GuardConnect([this] { GoConnect(); });
}

void TMainForm::GuardConnect(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        AddStatusNotice("CONNECTION ERROR - " + FailureText(e));
        AppendErrorLog("CONNECTION ERROR (GoConnect) " + FailureText(e));
        GoDisconnect();
    }
}

void TMainForm::GoConnect() {
    // The button acts on the state it shows: a connection the server has ended whose end the
    // window has not shown yet is still disconnected by the button, not connected again.
    if (IdIRC1->Connected() || connectionShown_) {
        StopReconnecting(); // also a wait for the next try
        try {
            GoDisconnect();
        } catch (const std::exception& e) {
            AppendErrorLog("Disconnect Exception (GoConnect) " + FailureText(e));
        }
        SetConnectButton(false, QStringLiteral("Connect"));
        return;
    }

    Login().Username->setText(optionsForm_->Settings().OfferedNickname());
    if (dialogs_.ExecModal(Login()) != QDialog::Accepted)
        return;
    ConnectWithDialogFields();
}

void TMainForm::ConnectToLink(const QString& host, quint16 port, const QString& channel, bool tls) {
    if (connecting_ || IdIRC1->Connected())
        return;
    Login().ServerHost->setText(host);
    Login().SetPort(QString::number(port), tls);
    Login().TlsChk->setChecked(tls); // the link says which, whatever the port
    Login().Channel->setText(channel);
    Login().ShowServerLogin();
    const QString nickname =
        TrimControls(optionsForm_->Settings().Text(QStringLiteral("DefaultNickname")));
    if (nickname.isEmpty()) {
        GoConnectBtnClick(); // the dialog opens filled in and asks for the nickname
        return;
    }
    Login().Username->setText(nickname);
    GuardConnect([this] { ConnectWithDialogFields(); });
}

void TMainForm::ConnectWithDialogFields(const QString& trusted) {
    // Whatever an ended connection still had queued belongs to it, not to this one; the new
    // connection's reader is held back when it outruns the window.
    ConnectionTryStarting();
    EndConnection();
    events_.Rearm();
    const TSettings& settings = optionsForm_->Settings();
    const QString host = TrimControls(Login().ServerHost->text());
    // A reconnect asks for the nickname the user chose last, perhaps after the dialog.
    const QString nickname = reconnecting_ && !nicknames_.Wanted().isEmpty()
                                 ? nicknames_.Wanted()
                                 : TrimControls(Login().Username->text());
    bool isNumber = false;
    const uint portNumber = TrimControls(Login().ServerPort->text()).toUInt(&isNumber);
    const QString alternative = TrimControls(settings.Text(QStringLiteral("AltNickname")));
    // The dialog lets no port above 65535 through; a text that is no number means the default.
    const auto port =
        static_cast<std::uint16_t>(isNumber && portNumber <= 65535 ? portNumber : kDefaultIrcPort);
    optionsForm_->Settings().RememberConnection(host, port, nickname);
    // What the user typed is kept for this server; a certificate trusted before stays pinned.
    ServerLogin login = serverLogins_.Find(host, port);
    if (!trusted.isEmpty())
        login.pin = trusted;
    login.account = Login().SaslAccount();
    login.password = Login().SaslPassword();
    login.certificate = Login().ClientCertificate();
    QString storeError;
    if (!serverLogins_.Store(host, port, login, &storeError))
        AppendErrorLog("SAVE ERROR - Error Saving " + serverLogins_.Path() + " " + storeError);
    IdIRC1->SetUseTLS(Login().UseTls());
    IdIRC1->SetPinnedFingerprint(Wire(login.pin));
    IdIRC1->SetClientCertificate(QFile::encodeName(login.certificate).toStdString());
    // An account logs in while registering: by the client certificate when there is one, by its
    // password otherwise.
    IdIRC1->SetSaslAccount(Wire(login.account));
    IdIRC1->SetSaslPassword(Wire(login.password));
    IdIRC1->SetSaslMechanism(login.certificate.isEmpty() ? TIdSaslMechanism::Plain
                                                         : TIdSaslMechanism::External);
    IdIRC1->SetAltNickname(Wire(alternative));
    IdIRC1->SetHost(Wire(host));
    IdIRC1->SetNickname(Wire(nickname));
    IdIRC1->SetPassword(Wire(TrimControls(Login().Password->text())));
    IdIRC1->SetPort(port);
    IdIRC1->SetRealName(Wire(TrimControls(settings.Text(QStringLiteral("RealName")))));
    IdIRC1->SetUsername(Wire(nickname));

    nicknames_.Begin(nickname, alternative);

    SetConnectButton(true, QStringLiteral("Disconnect"));
    statusLines_.Show(); // what the ended connection still had to say goes, with the rest
    if (!reconnecting_) {
        StatusFrame1->OutputArea->clear(); // a reconnect keeps the lines that tell its tries
    }
    StatusFrame1->OutputArea->setFont(settings.Font(QStringLiteral("StatusFont")));
    QCoreApplication::processEvents();
    secureNoted_ = false;

    QString trustNow;
    try {
        registrationWatch_.Start(IdIRC1->ConnectTimeout() + RegistrationGraceMs);
        ConnectKeepingWindowAlive();
        ShowSecureState();
    } catch (const EIdConnectCancelled&) {
        // The user ended it (or the program is closing): no failure to report.
        AddStatusNotice(QStringLiteral("*** Disconnected."));
        GoDisconnect();
        StatusPanels[1]->setText(QStringLiteral("Disconnected"));
    } catch (const EIdCertificateRejected& e) {
        // A refused certificate is named in full in the log; the window says why in a line.
        ReportConnectFailure(host, port, FailureText(e),
                             FailureText(e) + " (" + textcodec::DecodeWireText(e.Details()) + ")");
        trustNow = AskToTrustCertificate(e, host, port);
    } catch (const std::exception& e) {
        ReportConnectFailure(host, port, FailureText(e), FailureText(e));
    }
    // Trusted now: the same server again at once, which accepts that certificate.
    if (!trustNow.isEmpty())
        ConnectWithDialogFields(trustNow);
}

void TMainForm::ReportConnectFailure(const QString& host, quint16 port, const QString& message,
                                     const QString& details) {
    if (SettingOn(QStringLiteral("SndFailedChk")))
        DoSound(3);
    AppendErrorLog("CONNECT FAILED: Host: " + host + " Port: " + QString::number(port) +
                   " Details: " + details);
    AddStatusNotice("*** CONNECT FAILED: Connection to " + host + " Failed...\n" + message);
    GoDisconnect();
    // The last state the engine reported was the attempt; the bar shows how it ended.
    StatusPanels[1]->setText(QStringLiteral("Disconnected"));
}

QString TMainForm::AskToTrustCertificate(const EIdCertificateRejected& refusal, const QString& host,
                                         quint16 port) {
    const QString fingerprint = QString::fromStdString(refusal.Fingerprint());
    if (fingerprint.isEmpty())
        return {}; // nothing to pin
    const TCertificateQuestion question =
        CertificateQuestion(refusal.Why(), FailureText(refusal), host, port, fingerprint);
    const bool yes = question.warning
                         ? dialogs_.AskYesNoWarning(this, question.caption, question.text)
                         : dialogs_.AskYesNo(this, question.caption, question.text);
    return yes ? fingerprint : QString();
}

void TMainForm::ShowSecureState() {
    const TIdTlsInfo info = IdIRC1->TlsInfo();
    if (!info.Secure) {
        SecurePanel->hide();
        return;
    }
    const QString protocol = QString::fromStdString(info.Protocol);
    SecureProtocol->setText(protocol);
    SecurePanel->setToolTip("Secure connection: " + protocol + ", " +
                            QString::fromStdString(info.Cipher));
    SecurePanel->show();
}

void TMainForm::ConnectKeepingWindowAlive() {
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

void TMainForm::GoDisconnect() {
    const QScopedValueRollback ours(programQuit_, true);
    DisconnectWithReason(QuitMessage());
}

void TMainForm::DisconnectWithReason(const QString& reason) {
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

void TMainForm::ConnectionEnded() {
    registrationWatch_.Stop();
    ListUnsentLines();
    nicknames_.End();
    joinedRooms_.Clear();
    // Nothing the ended connection began carries over to the next one.
    requestedJoins_.Clear();
    roomNames_.Clear();
    replyBlocks_.Clear();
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

void TMainForm::EndConnection() {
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

void TMainForm::IdIRC1Status(TIdContext*, TIdStatus AStatus, const QString& AStatusText) {
    StatusPanels[1]->setText(AStatusText);
    AddStatusNotice("*** " + AStatusText);
    if (AStatus != hsDisconnected)
        return;
    if (SettingOn(QStringLiteral("SndDisconnectChk")))
        DoSound(1);
    ShowDisconnectedState();
    GoDisconnect();
}

void TMainForm::IdIRC1Connected(TIdContext*) {
    connectionOpened_ = true;
    setWindowTitle("Norvale IRC - " + textcodec::DecodeWireText(IdIRC1->Host()));
    ShowSecureState();
    if (SettingOn(QStringLiteral("SndConnectChk")))
        DoSound(2);
}

void TMainForm::IdIRC1Disconnected(TIdContext*) {
    if (SettingOn(QStringLiteral("SndDisconnectChk")))
        DoSound(1);
    GoDisconnect();
}

void TMainForm::IdIRC1ServerWelcome(TIdContext*, const QStringList&) {
    if (!nicknames_.Registered()) {
        // No 001 came first: the server took the nickname we registered with.
        nicknames_.Welcome(textcodec::DecodeWireText(IdIRC1->Username()));
        registrationWatch_.Stop();
        StartSendQueue();
    }
    CurrentNickname = nicknames_.Current();
    GoRoomsBtn->setEnabled(true);
    if (ConnectionWelcomed()) {
        return; // a reconnect: the rooms with tabs are joined again instead
    }
    const QString channel = TrimControls(Login().Channel->text());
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

void TMainForm::IdIRC1Sasl(TIdContext*, TIdSaslOutcome AOutcome, const QString& AAccount,
                           const QString& AText) {
    if (const auto line = LoginStatusLine(AOutcome, AAccount, AText)) {
        if (AOutcome == TIdSaslOutcome::LoggedIn) {
            AddStatusMessage(*line);
        } else {
            AddStatusNotice(*line);
        }
    }
}

void TMainForm::RawFirstWelcome(const QString& line) {
    // The reply's first parameter is the nickname the server registered us with: perhaps one
    // of the tries, not the one the user chose.
    nicknames_.Welcome(line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty));
    registrationWatch_.Stop();
    NoteOwnPrefix(line);
    StartSendQueue();
    CurrentNickname = nicknames_.Current();
    RawWelcomeLine(line);
}

void TMainForm::NicknameRefused(const QString& line, const QString& serverText) {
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

void TMainForm::RegistrationTimerFired() {
    if (!registrationWatch_.TimerFired()) {
        return;
    }
    const qint64 limitMs = IdIRC1->ConnectTimeout() + RegistrationGraceMs;
    AddStatusNotice(QStringLiteral("*** The server did not welcome us in time. Disconnecting."));
    AppendErrorLog("REGISTRATION TIMED OUT: Host: " + textcodec::DecodeWireText(IdIRC1->Host()) +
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
