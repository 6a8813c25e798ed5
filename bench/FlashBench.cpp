// What flashing tabs cost while the window sits idle: private chats from many people, each tab
// flashing until it is looked at, with the main window shown and nothing else happening. The
// window's thread runs its event loop for a few seconds; the process's CPU time over that span,
// as a share of one core, and the time one tick of the flash timer takes (its handler and the
// layout and painting that follow it) are printed.
//
//   cmake --build BUILD --target flash_bench -j2
//   QT_QPA_PLATFORM=offscreen BUILD/bench/flash_bench [--tabs N] [--seconds S]
//
// A plain program that prints a table; it never fails on its figures, it only reports.

#include "MainUnit.h"
#include "RecordingDesktop.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop for `ms`, sleeping whenever nothing is due, as the program itself does.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    int tabs = 2000;
    int seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--tabs") {
            tabs = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--seconds") {
            seconds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("qt.core.qobject.connect=false");
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    testsupport::RecordingSoundPlayer sounds;
    testsupport::RecordingDesktop desktop;
    TMainForm form(folder.Path(), dialogs, sounds, desktop);
    form.CreateDialogs();
    form.resize(1000, 700);
    form.show();
    for (int i = 0; i < tabs; ++i) {
        // Every tenth name is longer than a tab shows.
        const QString name = QString("person%1").arg(i) + (i % 10 == 0 ? QString(60, 'x') : "");
        form.Net().IdIRC1PrivateMessage(nullptr, name, "h", "me", "hello");
    }
    RunFor(1000); // the row laid out and painted once

    // One tick, by hand, with what it leaves for the event loop.
    constexpr int kTicks = 20;
    double tickMs = 0;
    for (int i = 0; i < kTicks; ++i) {
        const double start = WallMs();
        form.PrivateFlashTimerTimer();
        QCoreApplication::processEvents();
        tickMs += WallMs() - start;
    }

    // The idle window as it is, then with its flash timer stopped for comparison.
    std::printf("%-6s %-9s %-13s %-9s %-9s\n", "tabs", "flashing", "idle cpu ms", "% core",
                "tick ms");
    for (const bool flashing : {true, false}) {
        if (!flashing) {
            form.PrivateFlashTimer->stop();
        }
        const double cpu0 = CpuMs();
        const double wall0 = WallMs();
        RunFor(seconds * 1000);
        const double cpu = CpuMs() - cpu0;
        const double wall = WallMs() - wall0;
        std::printf("%-6d %-9s %-13.0f %-9.1f %-9.2f\n", tabs, flashing ? "yes" : "no", cpu,
                    100.0 * cpu / wall, tickMs / kTicks);
    }
    form.GoDisconnect();
    return 0;
}
