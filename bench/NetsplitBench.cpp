// A netsplit and a huge room against the real main window (offscreen), from the fake server. Each
// case runs in a process of its own:
//   split-shown    a room of N users is shown; all N quit at once, then all N join again.
//   split-hidden   the same room with another, small room shown: the quits reach the shown list
//                  (none of them is in it) and the joins are written to the hidden room's log.
//   names-modes    a room of 2N users is shown: its names come in many lines, then every one of
//                  them is made an operator, one mode line each.
// Every storm ends with a message to the shown room; a storm is over when the pane shows that
// message and the user list holds what the storm leaves. Figures per storm: settle (from the last
// line handed to the connection to the settled window), wall time from the first line, processor
// time, the longest and 99th percentile gap between ticks of a 10 ms timer on the window's thread,
// and the process's peak memory so far.
//
// A storm happens once, so this is a plain program printing a table. The machine may be shared:
// run it several times (--runs).
//   cmake --build BUILD --target netsplit_bench -j2
//   BUILD/bench/netsplit_bench                   every case, 5 000 users (10 000 in names-modes)
//   BUILD/bench/netsplit_bench --users 1000 --runs 3 split-shown

#include "MainUnit.h"
#include "RoomFrameUnit.h"
#include "WindowFlood.h"

#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

using namespace windowflood;

const std::string kBig = "#big";
const std::string kSmall = "#small";

// The users of the big room: mixed letter case, and every status sign among them.
std::string User(int n) {
    return (n % 3 == 0 ? "Nick" : "nick") + std::to_string(n);
}

std::string Signed(int n) {
    static const char* const kSigns[] = {"", "", "", "", "@", "+", "+", "%", "~", "&"};
    return kSigns[n % 10] + User(n);
}

std::string Prefix(const std::string& nick) {
    return ":" + nick + "!~" + nick + "@split.example.net ";
}

std::string MarkerText(const char* storm) {
    return std::string("end of the ") + storm;
}

// Lines made from a function of their number, then the marker message to the shown room.
class Storm {
public:
    Storm(int lines, std::function<std::string(int)> line, std::string shown, const char* name)
        : lines_(lines), line_(std::move(line)), shown_(std::move(shown)), name_(name) {}
    int Lines() const { return lines_ + 1; }
    bool Next(std::string& out) {
        if (next_ > lines_) {
            return false;
        }
        out += next_ < lines_ ? line_(next_)
                              : Prefix("marker") + "PRIVMSG " + shown_ + " :" + MarkerText(name_);
        out += "\r\n";
        ++next_;
        return true;
    }

private:
    int lines_;
    std::function<std::string(int)> line_;
    std::string shown_;
    const char* name_;
    int next_ = 0;
};

// The names of `users` users and "@me" in 353 lines, then 366.
std::vector<std::string> NamesLines(const std::string& room, int users) {
    std::vector<std::string> names{"@me"};
    for (int n = 0; n < users; ++n) {
        names.push_back(Signed(n));
    }
    return windowflood::NamesLines(room, names);
}

struct Room {
    Window& window;
    std::string name;

    QToolButton* Tab() const {
        return window.form->FindConversationTab(QString::fromStdString(name));
    }
    void Join() const { window.Join({name}); }
    void Show(int users) const {
        Tab()->click();
        std::string names;
        for (const std::string& line : NamesLines(name, users)) {
            names += line + "\r\n";
        }
        window.server.SendRaw(names);
        if (!WaitFor([&] { return window.form->RoomFrame1->UserList->count() == users + 1; },
                     15 * 60 * 1000)) {
            throw std::runtime_error("the names of " + name + " never filled the list");
        }
    }
};

QListWidget& List(Window& window) {
    return *window.form->RoomFrame1->UserList;
}

// The pane shows the storm's marker and the list holds `entries` entries.
std::function<bool()> Settled(Window& window, const char* storm, int entries) {
    const QString marker = "<marker> " + QString::fromStdString(MarkerText(storm));
    return [&window, marker, entries] {
        return window.form->RoomFrame1->OutputArea->document()->lastBlock().text() == marker &&
               List(window).count() == entries;
    };
}

void Take(Figures& all, const std::string& storm, const Figures& figures) {
    for (const auto& [key, value] : figures) {
        all[storm + "." + key] = value;
    }
}

void CheckErrorLog(Window& window) {
    const QByteArray errors = window.folder.Read("ERRORLOG.TXT");
    if (!errors.isEmpty()) {
        throw std::runtime_error("the window logged: " + errors.left(200).toStdString());
    }
}

Figures RunSplit(int users, bool shown) {
    Window window;
    const Room big{window, kBig};
    const Room small{window, kSmall};
    big.Join();
    small.Join();
    big.Show(users); // the list's names, and a user list to check the quits against
    const std::string target = shown ? kBig : kSmall;
    if (!shown) {
        small.Show(20); // twenty of the big room's users are in it too
    }
    const int stays = 1; // "@me"
    Figures all;
    Storm quits(
        users, [](int n) { return Prefix(User(n)) + "QUIT :irc.left.net irc.right.net"; }, target,
        "quits");
    Take(all, "quit",
         MeasureFlood(window, quits, Settled(window, "quits", stays), "the quits never settled"));
    Storm joins(
        users, [](int n) { return Prefix(User(n)) + "JOIN :" + kBig; }, target, "joins");
    Take(all, "join",
         MeasureFlood(window, joins, Settled(window, "joins", shown ? users + 1 : stays),
                      "the joins never settled"));
    CheckErrorLog(window);
    return all;
}

Figures RunNamesModes(int users) {
    Window window;
    const Room big{window, kBig};
    big.Join();
    big.Tab()->click();
    std::vector<std::string> lines = NamesLines(kBig, users);
    Figures all;
    Storm names(
        int(lines.size()), [&lines](int n) { return lines[std::size_t(n)]; }, kBig, "names");
    Take(all, "names",
         MeasureFlood(window, names, Settled(window, "names", users + 1),
                      "the names never filled the list"));
    Storm modes(
        users, [](int n) { return Prefix("op") + "MODE " + kBig + " +o " + User(n); }, kBig,
        "modes");
    Take(all, "modes",
         MeasureFlood(window, modes, Settled(window, "modes", users + 1),
                      "the modes never settled"));
    for (int row = 0; row < List(window).count(); ++row) {
        if (!List(window).item(row)->text().startsWith(QLatin1Char('@'))) {
            throw std::runtime_error(
                "check failed: " + List(window).item(row)->text().toStdString() +
                " is no operator");
        }
    }
    CheckErrorLog(window);
    return all;
}

const char* const kCases[] = {"split-shown", "split-hidden", "names-modes"};

} // namespace

int main(int argc, char** argv) {
    CaseArguments arguments;
    if (!ReadCaseArguments(argc, argv, "--users", {std::begin(kCases), std::end(kCases)},
                           arguments)) {
        std::fprintf(stderr,
                     "usage: %s [--users N] [--runs N] [split-shown] [split-hidden] "
                     "[names-modes]\n",
                     argv[0]);
        return 2;
    }
    const int users = arguments.sizes.empty() ? 5000 : arguments.sizes.back();
    const int runs = arguments.runs;
    const std::string& childCase = arguments.childCase;
    if (!childCase.empty()) {
        return RunAsChild(argc, argv, [&] {
            return childCase == "names-modes" ? RunNamesModes(2 * users)
                                              : RunSplit(users, childCase == "split-shown");
        });
    }
    std::printf("Netsplit of %d users; names and modes of %d users.\n", users, 2 * users);
    std::printf("Load average before: %s; %ld processors.\n", LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-13s %3s %-6s %7s %10s %9s %9s %8s %8s %9s  %s\n", "case", "run", "storm",
                "lines", "settle ms", "wall ms", "cpu ms", "gap max", "gap p99", "peak MiB",
                "check");
    int failures = 0;
    for (const std::string& name : arguments.cases) {
        for (int run = 1; run <= runs; ++run) {
            std::string error;
            const Figures f = RunInChild(name, users, 0, error);
            failures += error.empty() ? 0 : 1;
            const std::vector<std::string> storms = name == "names-modes"
                                                        ? std::vector<std::string>{"names", "modes"}
                                                        : std::vector<std::string>{"quit", "join"};
            for (const std::string& storm : storms) {
                const auto cell = [&](const char* key, const char* format) {
                    return Cell(f, (storm + "." + key).c_str(), format);
                };
                std::printf("%-13s %3d %-6s %7s %10s %9s %9s %8s %8s %9s  %s\n", name.c_str(), run,
                            storm.c_str(), cell("lines", "%.0f").c_str(),
                            cell("settle_ms", "%.0f").c_str(), cell("wall_ms", "%.0f").c_str(),
                            cell("cpu_ms", "%.0f").c_str(), cell("gap_max_ms", "%.1f").c_str(),
                            cell("gap_p99_ms", "%.1f").c_str(), cell("peak_mib", "%.1f").c_str(),
                            error.empty() ? "ok" : error.c_str());
            }
            std::fflush(stdout);
        }
    }
    std::printf("\nGoals: settle <= 1000 ms, gap p99 <= 16 ms.\n");
    return failures == 0 ? 0 : 1;
}
