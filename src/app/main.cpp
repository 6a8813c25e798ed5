// Program entry: the application, its main window and dialogs, and the message loop.
#include "CanberraSoundPlayer.h"
#include "IrcLink.h"
#include "MainUnit.h"
#include "ProgramFolder.h"
#include "QtDesktop.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Norvale IRC");
    // Ties the window to norvale-irc.desktop, its icon and its name.
    QApplication::setDesktopFileName(platform::kDataFolderName);
    platform::QtDialogs dialogs;
    try {
        platform::CanberraSoundPlayer sounds;
        platform::QtDesktop desktop;
        TMainForm mainForm(platform::ProgramFolder(), dialogs, sounds, desktop);
        mainForm.CreateDialogs();
        mainForm.show();
        // The desktop starts the program with the irc:// link the user opened; it is followed
        // once the window runs its message loop.
        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1) {
            if (const auto link = platform::ParseIrcLink(arguments.at(1))) {
                QTimer::singleShot(0, &mainForm, [&mainForm, link = *link] {
                    mainForm.ConnectToLink(link.host, link.port, link.channel);
                });
            } else {
                dialogs.ShowMessage(&mainForm, QString("\"%1\" is not an IRC link. A link reads "
                                                       "irc://host, irc://host:port or "
                                                       "irc://host:port/#room.")
                                                   .arg(arguments.at(1)));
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
