// The main window's creation, its dialogs and its end.
#include "MainUnit.h"

#include "Dialogs.h"
#include "Icons.h"
#include "IdIRC.h"
#include "IrcLink.h"
#include "StatusFrameUnit.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTextEdit>

TMainForm::TMainForm(const QString& programFolder, platform::Dialogs& dialogs,
                     platform::SoundPlayer& sounds, platform::Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder), dialogs_(dialogs), sounds_(sounds),
      desktop_(desktop), errorLog_(programFolder) {
    BuildWindow();
    BuildMainMenu();
    BuildMainToolBar();
    BuildTabRow();
    BuildPanes();
    BuildStatusBar();
    BuildTray();
    // The first network exists from the start: its status tab is the one the window opens with.
    shown_ = &AddNetwork(programFolder_);
    ShowNetwork(*shown_);
    BindServerCommands();
    BindPaneCommands();
    PlaceWindow();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::BuildWindow() {
    setObjectName("MainForm");
    setWindowTitle("Norvale IRC");
    setWindowIcon(icons::Make(icons::Picture::Program));
    QFont font("Tahoma", 8);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setMinimumSize(400, 400);
}

void TMainForm::PlaceWindow() {
    // 671 by 546 below the menu bar, centred on the screen.
    resize(671, 546 + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMainForm::OfferLink(const QString& text) {
    TrayIconDblClick(); // the window comes to the front to ask
    if (trustQuestionOpen_) {
        return; // the question about a certificate, now in front, is answered first
    }
    const std::optional<platform::IrcLink> link = platform::ParseIrcLink(text);
    if (!link) {
        dialogs_.ShowMessage(this, platform::NotAnIrcLinkMessage(text));
        return;
    }
    QString target = link->host + ':' + QString::number(link->port);
    if (link->tls) {
        target += QStringLiteral(" (TLS)");
    }
    if (!link->channel.isEmpty()) {
        target += " and join " + link->channel;
    }
    // A server that is connected already is shown; any other gets a network of its own beside
    // those there are, unless the shown one has nothing yet.
    TNetwork* existing = FindNetwork(link->host, link->port);
    const bool shows = existing != nullptr && existing->Busy();
    const bool adds = existing == nullptr && ReusableNetwork() == nullptr;
    const QString question =
        shows  ? "Show the network " + NetworkCaption(*existing) + " (" + target + ")?"
        : adds ? "Connect to " + target + " as a network of its own, beside " + NetworkNames() + '?'
               : "Connect to " + target + '?';
    if (!dialogs_.AskYesNo(this, QStringLiteral("Open IRC Link"), question)) {
        return;
    }
    if (shows) {
        ShowConversation(StatusTab(*existing));
        if (!link->channel.isEmpty()) {
            existing->JoinRoom(link->channel, QString());
        }
        return;
    }
    // The connect finds the network the link goes to, or makes it.
    ConnectToLink(link->host, link->port, link->channel, link->tls);
}

void TMainForm::CreateStartupDialogs() {
    CreateOptionsForm();
}

void TMainForm::CreateDialogs() {
    // The connect dialog, the rooms dialog, the server browser and the add-server dialog come
    // before the options dialog. (The server browser needs the add-server dialog, so that one
    // is built first; neither shows anything at creation.)
    CreateServerDialogs();
    CreateOptionsForm();
}

bool TMainForm::event(QEvent* e) {
    // The long part of a control's hint goes to the first status bar panel, which keeps the
    // other panels in place (the status bar's own message would hide them).
    if (e->type() == QEvent::StatusTip) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::FormDestroy() {
    // Every network ends its connection with its quit message, then deletes the logs it wrote.
    for (const auto& network : networks_) {
        if (network->IdIRC1->Connected()) {
            network->GoDisconnect();
        }
    }
    StatusFrame1->OutputArea->setDocument(new QTextDocument(StatusFrame1->OutputArea));
    shown_ = nullptr;
    while (!networks_.empty()) {
        networks_.pop_back();
    }
}
