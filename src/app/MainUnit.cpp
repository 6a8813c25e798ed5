// The main window's creation, its dialogs and its end.
#include "MainUnit.h"

#include "Dialogs.h"
#include "Icons.h"
#include "IdIRC.h"
#include "IrcLink.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>

TMainForm::TMainForm(const QString& programFolder, platform::Dialogs& dialogs,
                     platform::SoundPlayer& sounds, platform::Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder), dialogs_(dialogs), sounds_(sounds),
      desktop_(desktop), errorLog_(programFolder), logStore_(programFolder),
      conversations_(
          logStore_, [this](const QString& message) { AppendErrorLog(message); }, &features_),
      // The status view keeps its newest lines: above 500 it is cut down to 400.
      statusLines_(500, 400, [this](const TWaitingLines::Line& line, const std::exception& e) {
          AppendErrorLog(QString(line.operation) + " Exception. Type: " +
                         QString::fromUtf8(e.what()) + "\nMessage: " + line.text);
      }) {
    IdIRC1 = std::make_unique<TIdIRC>();
    BuildWindow();
    BuildMainMenu();
    BuildMainToolBar();
    BuildTabRow();
    BuildPanes();
    BuildStatusBar();
    BuildTray();
    BindEngineEvents();
    BindSendQueue();
    BindStayConnected();
    BindServerCommands();
    BindPaneCommands();
    PlaceWindow();
    // Only one copy runs on a folder, so a temporary file of a log write is left from a run
    // that ended in the middle of one.
    logStore_.RemoveInterruptedWrites();
}

TMainForm::~TMainForm() {
    // The engine goes first: its reader thread must not hand events to a window being destroyed.
    IdIRC1.reset();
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
    const bool busy = connecting_ || IdIRC1->Connected() || connectionShown_;
    const QString question =
        busy ? "Disconnect from the current server and connect to " + target + '?'
             : "Connect to " + target + '?';
    if (!dialogs_.AskYesNo(this, QStringLiteral("Open IRC Link"), question)) {
        return;
    }
    if (busy) {
        StopReconnecting();
        GoDisconnect();
    }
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
    // No conversation text outlives the run.
    conversations_.FlushLogs();
    logStore_.DeleteWrittenLogs();
}
