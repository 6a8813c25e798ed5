// Connecting from the window: the connect dialog and links choose a network and connect it, and
// the window shows the state of the shown network's connection.
#include "MainUnit.h"

#include "Dialogs.h"
#include "Icons.h"
#include "IdIRC.h"
#include "LoginUnit.h"
#include "OptionsUnit.h"
#include "TextCodec.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <exception>

using textcodec::FailureText;
using textcodec::TrimControls;

namespace {

const QColor kLagColour(128, 128, 128);
const QColor kSlowLagColour(255, 140, 0);

} // namespace

QString TMainForm::QuitReason() {
    return TSettings::InitialText(QStringLiteral("QuitMessage"));
}

bool TMainForm::SettingOn(const QString& key) const {
    return optionsForm_ != nullptr && optionsForm_->Settings().Switch(key);
}

void TMainForm::GoConnectBtnClick() {
    // The button reads "Disconnect" while a connect is under way: a click cancels it.
    if (shown_->Connecting()) {
        shown_->CancelConnect();
        return;
    }
    try {
        GoConnect();
    } catch (const std::exception& e) {
        shown_->AddStatusNotice("CONNECTION ERROR - " + FailureText(e));
        AppendErrorLog("CONNECTION ERROR (GoConnect) " + FailureText(e));
        shown_->GoDisconnect();
    }
}

void TMainForm::GoConnect() {
    // The button acts on the state it shows: a connection the server has ended whose end the
    // window has not shown yet is still disconnected by the button, not connected again.
    TNetwork& network = *shown_;
    if (network.IdIRC1->Connected() || network.State().connectShown) {
        network.StopReconnecting(); // also a wait for the next try
        try {
            network.GoDisconnect();
        } catch (const std::exception& e) {
            AppendErrorLog("Disconnect Exception (GoConnect) " + FailureText(e));
        }
        network.SetConnectButton(false, QStringLiteral("Connect"));
        return;
    }
    ConnectAnother1Click();
}

void TMainForm::ConnectAnother1Click() {
    Login().Username->setText(optionsForm_->Settings().OfferedNickname());
    if (dialogs_.ExecModal(Login()) != QDialog::Accepted)
        return;
    ConnectWithDialogFields();
}

void TMainForm::GoDisconnect() {
    shown_->GoDisconnect();
}

void TMainForm::ConnectToLink(const QString& host, quint16 port, const QString& channel, bool tls) {
    if (const TNetwork* network = FindNetwork(host, port); network != nullptr && network->Busy())
        return;
    Login().ServerHost->setText(host);
    Login().SetPort(QString::number(port), tls);
    Login().TlsChk->setChecked(tls); // the link says which, whatever the port
    Login().Channel->setText(channel);
    Login().ShowServerLogin();
    const QString nickname =
        TrimControls(optionsForm_->Settings().Text(QStringLiteral("DefaultNickname")));
    if (nickname.isEmpty()) {
        // The dialog opens filled in and asks for the nickname.
        Login().Username->setText(optionsForm_->Settings().OfferedNickname());
        if (dialogs_.ExecModal(Login()) != QDialog::Accepted)
            return;
    } else {
        Login().Username->setText(nickname);
    }
    ConnectWithDialogFields();
}

TConnectionRequest TMainForm::RequestFromDialog() {
    const TSettings& settings = optionsForm_->Settings();
    const TConnectionTarget target = Login().Target();
    TConnectionRequest request;
    request.host = target.host;
    request.port = target.port;
    request.tls = target.tls;
    request.nickname = TrimControls(Login().Username->text());
    request.alternative = TrimControls(settings.Text(QStringLiteral("AltNickname")));
    request.realName = TrimControls(settings.Text(QStringLiteral("RealName")));
    request.channel = TrimControls(Login().Channel->text());
    // What the user typed is kept for this server; a certificate trusted before stays pinned.
    ServerLogin login = serverLogins_.Find(request.host, request.port);
    login.account = Login().SaslAccount();
    login.password = Login().SaslPassword();
    login.certificate = Login().ClientCertificate();
    QString storeError;
    if (!serverLogins_.Store(request.host, request.port, login, &storeError))
        AppendErrorLog("SAVE ERROR - Error Saving " + serverLogins_.Path() + " " + storeError);
    // Secrets go only where they may (see TLoginSecrets); what is held back is said.
    const TLoginSecrets& secrets = Login().Secrets();
    const QString serverPassword = TrimControls(Login().Password->text());
    const bool passwordHeld = !serverPassword.isEmpty() && !secrets.ServerPasswordGoesTo(target);
    // An account logs in while registering: by the client certificate when there is one, by its
    // password otherwise.
    const bool byCertificate = !login.certificate.isEmpty();
    const bool accountHeld = !byCertificate && !login.account.isEmpty() &&
                             !login.password.isEmpty() && !secrets.AccountPasswordGoesTo(target);
    request.password = passwordHeld ? QString() : serverPassword;
    request.pin = login.pin;
    request.account = accountHeld ? QString() : login.account;
    request.accountPassword = accountHeld ? QString() : login.password;
    request.certificate = login.certificate;
    if (passwordHeld)
        request.notes << QStringLiteral("*** The server password is not sent: it was given for "
                                        "another connection, and this one is not encrypted.");
    if (accountHeld)
        request.notes << "*** Not logging in as " + login.account +
                             ": its password was saved or given for another connection, and this "
                             "one is not encrypted.";
    return request;
}

void TMainForm::ConnectWithDialogFields() {
    TConnectionRequest request = RequestFromDialog();
    optionsForm_->Settings().RememberConnection(request.host, request.port, request.nickname);
    // A server that is connected already is shown; any other gets its network.
    TNetwork& network = NetworkFor(request.host, request.port);
    request.description =
        !pendingDescription_.isEmpty() ? pendingDescription_ : network.Request().description;
    ShowConversation(StatusTab(network));
    if (network.Busy()) {
        if (!request.channel.isEmpty())
            network.JoinRoom(request.channel, QString());
        return;
    }
    network.Connect(request);
}

void TMainForm::ConnectAtStart() {
    if (!QFile::exists(startupServers_.Path())) {
        return; // nothing marked: the server dialogs wait until they are needed
    }
    const TServerListFiles lists(programFolder_, dialogs_, this);
    const QList<ServerEntry> entries =
        startupServers_.Entries(lists.LoadServerList(ServerListKind::Favorites));
    const QString nickname = optionsForm_->Settings().OfferedNickname();
    for (const ServerEntry& entry : entries) {
        if (nickname.isEmpty()) {
            shown_->AddStatusNotice("*** Not connected to " + entry.host +
                                    " at start: no nickname is set (Options, Default Nickname).");
            continue;
        }
        // As the favourites browser connects it, without the dialog.
        Login().ApplyServerEntry(entry);
        Login().Username->setText(nickname);
        pendingDescription_ = entry.description;
        ConnectWithDialogFields();
        pendingDescription_.clear();
    }
}

void TMainForm::ShowNetworkState() {
    const TNetworkState& state = shown_->State();
    // The menu item says what it does, as the button does.
    Connect1->setText(state.connectShown ? QStringLiteral("&Disconnect")
                                         : QStringLiteral("&Connect"));
    const int image = state.connectShown ? 1 : 0;
    if (GoConnectBtn->property("imageIndex") != QVariant(image)) {
        GoConnectBtn->setIcon(
            icons::Make(state.connectShown ? icons::Picture::Disconnect : icons::Picture::Connect));
        GoConnectBtn->setProperty("imageIndex", image);
    }
    GoConnectBtn->setText(state.connectCaption);
    setWindowTitle(state.title);
    GoRoomsBtn->setEnabled(state.roomsEnabled);
    StatusPanels[1]->setText(state.connectionText);
    if (state.secure.Secure) {
        const QString protocol = QString::fromStdString(state.secure.Protocol);
        SecureProtocol->setText(protocol);
        SecurePanel->setToolTip("Secure connection: " + protocol + ", " +
                                QString::fromStdString(state.secure.Cipher));
    }
    SecurePanel->setVisible(state.secure.Secure);
    // Not connected: no lag, and the other panels keep the room.
    LagPanel->setVisible(state.lagMs.has_value());
    if (state.lagMs) {
        const qint64 lag = *state.lagMs;
        LagPanel->setText("Lag " + QString::number(static_cast<double>(lag) / 1000.0, 'f', 2) +
                          " s");
        QPalette palette = LagPanel->palette();
        palette.setColor(QPalette::WindowText,
                         lag > TKeepAlive::kSlowLagMs ? kSlowLagColour : kLagColour);
        LagPanel->setPalette(palette);
    } else {
        LagPanel->clear();
    }
    const std::size_t waiting = state.linesWaiting;
    SendQueueLabel->setVisible(waiting > 0);
    SendQueueLabel->setText(waiting == 0   ? QString()
                            : waiting == 1 ? QStringLiteral("1 line waiting to be sent")
                                           : QString::number(waiting) + " lines waiting to be sent");
    ShowAwayMarks();
}
