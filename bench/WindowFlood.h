#pragma once
// What the window benchmarks share: the main window connected to the fake server, a thread that
// sends a script's lines to it as fast as the connection takes them, a timer on the window's
// thread that measures how long the window could not answer, and running each case in a process
// of its own so that each has its own peak memory.

#include "FakeIrcServer.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "RecordingDesktop.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"
#include "TestCertificates.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace windowflood {

using Clock = std::chrono::steady_clock;
using norvale::test::FakeIrcServer;

constexpr int kProbeMs = 10;

// Whether the fake server floods over TLS (the window trusting the test authority); a case's
// process gets it from the one that starts it.
inline bool tlsFlood = false;

// The fake server a flood comes from: plain, or over TLS with the engine set to trust it.
inline std::unique_ptr<FakeIrcServer> FloodServer() {
    if (!tlsFlood) {
        return std::make_unique<FakeIrcServer>();
    }
    const auto& certificates = norvale::test::TestCertificates::Get();
    setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1);
    return std::make_unique<FakeIrcServer>(
        FakeIrcServer::Tls{certificates.server.certificate, certificates.server.key});
}
constexpr std::size_t kChunkBytes = 64 * 1024; // the server writes this much at a time

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS").
inline double StatusMiB(const char* field) {
    double kib = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
                kib = std::atof(line + length + 1);
            }
        }
        std::fclose(file);
    }
    return kib / 1024;
}

// Writes a script's lines to the server's client from a thread of its own, as fast as the
// connection takes them, a chunk at a time (the lines are made as they go, so the flood's bytes
// never sit in memory whole).
class Sender {
public:
    template <typename Script> Sender(FakeIrcServer& server, Script& script) {
        thread_ = std::thread([this, &server, &script] {
            const double cpuStart = ThreadCpuMs();
            start_ = Clock::now();
            std::string chunk;
            chunk.reserve(kChunkBytes + 1024);
            bool more = true;
            ok_ = true;
            while (more && ok_) {
                chunk.clear();
                while (chunk.size() < kChunkBytes && (more = script.Next(chunk))) {
                }
                ok_ = chunk.empty() || server.SendRaw(chunk);
            }
            end_ = Clock::now();
            cpuMs_ = ThreadCpuMs() - cpuStart;
        });
    }
    ~Sender() { Join(); }
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Valid once joined.
    Clock::time_point Start() const { return start_; }
    Clock::time_point End() const { return end_; } // the last line handed to the connection
    bool Ok() const { return ok_; }
    double CpuMs() const { return cpuMs_; }

private:
    std::thread thread_;
    Clock::time_point start_{};
    Clock::time_point end_{};
    bool ok_ = false;
    double cpuMs_ = 0;
};

// Ticks of a timer on the window's thread; a gap much longer than the interval is a time the
// window could not answer. Each tick also asks whether the flood's last effect is visible.
class Probe {
public:
    Probe(std::function<bool()> done, QEventLoop& loop) : done_(std::move(done)) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kProbeMs);
        ticks_.reserve(200000);
        QObject::connect(&timer_, &QTimer::timeout, [this, &loop] {
            ticks_.push_back(Clock::now());
            if (end_ == Clock::time_point{} && done_()) {
                end_ = ticks_.back();
                loop.quit();
            }
        });
    }
    void Start() {
        ticks_.assign(1, Clock::now());
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    Clock::time_point End() const { return end_; }

    // Longest and 99th percentile gap among those ending after `from`, up to the end.
    void Gaps(Clock::time_point from, double& maxMs, double& p99Ms, double& over50) const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < ticks_.size(); ++i) {
            if (ticks_[i] > from && ticks_[i - 1] < end_) {
                gaps.push_back(Ms(ticks_[i] - ticks_[i - 1]));
            }
        }
        std::sort(gaps.begin(), gaps.end());
        maxMs = gaps.empty() ? 0 : gaps.back();
        p99Ms = gaps.empty()
                    ? 0
                    : gaps[std::min(gaps.size() - 1, std::size_t(double(gaps.size()) * 0.99))];
        over50 = double(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; }));
    }

private:
    QTimer timer_;
    std::function<bool()> done_;
    std::vector<Clock::time_point> ticks_;
    Clock::time_point end_{};
};

using Figures = std::map<std::string, double>;

inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// The main window on a fresh program folder, connected to the fake server through the connect
// dialog as a user fills it in, registered as "me".
struct Window {
    Window() {
        folder.Write("ERRORLOG.TXT", {});
        form = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
        form->IdIRC1->SetUseTLS(tlsFlood);
        form->CreateDialogs();
        form->show();
        if (!WaitFor([&] { return form->windowHandle() && form->windowHandle()->isExposed(); })) {
            throw std::runtime_error("the main window was never exposed");
        }
        dialogs.AnswerModal([&](QDialog&) {
            form->LoginForm->ServerHost->setText("127.0.0.1");
            form->LoginForm->ServerPort->setText(QString::number(server.Port()));
            form->LoginForm->Channel->setText("");
            form->LoginForm->Username->setText("me");
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        if (!server.WaitForClient()) {
            throw std::runtime_error("the window never connected");
        }
        server.SendLine(":irc.test 004 me irc.test v1 iosw biklmnopstv");
        if (!WaitFor([&] { return form->CurrentNickname == "me"; })) {
            throw std::runtime_error("the window never took the welcome");
        }
        // The bare folder has no welcome text; start-up says so in the error log, which from
        // here on must stay empty.
        folder.Write("ERRORLOG.TXT", {});
    }
    ~Window() {
        form->GoDisconnect();
        form.reset();
    }

    std::unique_ptr<FakeIrcServer> serverOwner = FloodServer();
    FakeIrcServer& server = *serverOwner;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    testsupport::RecordingSoundPlayer sounds;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<TMainForm> form;
};

// Sends a script's lines to the window while the probe ticks, until `done` holds, and gives the
// figures every window case reports; `never` says what failed when it does not. settle_ms runs
// from the last line handed to the connection to the tick that saw `done`.
template <typename Script>
Figures MeasureFlood(Window& window, Script& script, std::function<bool()> done,
                     const char* never) {
    Figures figures;
    figures["rss_before_mib"] = StatusMiB("VmRSS");
    QEventLoop loop;
    Probe probe(std::move(done), loop);
    QTimer::singleShot(15 * 60 * 1000, &loop, &QEventLoop::quit);
    const double cpuBefore = ProcessCpuMs();
    probe.Start();
    Sender sender(window.server, script);
    loop.exec();
    const double cpuAfter = ProcessCpuMs();
    probe.Stop();
    sender.Join();
    if (!sender.Ok() || probe.End() == Clock::time_point{}) {
        throw std::runtime_error(never);
    }
    const double wallMs = Ms(probe.End() - sender.Start());
    figures["lines"] = script.Lines();
    figures["wall_ms"] = wallMs;
    figures["cpu_ms"] = cpuAfter - cpuBefore - sender.CpuMs();
    figures["lines_per_s"] = script.Lines() / wallMs * 1e3;
    figures["settle_ms"] = Ms(probe.End() - sender.End());
    probe.Gaps(sender.Start(), figures["gap_max_ms"], figures["gap_p99_ms"],
               figures["gaps_over_50"]);
    figures["peak_mib"] = StatusMiB("VmHWM");
    return figures;
}

// The same for a Script of `size`.
template <typename Script>
Figures MeasureFlood(Window& window, int size, std::function<bool()> done, const char* never) {
    Script script(size);
    return MeasureFlood(window, script, std::move(done), never);
}

inline std::string LoadAverage() {
    char text[64] = {};
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fgets(text, sizeof text, file) == nullptr) {
            text[0] = 0;
        }
        std::fclose(file);
    }
    std::string load(text);
    const std::size_t third = load.find(' ', load.find(' ', load.find(' ') + 1) + 1);
    return third == std::string::npos ? load : load.substr(0, third);
}

// Runs one case in a process of its own and reads back its figures ("name value" pairs after
// "FIGURES"); the message of a failed case comes back as the error.
inline Figures RunInChild(const std::string& name, int lines, int rows, std::string& error) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        throw std::runtime_error("cannot find this program");
    }
    const std::string command = std::string("'") + self + "' --case " + name + " --lines " +
                                std::to_string(lines) + " --rows " + std::to_string(rows) +
                                (tlsFlood ? " --tls" : "") + " 2>&1";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        throw std::runtime_error("cannot start " + command);
    }
    Figures figures;
    char line[4096];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        if (std::strncmp(line, "FIGURES", 7) == 0) {
            char key[64];
            double value = 0;
            int used = 0;
            for (const char* p = line + 7; std::sscanf(p, " %63s %lf%n", key, &value, &used) == 2;
                 p += used) {
                figures[key] = value;
            }
        } else if (std::strncmp(line, "FAILED ", 7) == 0) {
            error = line + 7;
            error.erase(error.find_last_not_of('\n') + 1);
        }
    }
    if (pclose(child) != 0 && error.empty()) {
        error = "the case's process failed";
    }
    return figures;
}

inline std::string Cell(const Figures& figures, const char* key, const char* format) {
    const auto found = figures.find(key);
    if (found == figures.end()) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, found->second);
    return text;
}

} // namespace windowflood
