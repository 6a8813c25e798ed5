// Program entry: the application, its main window and dialogs, and the message loop.
#include "CanberraSoundPlayer.h"
#include "MainUnit.h"
#include "ProgramFolder.h"
#include "QtDesktop.h"
#include "QtDialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Norvale IRC");
    platform::QtDialogs dialogs;
    try {
        platform::CanberraSoundPlayer sounds;
        platform::QtDesktop desktop;
        TMainForm mainForm(platform::ProgramFolder(), dialogs, sounds, desktop);
        mainForm.CreateDialogs();
        mainForm.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        dialogs.ShowError(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs.ShowError(nullptr, QString());
    }
    return 1;
}
