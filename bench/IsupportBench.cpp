// A server that never stops advertising: 005 lines of new tokens, one after the other, against
// the real main window (offscreen) and against the record of what the server advertises alone.
// Each case runs in a process of its own, so that each has its own peak memory:
//   window   a room of 500 users is shown; N 005 lines of 13 new tokens each arrive, then a
//            message to the room; the flood is over when the pane shows that message.
//   record   the same N lines read by TServerFeatures alone, as the window reads them.
// Run at two sizes, the figures tell whether the cost grows with the lines (linear) or faster,
// and whether memory stays bounded. Figures: wall and processor time, the longest and 99th
// percentile gap between ticks of a 10 ms timer on the window's thread, resident memory before
// and after, and the peak.
//
// A plain program that prints a table:
//   cmake --build BUILD --target isupport_bench -j2
//   BUILD/bench/isupport_bench                    both cases, 3 000 and 6 000 lines
//   BUILD/bench/isupport_bench --lines 6000 record

#include "MainUnit.h"
#include "RoomFrameUnit.h"
#include "ServerFeatures.h"
#include "WindowFlood.h"

#include <QListWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

using namespace windowflood;

constexpr int kTokensPerLine = 13;
constexpr int kUsers = 500;
const std::string kRoom = "#big";
const std::string kMarker = "the tokens are over";

// Line `n` of the flood: 13 tokens no line before it named.
std::string IsupportLine(int n) {
    std::string line = ":irc.test 005 me";
    for (int t = 0; t < kTokensPerLine; ++t) {
        line += " X" + std::to_string(n) + "T" + std::to_string(t) + "=value" + std::to_string(t);
    }
    return line + " :are supported by this server";
}

class IsupportScript {
public:
    explicit IsupportScript(int lines) : lines_(lines) {}
    int Lines() const { return lines_ + 1; }
    bool Next(std::string& out) {
        if (next_ > lines_) {
            return false;
        }
        out +=
            next_ < lines_ ? IsupportLine(next_) : ":bob!~bob@h PRIVMSG " + kRoom + " :" + kMarker;
        out += "\r\n";
        ++next_;
        return true;
    }

private:
    int lines_;
    int next_ = 0;
};

Figures RunWindow(int lines) {
    Window window;
    window.Join({kRoom});
    window.form->FindConversationTab(QString::fromStdString(kRoom))->click();
    std::vector<std::string> names{"@me"};
    for (int n = 0; n < kUsers; ++n) {
        names.push_back((n % 5 == 0 ? "@" : "") + std::string("nick") + std::to_string(n));
    }
    std::string bytes;
    for (const std::string& line : NamesLines(kRoom, names)) {
        bytes += line + "\r\n";
    }
    window.server.SendRaw(bytes);
    QListWidget& list = *window.form->RoomFrame1->UserList;
    if (!WaitFor([&] { return list.count() == kUsers + 1; }, 60000)) {
        throw std::runtime_error("the names never filled the list");
    }
    IsupportScript script(lines);
    const QString marker = "<bob> " + QString::fromStdString(kMarker);
    QTextDocument& pane = *window.form->RoomFrame1->OutputArea->document();
    Figures figures = MeasureFlood(
        window, script, [&] { return pane.lastBlock().text() == marker; },
        "the message after the tokens never showed");
    figures["rss_after_mib"] = StatusMiB("VmRSS");
    const QByteArray errors = window.folder.Read("ERRORLOG.TXT");
    if (!errors.isEmpty()) {
        throw std::runtime_error("the window logged: " + errors.left(200).toStdString());
    }
    return figures;
}

Figures RunRecord(int lines) {
    std::vector<QString> text;
    text.reserve(std::size_t(lines));
    for (int n = 0; n < lines; ++n) {
        // As the window gets it: the sender gone.
        const std::string line = IsupportLine(n);
        text.push_back(QString::fromStdString(line.substr(line.find(' ') + 1)));
    }
    Figures figures;
    figures["rss_before_mib"] = StatusMiB("VmRSS");
    TServerFeatures features;
    const double cpuBefore = ProcessCpuMs();
    const auto start = Clock::now();
    for (const QString& line : text) {
        features.ReadIsupport(line);
    }
    figures["wall_ms"] = Ms(Clock::now() - start);
    figures["cpu_ms"] = ProcessCpuMs() - cpuBefore;
    figures["rss_after_mib"] = StatusMiB("VmRSS");
    figures["peak_mib"] = StatusMiB("VmHWM");
    figures["lines"] = lines;
    return figures;
}

const char* const kCases[] = {"window", "record"};

} // namespace

int main(int argc, char** argv) {
    CaseArguments arguments;
    if (!ReadCaseArguments(argc, argv, "--lines", {std::begin(kCases), std::end(kCases)},
                           arguments)) {
        std::fprintf(stderr, "usage: %s [--lines N]... [--runs N] [window] [record]\n", argv[0]);
        return 2;
    }
    const std::vector<int> sizes =
        arguments.sizes.empty() ? std::vector<int>{3000, 6000} : arguments.sizes;
    if (!arguments.childCase.empty()) {
        return RunAsChild(argc, argv, [&] {
            return arguments.childCase == "record" ? RunRecord(sizes.front())
                                                   : RunWindow(sizes.front());
        });
    }
    std::printf("005 lines of %d new tokens each; the window shows a room of %d users.\n",
                kTokensPerLine, kUsers);
    std::printf("Load average before: %s; %ld processors.\n", LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-7s %3s %7s %9s %9s %8s %8s %10s %10s %9s  %s\n", "case", "run", "lines",
                "wall ms", "cpu ms", "gap max", "gap p99", "rss before", "rss after", "peak MiB",
                "check");
    int failures = 0;
    for (const std::string& name : arguments.cases) {
        for (const int size : sizes) {
            for (int run = 1; run <= arguments.runs; ++run) {
                std::string error;
                const Figures f = RunInChild(name, size, 0, error);
                failures += error.empty() ? 0 : 1;
                std::printf(
                    "%-7s %3d %7d %9s %9s %8s %8s %10s %10s %9s  %s\n", name.c_str(), run, size,
                    Cell(f, "wall_ms", "%.0f").c_str(), Cell(f, "cpu_ms", "%.0f").c_str(),
                    Cell(f, "gap_max_ms", "%.1f").c_str(), Cell(f, "gap_p99_ms", "%.1f").c_str(),
                    Cell(f, "rss_before_mib", "%.1f").c_str(),
                    Cell(f, "rss_after_mib", "%.1f").c_str(), Cell(f, "peak_mib", "%.1f").c_str(),
                    error.empty() ? "ok" : error.c_str());
                std::fflush(stdout);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
