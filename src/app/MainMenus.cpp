// The main menu and the tray icon with its menu.
#include "MainUnit.h"

#include "Icons.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// The caption with `key`, its first occurrence, underlined as the letter that chooses it.
QString WithKey(const QString& caption, QChar key) {
    // The '&' is placed before the first exact match of key, which Qt shows underlined as the
    // mnemonic. The match is case-sensitive: 'l' in "Close" gives "C&lose", and 'C' in
    // "Connection" gives "&Connection".
    QString text = caption;
    text.insert(text.indexOf(key), QLatin1Char('&'));
    return text;
}

// `key` chooses the item while its menu is open.
QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, QChar key) {
    // A null key keeps the caption exactly as given, so a caller can write its own '&', as
    // "&Connect" does.
    QAction* action = menu->addAction(key.isNull() ? caption : WithKey(caption, key));
    action->setObjectName(name);
    return action;
}

// `key` is the letter that opens the menu with Alt.
QMenu* AddMenu(QMenuBar* bar, const QString& name, const QString& caption, QChar key) {
    QMenu* menu = bar->addMenu(WithKey(caption, key));
    menu->setObjectName(name);
    return menu;
}

QMenu* AddSubmenu(QMenu* menu, const QString& name, const QString& caption, QChar key) {
    QMenu* submenu = menu->addMenu(WithKey(caption, key));
    submenu->setObjectName(name);
    return submenu;
}

// Each item made this way starts checked.
QAction* AddCheckItem(QMenu* menu, const QString& name, const QString& caption, QChar key) {
    QAction* action = AddItem(menu, name, caption, key);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

} // namespace

void TMainForm::BuildMainMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    File1 = AddMenu(bar, "File1", "Connection", 'C');
    // The {} is a null QChar, so the caption's own '&' marks C.
    Connect1 = AddItem(File1, "Connect1", "&Connect", {}); // "&Disconnect" while connected
    // Another network beside those there are, whatever the shown one is doing.
    ConnectAnother1 = AddItem(File1, "ConnectAnother1", "Connect to Another Server...", 'A');
    ConnectAnother1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    File1->addSeparator()->setObjectName("N3");
    Rooms1 = AddItem(File1, "Rooms1", "Rooms...", 'R');
    Rooms1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    Rooms1->setEnabled(false); // as the Rooms button: only while registered
    File1->addSeparator()->setObjectName("N4");
    Close2 = AddItem(File1, "Close2", "Close", 'l');
    // Close uses the platform's standard quit keys rather than a fixed combination.
    Close2->setShortcut(QKeySequence::Quit);
    connect(Close2, &QAction::triggered, this, &TMainForm::Close2Click);

    Favorites1 = AddMenu(bar, "Favorites1", "Favorites", 'F');
    AddtoFavorites1 = AddItem(Favorites1, "AddtoFavorites1", "Add to Favorites...", 'A');
    Favorites1->addSeparator()->setObjectName("N5");
    ViewFavorites1 = AddItem(Favorites1, "ViewFavorites1", "View Favorites...", 'V');

    Servers1 = AddMenu(bar, "Servers1", "Servers", 'S');
    AddNewIRCServer1 = AddItem(Servers1, "AddNewIRCServer1", "Add New IRC Server...", 'A');
    UpdateServerInfoOnline1 =
        AddItem(Servers1, "UpdateServerInfoOnline1", "Update Server Info Online", 'U');
    UpdateServerInfoOnline1->setEnabled(false);
    Servers1->addSeparator()->setObjectName("N6");
    ViewIRCServers1 = AddItem(Servers1, "ViewIRCServers1", "View IRC Servers...", 'V');

    ools1 = AddMenu(bar, "ools1", "Tools", 'T');
    ChangeUsernameNickname1 =
        AddItem(ools1, "ChangeUsernameNickname1", "Change Username/Nickname", 'C');
    SetAwayStatus1 = AddSubmenu(ools1, "SetAwayStatus1", "Set Away Status", 'S');
    // The group is exclusive, so choosing Not Away or Away unchecks the other. It is parented to
    // the window, so it lives as long as the actions it groups.
    auto* awayGroup = new QActionGroup(this);
    awayGroup->setExclusive(true);
    NotAway1 = AddItem(SetAwayStatus1, "NotAway1", "Not Away", 'N');
    Away1 = AddItem(SetAwayStatus1, "Away1", "Away", 'A');
    for (QAction* item : {NotAway1, Away1}) {
        item->setCheckable(true);
        awayGroup->addAction(item);
    }
    // Not Away is the starting choice.
    NotAway1->setChecked(true);
    ools1->addSeparator()->setObjectName("N7");
    SendRawServerMessage1 =
        AddItem(ools1, "SendRawServerMessage1", "Send Raw Server Message...", 'R');
    connect(ChangeUsernameNickname1, &QAction::triggered, this,
            &TMainForm::ChangeUsernameNickname1Click);
    connect(NotAway1, &QAction::triggered, this, &TMainForm::NotAway1Click);
    connect(Away1, &QAction::triggered, this, &TMainForm::Away1Click);
    connect(SendRawServerMessage1, &QAction::triggered, this,
            &TMainForm::SendRawServerMessage1Click);

    Options1 = AddMenu(bar, "Options1", "Options ", 'O');
    SetOptions1 = AddItem(Options1, "SetOptions1", "Set Options...", 'S');
    // Set Options and the tool bar's Options button share one handler.
    connect(SetOptions1, &QAction::triggered, this, &TMainForm::OptionsBtnClick);

    Help1 = AddMenu(bar, "Help1", "Help ", 'H');
    About1 = AddItem(Help1, "About1", "Online Help", 'O');
    // Online Help takes the platform's standard help key.
    About1->setShortcut(QKeySequence::HelpContents);
    Help1->addSeparator()->setObjectName("N8");
    NorvaleSoftware1 = AddItem(Help1, "NorvaleSoftware1", "Norvale Software", 'N');
    SoftwareDownloads1 = AddItem(Help1, "SoftwareDownloads1", "Software Downloads", 'D');
    connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
    connect(NorvaleSoftware1, &QAction::triggered, this, &TMainForm::NorvaleSoftware1Click);
    connect(SoftwareDownloads1, &QAction::triggered, this, &TMainForm::SoftwareDownloads1Click);
}

void TMainForm::BuildTray() {
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName("TrayMenu");
    OpenIRCPathwick1 = AddItem(TrayMenu, "OpenIRCPathwick1", "Open IRC Pathwick", 'O');
    OpenIRCPathwick1->setIcon(icons::Make(icons::Picture::Program));
    // The action's own font is made bold to mark the default item, since setDefaultAction alone
    // does not change how it looks.
    QFont bold = OpenIRCPathwick1->font();
    bold.setBold(true);
    OpenIRCPathwick1->setFont(bold); // the default item
    TrayMenu->setDefaultAction(OpenIRCPathwick1);
    TrayMenu->addSeparator()->setObjectName("N2");
    QMenu* alerts = AddSubmenu(TrayMenu, "TrayAlerts1", "Tray Alerts", 'T');
    // All three alert items start checked.
    ShowConnectionAlerts1 =
        AddCheckItem(alerts, "ShowConnectionAlerts1", "Show Connection Alerts", 'C');
    ShowRoomAlerts1 = AddCheckItem(alerts, "ShowRoomAlerts1", "Show Room Alerts", 'R');
    ShowPrivateChatAlerts1 =
        AddCheckItem(alerts, "ShowPrivateChatAlerts1", "Show Private Chat Alerts", 'P');
    TrayMenu->addSeparator()->setObjectName("N1");
    Close1 = AddItem(TrayMenu, "Close1", "Close", 'C');
    // Open from the menu and a double-click on the icon run the same handler.
    connect(OpenIRCPathwick1, &QAction::triggered, this, &TMainForm::TrayIconDblClick);
    connect(Close1, &QAction::triggered, this, &TMainForm::Close1Click);

    TrayIcon = new QSystemTrayIcon(icons::Make(icons::Picture::Program), this);
    TrayIcon->setObjectName("TrayIcon");
    TrayIcon->setToolTip("IRC Pathwick");
    TrayIcon->setContextMenu(TrayMenu);
    // Only a double-click is acted on. Other activations are ignored here, and Qt itself opens the
    // context menu.
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    TrayIconDblClick();
                }
            });
    // Shown as soon as the message loop runs: looking for the desktop's notification area
    // need not hold up the first paint of the window.
    QTimer::singleShot(0, TrayIcon, &QSystemTrayIcon::show);
}
