#pragma once
// What the window benchmarks share: the main window on a fresh program folder, connected to the
// fake server or not, a thread that sends a script's lines to it as fast as the connection takes
// them, the server's room listing and names replies, a timer on the window's thread that measures
// how long the window could not answer, the process's memory, and running each case in a process
// of its own so that each has its own peak memory.

#include "FakeIrcServer.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "OptionsUnit.h"
#include "RecordingDesktop.h"
#include "ScriptedDialogs.h"
#include "SoundPlayer.h"
#include "TempProgramFolder.h"
#include "TestCertificates.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QLoggingCategory>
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
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// A script of bytes made beforehand, handed to the sender a chunk at a time.
class BytesScript {
public:
    explicit BytesScript(const std::string& bytes) : bytes_(bytes) {}
    int Lines() const { return int(std::count(bytes_.begin(), bytes_.end(), '\n')); }
    bool Next(std::string& out) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        const std::size_t length = std::min(kChunkBytes, bytes_.size() - at_);
        out.append(bytes_, at_, length);
        at_ += length;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// What the sender did while a loop ran.
struct Sent {
    Clock::time_point start{};
    Clock::time_point end{}; // the last line handed to the connection
    bool ok = false;
    double cpuMs = 0; // the sending thread's processor time
};

// Sends a script's lines while `loop` runs, until something quits the loop or `limitMs` passes;
// returns once every line is out.
template <typename Script>
Sent SendWhileLoopRuns(FakeIrcServer& server, Script& script, QEventLoop& loop,
                       int limitMs = 15 * 60 * 1000) {
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    Sender sender(server, script);
    loop.exec();
    sender.Join();
    return {sender.Start(), sender.End(), sender.Ok(), sender.CpuMs()};
}

// The gaps between a probe's ticks over a span.
struct Gaps {
    double maxMs = 0;
    double p99Ms = 0;
    std::size_t count = 0;
    std::size_t over20 = 0, over50 = 0, over100 = 0;
    std::size_t callsInLongest = 0; // queued calls the watched object took in the longest gap
    std::size_t mostCalls = 0;      // the most it took between two ticks
};

// Ticks of a timer on the window's thread; a gap much longer than the interval is a time the
// window could not answer. Watching an object, it also counts the queued calls that object took
// between two ticks, which tells what filled a gap.
class Probe : public QObject {
public:
    explicit Probe(QObject* watched = nullptr) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kProbeMs);
        ticks_.reserve(200000);
        callsAtTick_.reserve(200000);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            ticks_.push_back(Clock::now());
            callsAtTick_.push_back(calls_);
            if (loop_ != nullptr && done_()) {
                end_ = ticks_.back();
                std::exchange(loop_, nullptr)->quit();
            }
        });
        if (watched != nullptr) {
            watched->installEventFilter(this);
        }
    }
    // The first tick from now on that finds `done` true is the end, and quits `loop`.
    void EndWhen(std::function<bool()> done, QEventLoop& loop) {
        done_ = std::move(done);
        loop_ = &loop;
        end_ = {};
    }
    // Forgets the ticks so far.
    void Start() {
        ticks_.assign(1, Clock::now());
        callsAtTick_.assign(1, calls_);
        timer_.start();
    }
    void Stop() {
        timer_.stop();
        loop_ = nullptr;
    }
    Clock::time_point End() const { return end_; }

    using Span = std::pair<Clock::time_point, Clock::time_point>;

    // The gaps that overlap [from, to].
    Gaps Between(Clock::time_point from, Clock::time_point to) const {
        return Within({{from, to}});
    }

    // The gaps that overlap any of the spans.
    Gaps Within(const std::vector<Span>& spans) const {
        std::vector<double> gaps;
        Gaps result;
        for (std::size_t i = 1; i < ticks_.size(); ++i) {
            if (std::none_of(spans.begin(), spans.end(), [&](const Span& span) {
                    return ticks_[i] > span.first && ticks_[i - 1] < span.second;
                })) {
                continue;
            }
            const double gap = Ms(ticks_[i] - ticks_[i - 1]);
            const std::size_t calls = callsAtTick_[i] - callsAtTick_[i - 1];
            if (gap > result.maxMs) {
                result.maxMs = gap;
                result.callsInLongest = calls;
            }
            result.mostCalls = std::max(result.mostCalls, calls);
            result.over20 += gap > 20 ? 1 : 0;
            result.over50 += gap > 50 ? 1 : 0;
            result.over100 += gap > 100 ? 1 : 0;
            gaps.push_back(gap);
        }
        result.count = gaps.size();
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            result.p99Ms = gaps[std::min(gaps.size() - 1, std::size_t(double(gaps.size()) * 0.99))];
        }
        return result;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        calls_ += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }

private:
    QTimer timer_;
    std::function<bool()> done_;
    QEventLoop* loop_ = nullptr;
    std::vector<Clock::time_point> ticks_;
    std::vector<std::size_t> callsAtTick_;
    std::size_t calls_ = 0;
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

// Painting waits for a window's first exposure, which comes through the event queue.
inline void WaitExposed(QWidget& widget, const char* what) {
    if (!WaitFor([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); })) {
        throw std::runtime_error(std::string(what) + " was never exposed");
    }
}

// Sounds are only counted: a day's worth recorded one by one would be the benchmark's own memory.
class CountedSounds : public platform::SoundPlayer {
public:
    void Play(const QString&) override { ++played; }
    std::size_t played = 0;
};

// The main window on a fresh program folder, shown, with the settings loaded; not connected.
struct ShownWindow {
    ShownWindow() {
        folder.Write("ERRORLOG.TXT", {});
        form = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
        form->CreateDialogs();
        // The benchmarks measure the window, not the servers' pace: the lines their clicks cause
        // (NAMES, LIST, PART) go at once, as a step that waits for the server to get one blocks
        // the window's thread, and with it the send queue's timer.
        form->OptionsForm()->Settings().SetNumber("SendBurstLines", 999);
        form->show();
        WaitExposed(*form, "the main window");
        // The bare folder has no welcome text; start-up says so in the error log, which from
        // here on must stay empty.
        folder.Write("ERRORLOG.TXT", {});
    }
    virtual ~ShownWindow() { form.reset(); }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    CountedSounds sounds;
    testsupport::RecordingDesktop desktop;
    std::unique_ptr<TMainForm> form;
};

// The same window connected to the fake server through the connect dialog as a user fills it
// in, registered as "me".
struct Window : ShownWindow {
    Window() {
        dialogs.AnswerModal([&](QDialog&) {
            form->LoginForm->ServerHost->setText("127.0.0.1");
            form->LoginForm->ServerPort->setText(QString::number(server.Port()));
            form->LoginForm->Channel->setText("");
            form->LoginForm->Username->setText("me");
            form->LoginForm->TlsChk->setChecked(tlsFlood);
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        if (!server.WaitForClient()) {
            throw std::runtime_error("the window never connected");
        }
        server.SendLine(":irc.test 004 me irc.test v1 iosw biklmnopstv");
        if (!WaitFor([&] { return form->Net().CurrentNickname == "me"; })) {
            throw std::runtime_error("the window never took the welcome");
        }
    }
    ~Window() override {
        form->GoDisconnect();
        form.reset();
    }

    // The server puts the user in these rooms; returns once the last one has its tab.
    void Join(const std::vector<std::string>& rooms) {
        std::string joins;
        for (const std::string& room : rooms) {
            joins += ":me!~me@127.0.0.1 JOIN :" + room + "\r\n";
        }
        server.SendRaw(joins);
        if (!WaitFor(
                [&] { return form->FindConversationTab(QString::fromStdString(rooms.back())); })) {
            throw std::runtime_error("the window never joined " + rooms.back());
        }
    }

    std::unique_ptr<FakeIrcServer> serverOwner = FloodServer();
    FakeIrcServer& server = *serverOwner;
};

// The server's listing: 321, `rows` rooms in no particular order, 323.
class ListingScript {
public:
    explicit ListingScript(int rows) : order_(std::size_t(rows)) {
        std::iota(order_.begin(), order_.end(), 0);
        std::shuffle(order_.begin(), order_.end(), random_);
    }
    static std::string Name(int number) {
        char name[16];
        std::snprintf(name, sizeof name, "#room%06d", number);
        return name;
    }
    int Lines() const { return int(order_.size()) + 2; }

    bool Next(std::string& out) {
        const std::size_t at = next_++;
        if (at == 0) {
            out += ":irc.test 321 me Channel :Users  Name\r\n";
        } else if (at <= order_.size()) {
            out += ":irc.test 322 me " + Name(order_[at - 1]) + " " +
                   std::to_string(1 + random_() % 2000) + " :[+nt] a room about " +
                   std::to_string(order_[at - 1]) + " and friends\r\n";
        } else if (at == order_.size() + 1) {
            out += ":irc.test 323 me :End of LIST\r\n";
        } else {
            return false;
        }
        return true;
    }

private:
    std::mt19937 random_{4242};
    std::vector<int> order_;
    std::size_t next_ = 0;
};

// A room's names as servers send them: 353 lines of about 400 bytes of names, then 366.
inline std::vector<std::string> NamesLines(const std::string& room,
                                           const std::vector<std::string>& names) {
    constexpr std::size_t kLineBytes = 400;
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& name : names) {
        if (line.size() >= kLineBytes) {
            lines.push_back(":irc.test 353 me = " + room + " :" + line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + name;
    }
    lines.push_back(":irc.test 353 me = " + room + " :" + line);
    lines.push_back(":irc.test 366 me " + room + " :End of /NAMES list.");
    return lines;
}

// Sends a script's lines to the window while `probe` ticks, until `done` holds, and gives the
// figures every window case reports; `never` says what failed when it does not. settle_ms runs
// from the last line handed to the connection to the tick that saw `done`.
template <typename Script>
Figures MeasureFlood(Window& window, Script& script, std::function<bool()> done, const char* never,
                     Probe& probe) {
    Figures figures;
    figures["rss_before_mib"] = StatusMiB("VmRSS");
    QEventLoop loop;
    probe.EndWhen(std::move(done), loop);
    const double cpuBefore = ProcessCpuMs();
    const Sent sent = SendWhileLoopRuns(window.server, script, loop);
    const double cpuAfter = ProcessCpuMs();
    if (!sent.ok || probe.End() == Clock::time_point{}) {
        throw std::runtime_error(never);
    }
    const double wallMs = Ms(probe.End() - sent.start);
    figures["lines"] = script.Lines();
    figures["wall_ms"] = wallMs;
    figures["cpu_ms"] = cpuAfter - cpuBefore - sent.cpuMs;
    figures["lines_per_s"] = script.Lines() / wallMs * 1e3;
    figures["settle_ms"] = Ms(probe.End() - sent.end);
    const Gaps gaps = probe.Between(sent.start, probe.End());
    figures["gap_max_ms"] = gaps.maxMs;
    figures["gap_p99_ms"] = gaps.p99Ms;
    figures["gaps_over_50"] = double(gaps.over50);
    figures["peak_mib"] = StatusMiB("VmHWM");
    return figures;
}

// The same with a probe of its own for this flood alone.
template <typename Script>
Figures MeasureFlood(Window& window, Script& script, std::function<bool()> done,
                     const char* never) {
    Probe probe;
    probe.Start();
    Figures figures = MeasureFlood(window, script, std::move(done), never, probe);
    probe.Stop();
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

// The application of a window benchmark: offscreen unless the environment names a platform,
// and without Qt's note, for every window, that the offscreen platform has no tray.
inline std::unique_ptr<QApplication> OffscreenApplication(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    QLoggingCategory::setFilterRules("qt.core.qobject.connect=false");
    return app;
}

// The case's side of RunInChild: runs the case and prints its figures after "FIGURES", or
// "FAILED" and what went wrong; returns the process's exit code.
inline int RunAsChild(int& argc, char** argv, const std::function<Figures()>& runCase) {
    const auto app = OffscreenApplication(argc, argv);
    try {
        const Figures figures = runCase();
        std::printf("FIGURES");
        for (const auto& [key, value] : figures) {
            std::printf(" %s %.3f", key.c_str(), value);
        }
        std::printf("\n");
        return 0;
    } catch (const std::exception& e) {
        std::printf("FAILED %s\n", e.what());
        return 1;
    }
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

// The command line of a benchmark that runs each case in a process of its own: the sizes given
// with `sizeOption` or with --lines (which RunInChild passes on), --runs, the case a child process
// runs (--case), and the cases named among `known`. False for anything else.
struct CaseArguments {
    std::vector<int> sizes;
    int runs = 1;
    std::string childCase;
    std::vector<std::string> cases;
};

inline bool ReadCaseArguments(int argc, char** argv, const std::string& sizeOption,
                              const std::vector<std::string>& known, CaseArguments& read) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((arg == sizeOption || arg == "--lines") && hasValue) {
            read.sizes.push_back(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--rows" && hasValue) {
            ++i; // passed to every case by RunInChild
        } else if (arg == "--runs" && hasValue) {
            read.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--case" && hasValue) {
            read.childCase = argv[++i];
        } else if (std::find(known.begin(), known.end(), arg) != known.end()) {
            read.cases.push_back(arg);
        } else {
            return false;
        }
    }
    if (read.cases.empty()) {
        read.cases = known;
    }
    return true;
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
