// Program entry: the application, its main window and dialogs, and the message loop.
#include "CanberraSoundPlayer.h"
#include "FreedesktopNotifier.h"
#include "IrcLink.h"
#include "MainUnit.h"
#include "ProgramFolder.h"
#include "ProgramInstance.h"
#include "QtDesktop.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <exception>

#ifdef NORVALE_STARTUP_TRACE
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

// Start-up steps with the time since the process began and the resident memory at each.
void StartupMark(const char* step) {
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray rss;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                rss = line.mid(6).trimmed();
            }
        }
    }
    std::fprintf(stderr, "startup %6lld ms  %-24s %s\n", static_cast<long long>(clock.elapsed()),
                 step, rss.constData());
}

} // namespace
#define STARTUP_MARK(step) StartupMark(step)
#else
#define STARTUP_MARK(step)
#endif

int main(int argc, char* argv[]) {
    STARTUP_MARK("main");
    QApplication app(argc, argv);
    STARTUP_MARK("application");
    QApplication::setApplicationName("Norvale IRC");
    // Ties the window to norvale-irc.desktop, its icon and its name.
    QApplication::setDesktopFileName(platform::kDataFolderName);
    platform::QtDialogs dialogs;
    try {
        platform::CanberraSoundPlayer sounds;
        platform::QtDesktop desktop;
        STARTUP_MARK("sounds");
        const QString programFolder = platform::ProgramFolder();
        const QStringList arguments = QApplication::arguments().mid(1);
        // One copy per folder: a second one would write and delete the first one's logs.
        platform::ProgramInstance instance(programFolder);
        if (!instance.Claim()) {
            platform::HandOverToRunningCopy(instance, programFolder, arguments, dialogs);
            return 0;
        }
        // The desktop's notification service, on the session bus; it outlives the window.
        platform::TFreedesktopNotifier notifier(
            QDBusConnection::sessionBus(), [] { return QDeadlineTimer::current().deadline(); });
        TMainForm mainForm(programFolder, dialogs, sounds, desktop);
        mainForm.SetDesktopNotifier(&notifier);
        STARTUP_MARK("main window");
        if (!instance.ListenError().isEmpty()) {
            mainForm.AppendErrorLog("LINK ERROR - Links of later starts cannot be taken " +
                                    instance.ListenError());
        }
        QObject::connect(&instance, &platform::ProgramInstance::TextReceived, &mainForm,
                         &TMainForm::OfferLink, Qt::QueuedConnection);
        mainForm.CreateStartupDialogs();
        STARTUP_MARK("dialogs");
        mainForm.show();
        STARTUP_MARK("shown");
        QTimer::singleShot(0, [] { STARTUP_MARK("first events"); });
        // The favourites marked to connect at start connect once the window runs.
        QTimer::singleShot(0, &mainForm, &TMainForm::ConnectAtStart);
        // The desktop starts the program with the irc:// or ircs:// link the user opened; it is
        // followed once the window runs its message loop.
        if (!arguments.isEmpty()) {
            if (const auto link = platform::ParseIrcLink(arguments.first())) {
                QTimer::singleShot(0, &mainForm, [&mainForm, link = *link] {
                    mainForm.ConnectToLink(link.host, link.port, link.channel, link.tls);
                });
            } else {
                dialogs.ShowMessage(&mainForm, platform::NotAnIrcLinkMessage(arguments.first()));
            }
        }
        return QApplication::exec();
    } catch (const std::exception& e) {
        dialogs.ShowError(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs.ShowError(nullptr, QString());
    }
    return 1;
}
