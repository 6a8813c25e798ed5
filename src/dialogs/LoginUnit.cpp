/*
 * Builds the connect dialog and checks its fields when Connect is clicked or Enter is pressed in
 * any field. Host and port edits, list choices and offered servers all pass through FillLogin.
 * FillLogin fills the account fields from the TServerLogins store set with SetServerLogins and
 * remembers in loginKey_ which record filled them, so the user's edits survive until another
 * server's record replaces them. The filling_ flag tells the secrets_ tracker whether an account
 * change was typed or filled, and on OK the typed secrets are tied to Target(). Before the dialog
 * closes, a typed account password bound for an unencrypted connection needs the user's consent.
 * The Favorites and Servers buttons do nothing until SetServerBrowser has been called.
 */
#include "LoginUnit.h"

#include "DialogParts.h"
#include "Dialogs.h"
#include "IdIRC.h"
#include "ProgramColours.h"
#include "ServerFieldRules.h"
#include "ServerLogins.h"
#include "ServersUnit.h"
#include "TextCodec.h"
#include "TypingRules.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The heading is bold, but a QGroupBox style sheet also reaches every widget inside it, so the
// second rule puts the labels and fields back to normal weight.
QGroupBox* MakeGroup(QWidget* parent, const QString& heading) {
    auto* group = new QGroupBox(heading, parent);
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"
                                        "QGroupBox * { font-weight: normal; }"));
    return group;
}

// List files write "--" for an absent channel or description; it becomes an empty field here,
// while any other text, a single "-" included, passes unchanged.
QString NoneToEmpty(const QString& text) {
    return text == QLatin1String("--") ? QString() : text;
}

// The port servers offer TLS on by custom.
constexpr int kTlsIrcPort = 6697;

} // namespace

using textcodec::TrimControls;

// Builds the tool bar, the two groups and the logo band, then wires the signals; the account
// fields stay empty until FillLogin runs with a store set.
TLoginForm::TLoginForm(platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Connect"));
    setModal(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TLoginForm { background: white; }"));

    auto* bar = new QToolBar(this);
    GoBtn = AddToolButton(bar, "GoBtn", QStringLiteral("Connect"),
                          QStringLiteral("Connect To IRC Server"), QStyle::SP_DialogApplyButton);
    FavBtn =
        AddToolButton(bar, "FavBtn", QStringLiteral(" Favorites "),
                      QStringLiteral("Show A List Of Favorite Servers"), QStyle::SP_DirHomeIcon);
    ServersBtn = AddToolButton(bar, "ServersBtn", QStringLiteral("Servers"),
                               QStringLiteral("Show A Pre-defined List Of Servers"),
                               QStyle::SP_DriveNetIcon);
    ResetBtn =
        AddToolButton(bar, "ResetBtn", QStringLiteral("Reset"),
                      QStringLiteral("Clear All Input Fields"), QStyle::SP_DialogResetButton);
    CancelBtn = AddToolButton(bar, "CancelBtn", QStringLiteral("Cancel"),
                              QStringLiteral("Cancel Connect"), QStyle::SP_DialogCancelButton);

    auto* server = MakeGroup(this, QStringLiteral("Server Details"));
    ServerHost = MakeLineEdit(server, "ServerHost", QStringLiteral("Server Host Name (DNS Name)"));
    ServerPort = MakeLineEdit(server, "ServerPort", QStringLiteral("Server TCP/IP Port"));
    // The port field never starts empty; Reset puts the same number back.
    ServerPort->setText(QString::number(kDefaultIrcPort));
    Channel = MakeLineEdit(server, "Channel", QStringLiteral("Auto Join This Channel (Optional)"),
                           QStringLiteral("<Enter Channel Name>"));
    TlsChk = new QCheckBox(QStringLiteral("Secure connection (TLS)"), server);
    TlsChk->setObjectName(QStringLiteral("TlsChk"));
    TlsChk->setToolTip(QStringLiteral("Encrypt The Connection And Check The Server's Certificate"));
    ServerDescription = new QLabel(server);
    ServerDescription->setObjectName(QStringLiteral("ServerDescription"));
    // The description comes from a list file: shown as it is, never as markup.
    ServerDescription->setTextFormat(Qt::PlainText);
    ServerDescription->setWordWrap(true);
    ServerDescription->setStyleSheet(QStringLiteral("color: grey;"));
    // Exactly two text lines plus two pixels, matching the two lines ShowDescription elides to, so
    // a long or short description never changes the dialog's height.
    ServerDescription->setFixedHeight(2 * ServerDescription->fontMetrics().lineSpacing() + 2);
    // The fields decide the width; a long description is shortened to it, not the reverse.
    ServerDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* serverLayout = new QFormLayout(server);
    serverLayout->addRow(QStringLiteral("IRC Server Host Name"), ServerHost);
    serverLayout->addRow(QStringLiteral("Server Port"), ServerPort);
    serverLayout->addRow(QString(), TlsChk);
    serverLayout->addRow(QStringLiteral("Default Channel"), Channel);
    serverLayout->addRow(ServerDescription);

    auto* login = MakeGroup(this, QStringLiteral("Login Details"));
    Username = MakeLineEdit(login, "Username", QStringLiteral("Enter A Chat Username/Nickname"),
                            QStringLiteral("<Enter Chat Nickname/Username>"));
    Password =
        MakeLineEdit(login, "Password", QStringLiteral("Enter A Valid Password (If Required)"),
                     QStringLiteral("<Enter Password If Registered>"));
    ShowPasswordAsStars(Password);
    Account = MakeLineEdit(login, "Account", QStringLiteral("SASL Account Name (Optional)"),
                           QStringLiteral("<Enter Account If Registered>"));
    AccountPassword =
        MakeLineEdit(login, "AccountPassword", QStringLiteral("SASL Account Password (Optional)"),
                     QStringLiteral("<Enter Account Password>"));
    ShowPasswordAsStars(AccountPassword);
    Certificate = MakeLineEdit(login, "Certificate",
                               QStringLiteral("Client Certificate File, PEM (Optional)"),
                               QStringLiteral("<No Client Certificate>"));
    CertificateBtn = new QToolButton(login);
    CertificateBtn->setObjectName(QStringLiteral("CertificateBtn"));
    CertificateBtn->setText(QStringLiteral("..."));
    CertificateBtn->setToolTip(QStringLiteral("Choose A Client Certificate File"));
    auto* certificateRow = new QHBoxLayout;
    certificateRow->setContentsMargins(0, 0, 0, 0);
    certificateRow->addWidget(Certificate, 1);
    certificateRow->addWidget(CertificateBtn);
    auto* loginLayout = new QFormLayout(login);
    loginLayout->addRow(QStringLiteral("Chat Nickname"), Username);
    loginLayout->addRow(QStringLiteral("Password (Optional)"), Password);
    loginLayout->addRow(QStringLiteral("Account"), Account);
    loginLayout->addRow(QStringLiteral("Account password"), AccountPassword);
    loginLayout->addRow(QStringLiteral("Client certificate"), certificateRow);

    // Only these five fields get TTypingRules here; the account, account password and certificate
    // fields get none.
    TTypingRules::Attach(ServerHost, {25, true, false});
    TTypingRules::Attach(ServerPort, {5, false, true});
    TTypingRules::Attach(Channel, {25, false, false});
    TTypingRules::Attach(Username, {25, false, false});
    TTypingRules::Attach(Password, {25, false, false});

    auto* logo = new QLabel(QStringLiteral("Norvale IRC"), this);
    logo->setObjectName(QStringLiteral("LogoBand"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: %1; color: %2; font: bold 14pt; padding: 6px;")
                            .arg(platform::kBannerColour, platform::kHeadingColour));

    // Both groups' fields start in one column: their labels share the widest label's width.
    int labelWidth = 0;
    // Two passes are needed: the first finds the widest label over both forms, and the second
    // gives every label that width. Rows without a label item, such as the description row added
    // with a single widget, return null and are skipped.
    for (QFormLayout* form : {serverLayout, loginLayout})
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                labelWidth = std::max(labelWidth, label->widget()->sizeHint().width());
    for (QFormLayout* form : {serverLayout, loginLayout})
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                label->widget()->setMinimumWidth(labelWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(server);
    layout->addWidget(login);
    layout->addWidget(logo);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized, which is
    // why the description label ignores its own width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(GoBtn, &QToolButton::clicked, this, &TLoginForm::GoBtnClick);
    connect(FavBtn, &QToolButton::clicked, this, &TLoginForm::FavBtnClick);
    connect(ServersBtn, &QToolButton::clicked, this, &TLoginForm::ServersBtnClick);
    connect(ResetBtn, &QToolButton::clicked, this, &TLoginForm::ResetBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TLoginForm::CancelBtnClick);
    connect(CertificateBtn, &QToolButton::clicked, this, &TLoginForm::CertificateBtnClick);
    // The tool bar holds no default button, so Enter in a field connects explicitly.
    for (QLineEdit* field : {ServerHost, ServerPort, Channel, Username, Password, Account,
                             AccountPassword, Certificate})
        connect(field, &QLineEdit::returnPressed, this, &TLoginForm::GoBtnClick);
    // textEdited fires only for the user's edits, not for setText, so this ticks the box as 6697
    // is typed; a different number never unticks it. Port changes made in code go through SetPort,
    // which makes the same check.
    connect(ServerPort, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.toInt() == kTlsIrcPort)
            TlsChk->setChecked(true);
    });
    // Leaving the host or port field looks up the saved login for the new server; FillLogin
    // decides whether the account fields are kept.
    for (QLineEdit* field : {ServerHost, ServerPort})
        connect(field, &QLineEdit::editingFinished, this, &TLoginForm::ShowServerLogin);
    // textChanged fires for changes made in code too, so the clear in ApplyServerEntry also counts
    // here.
    connect(Password, &QLineEdit::textChanged, this, [this] { secrets_.PasswordTyped(); });
    for (QLineEdit* field : {Account, AccountPassword})
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!filling_)
                secrets_.AccountTyped();
        });
    ServerHost->setFocus();
}

// The server password is cleared when a list entry is chosen; the description goes through
// ShowDescription to be elided.
void TLoginForm::ApplyServerEntry(const ServerEntry& entry) {
    ServerHost->setText(entry.host);
    SetPort(PortNumberText(entry.port), IsTlsPort(entry.port));
    ShowDescription(NoneToEmpty(entry.description));
    Channel->setText(NoneToEmpty(entry.channel));
    Password->clear();
    // A chosen server's account is its own: another server's never carries over to it.
    FillLogin(true);
}

// The box follows the arguments both ways: SetPort("6667", false) unticks it, while
// SetPort("6697", false) still ticks it.
void TLoginForm::SetPort(const QString& number, bool tls) {
    ServerPort->setText(number);
    TlsChk->setChecked(tls || number.toInt() == kTlsIrcPort);
}

void TLoginForm::ShowServerLogin() {
    FillLogin(false);
}

// Returns without a store. The key exists only for a non-empty host and a port from 1 to 65535, so
// a half-typed field never finds a record. Example: fields filled from host A's record leave
// loginKey_ set; moving to host B with no record empties them and clears loginKey_; moving on to
// host C with no record returns early and keeps what the user typed for B.
void TLoginForm::FillLogin(bool replaceTyped) {
    if (logins_ == nullptr)
        return;
    const QString host = CheckHost(ServerHost->text()).normalised;
    bool isNumber = false;
    const uint port = PortNumberText(ServerPort->text()).toUInt(&isNumber);
    const bool known = isNumber && port >= 1 && port <= 65535 && !host.isEmpty();
    const QString key = known ? TServerLogins::Key(host, static_cast<quint16>(port)) : QString();
    // The record that filled the fields is already showing, so the user's later edits to it are
    // kept.
    if (!key.isEmpty() && key == loginKey_)
        return;
    const ServerLogin login =
        known ? logins_->Find(host, static_cast<quint16>(port)) : ServerLogin();
    // No record here and nothing filled from one before: the fields hold only what the user typed,
    // which stays unless the caller asks to replace it.
    if (login.IsEmpty() && loginKey_.isEmpty() && !replaceTyped)
        return;
    filling_ = true;
    Account->setText(login.account);
    AccountPassword->setText(login.password);
    Certificate->setText(login.certificate);
    filling_ = false;
    // After the fields are set, the account counts as neither typed nor given for any connection,
    // so ConfirmPlainLogin asks nothing about a saved password.
    secrets_.AccountFilled();
    // loginKey_ stays empty after an empty record, so the next server without a record does not
    // clear the fields again.
    loginKey_ = login.IsEmpty() ? QString() : key;
}

// The host is lower-cased so that targets differing only in letter case compare equal; "Chat.Host"
// and "chat.host" give the same target.
TConnectionTarget TLoginForm::Target() const {
    bool isNumber = false;
    const uint port = TrimControls(ServerPort->text()).toUInt(&isNumber);
    // The dialog lets no port above 65535 through; a text that is no number means the default.
    return {TrimControls(ServerHost->text()).toLower(),
            static_cast<quint16>(isNumber && port <= 65535 ? port : kDefaultIrcPort), UseTls()};
}

bool TLoginForm::UseTls() const {
    return TlsChk->isChecked();
}

QString TLoginForm::SaslAccount() const {
    return TrimControls(Account->text());
}

// Unlike the account name, the password is returned untrimmed, so spaces at its ends are kept.
QString TLoginForm::SaslPassword() const {
    return AccountPassword->text();
}

QString TLoginForm::ClientCertificate() const {
    return TrimControls(Certificate->text());
}

// Starts the file chooser at the current path, or at the home folder when none is set; a cancelled
// choice leaves the field as it was.
void TLoginForm::CertificateBtnClick() {
    const QString current = ClientCertificate();
    const auto chosen = dialogs_.ChooseOpenFile(this, QStringLiteral("Choose A Client Certificate"),
                                                current.isEmpty() ? QDir::homePath() : current,
                                                QStringLiteral("PEM Certificates (*.pem *.crt)"));
    if (chosen)
        Certificate->setText(QDir::toNativeSeparators(*chosen));
}

// SetPort is passed false, but a port of 6697 still ticks the box. FillLogin runs even when
// neither field changed; if the key equals loginKey_ it returns at once.
void TLoginForm::OfferServer(const QString& host, const QString& port) {
    if (!host.trimmed().isEmpty()) {
        ServerHost->setText(host.trimmed());
    }
    bool isNumber = false;
    const int number = port.toInt(&isNumber, 10);
    if (isNumber && number >= 1 && number <= 65535) {
        SetPort(QString::number(number), false);
    }
    FillLogin(false);
}

// activate() lays the dialog out now, so contentsRect gives the label's real width even on the
// first call, before the dialog has been shown.
void TLoginForm::ShowDescription(const QString& text) {
    // The label's width is only known once the dialog has been laid out.
    layout()->activate();
    ServerDescription->setText(ElideToLines(text, ServerDescription->font(),
                                            ServerDescription->contentsRect().width(), 2));
}

// The checks run in field order and && stops at the first that fails, so later fields are not
// checked on that click. The field checks, the certificate check and the plain-login question must
// all pass before the secrets are tied and the dialog accepted.
void TLoginForm::GoBtnClick() {
    const bool passed =
        ApplyFieldCheck(dialogs_, this, ServerHost, CheckHost(ServerHost->text())) &&
        ApplyFieldCheck(dialogs_, this, ServerPort,
                        CheckPort(ServerPort->text(), PortWording::ConnectDialog)) &&
        ApplyFieldCheck(dialogs_, this, Channel, CheckChannel(Channel->text())) &&
        ApplyFieldCheck(dialogs_, this, Username, CheckNickname(Username->text())) &&
        ApplyFieldCheck(dialogs_, this, Password, CheckPassword(Password->text())) &&
        CheckCertificate();
    if (!passed)
        return;
    // The field shows the number alone; a "+" from a list or a link is the TLS box.
    if (IsTlsPort(ServerPort->text()))
        SetPort(PortNumberText(ServerPort->text()), true);
    // The question reads TlsChk, so it must come after the "+" port rewrite has ticked the box.
    if (!ConfirmPlainLogin())
        return;
    // The typed secrets are tied to the target only after the user has agreed, so a refused plain
    // login leaves them untied.
    secrets_.Confirmed(Target());
    accept();
}

// Returns true without asking when no typed account password would go in clear: over TLS, with a
// certificate, with either account field empty, or when the password came from a saved record and
// was not given for this target. Example: a record filled for host:6667 and left alone gives
// AccountGivenFor false, so no question is asked; typing in an account field makes it true.
bool TLoginForm::ConfirmPlainLogin() {
    const TConnectionTarget target = Target();
    // A client certificate logs in by itself, and a saved password is not sent over this
    // connection at all.
    if (target.tls || !ClientCertificate().isEmpty() || SaslAccount().isEmpty() ||
        SaslPassword().isEmpty() || !secrets_.AccountGivenFor(target))
        return true;
    // Shown as host:port, using the lower-cased host from Target.
    const QString server = target.host + ':' + QString::number(target.port);
    if (dialogs_.AskYesNoWarning(
            this, QStringLiteral("Unencrypted Login"),
            "The connection to " + server + " is not encrypted: the password of account " +
                SaslAccount() +
                " would be sent as plain text, which anyone on the way can read.\n\nSend it "
                "unencrypted? To keep it safe, answer No and tick \"Secure connection (TLS)\" "
                "if the server offers it."))
        return true;
    // On No the dialog stays open with focus on the TLS box.
    TlsChk->setFocus();
    return false;
}

// An empty path means no certificate. QFileInfo::isFile is false for a folder as well as for a
// missing path, so both are refused.
bool TLoginForm::CheckCertificate() {
    const QString path = ClientCertificate();
    if (path.isEmpty() || QFileInfo(path).isFile())
        return true;
    dialogs_.ShowMessage(this, "The Client Certificate File Was Not Found:\n" + path);
    Certificate->setFocus();
    return false;
}

void TLoginForm::FavBtnClick() {
    BrowseInto(ServerListKind::Favorites);
}

void TLoginForm::ServersBtnClick() {
    BrowseInto(ServerListKind::Servers);
}

// Without a browser set, both buttons do nothing. A cancelled browse clears the description but
// keeps the other fields.
void TLoginForm::BrowseInto(ServerListKind kind) {
    if (browser_ == nullptr)
        return;
    if (const auto entry = browser_->BrowseServerList(kind)) {
        ApplyServerEntry(*entry);
        Username->setFocus();
    } else {
        ServerDescription->clear();
        ServerHost->setFocus();
    }
}

// Only the server fields are reset; nickname, passwords, account and certificate keep their text,
// and loginKey_ is unchanged.
void TLoginForm::ResetBtnClick() {
    ServerHost->clear();
    SetPort(QString::number(kDefaultIrcPort), false);
    Channel->clear();
    ServerDescription->clear();
    ServerHost->setFocus();
}

void TLoginForm::CancelBtnClick() {
    reject();
}
