#include "LoginUnit.h"

#include "DialogParts.h"
#include "Dialogs.h"
#include "IdIRC.h"
#include "ProgramColours.h"
#include "ServerFieldRules.h"
#include "ServersUnit.h"
#include "TypingRules.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QGroupBox* MakeGroup(QWidget* parent, const QString& heading) {
    auto* group = new QGroupBox(heading, parent);
    group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"
                                        "QGroupBox * { font-weight: normal; }"));
    return group;
}

QString NoneToEmpty(const QString& text) {
    return text == QLatin1String("--") ? QString() : text;
}

} // namespace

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
    ServerPort->setText(QString::number(kDefaultIrcPort));
    Channel = MakeLineEdit(server, "Channel", QStringLiteral("Auto Join This Channel (Optional)"),
                           QStringLiteral("<Enter Channel Name>"));
    ServerDescription = new QLabel(server);
    ServerDescription->setObjectName(QStringLiteral("ServerDescription"));
    // The description comes from a list file: shown as it is, never as markup.
    ServerDescription->setTextFormat(Qt::PlainText);
    ServerDescription->setWordWrap(true);
    ServerDescription->setStyleSheet(QStringLiteral("color: grey;"));
    ServerDescription->setFixedHeight(2 * ServerDescription->fontMetrics().lineSpacing() + 2);
    // The fields decide the width; a long description is shortened to it, not the reverse.
    ServerDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* serverLayout = new QFormLayout(server);
    serverLayout->addRow(QStringLiteral("IRC Server Host Name"), ServerHost);
    serverLayout->addRow(QStringLiteral("Server Port"), ServerPort);
    serverLayout->addRow(QStringLiteral("Default Channel"), Channel);
    serverLayout->addRow(ServerDescription);

    auto* login = MakeGroup(this, QStringLiteral("Login Details"));
    Username = MakeLineEdit(login, "Username", QStringLiteral("Enter A Chat Username/Nickname"),
                            QStringLiteral("<Enter Chat Nickname/Username>"));
    Password =
        MakeLineEdit(login, "Password", QStringLiteral("Enter A Valid Password (If Required)"),
                     QStringLiteral("<Enter Password If Registered>"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    auto* loginLayout = new QFormLayout(login);
    loginLayout->addRow(QStringLiteral("Chat Nickname"), Username);
    loginLayout->addRow(QStringLiteral("Password (Optional)"), Password);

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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(GoBtn, &QToolButton::clicked, this, &TLoginForm::GoBtnClick);
    connect(FavBtn, &QToolButton::clicked, this, &TLoginForm::FavBtnClick);
    connect(ServersBtn, &QToolButton::clicked, this, &TLoginForm::ServersBtnClick);
    connect(ResetBtn, &QToolButton::clicked, this, &TLoginForm::ResetBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, &TLoginForm::CancelBtnClick);
    // The tool bar holds no default button, so Enter in a field connects explicitly.
    for (QLineEdit* field : {ServerHost, ServerPort, Channel, Username, Password})
        connect(field, &QLineEdit::returnPressed, this, &TLoginForm::GoBtnClick);
    ServerHost->setFocus();
}

void TLoginForm::ApplyServerEntry(const ServerEntry& entry) {
    ServerHost->setText(entry.host);
    ServerPort->setText(entry.port);
    ShowDescription(NoneToEmpty(entry.description));
    Channel->setText(NoneToEmpty(entry.channel));
    Password->clear();
}

void TLoginForm::OfferServer(const QString& host, const QString& port) {
    if (!host.trimmed().isEmpty()) {
        ServerHost->setText(host.trimmed());
    }
    bool isNumber = false;
    const int number = port.toInt(&isNumber, 10);
    if (isNumber && number >= 1 && number <= 65535) {
        ServerPort->setText(QString::number(number));
    }
}

void TLoginForm::ShowDescription(const QString& text) {
    // The label's width is only known once the dialog has been laid out.
    layout()->activate();
    ServerDescription->setText(ElideToLines(text, ServerDescription->font(),
                                            ServerDescription->contentsRect().width(), 2));
}

void TLoginForm::GoBtnClick() {
    const bool passed =
        ApplyFieldCheck(dialogs_, this, ServerHost, CheckHost(ServerHost->text())) &&
        ApplyFieldCheck(dialogs_, this, ServerPort,
                        CheckPort(ServerPort->text(), PortWording::ConnectDialog)) &&
        ApplyFieldCheck(dialogs_, this, Channel, CheckChannel(Channel->text())) &&
        ApplyFieldCheck(dialogs_, this, Username, CheckNickname(Username->text())) &&
        ApplyFieldCheck(dialogs_, this, Password, CheckPassword(Password->text()));
    if (passed)
        accept();
}

void TLoginForm::FavBtnClick() {
    BrowseInto(ServerListKind::Favorites);
}

void TLoginForm::ServersBtnClick() {
    BrowseInto(ServerListKind::Servers);
}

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

void TLoginForm::ResetBtnClick() {
    ServerHost->clear();
    ServerPort->setText(QString::number(kDefaultIrcPort));
    Channel->clear();
    ServerDescription->clear();
    ServerHost->setFocus();
}

void TLoginForm::CancelBtnClick() {
    reject();
}
