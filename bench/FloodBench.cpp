// A busy server flooding the real main window (offscreen), measured as the user lives it, with
// the same bytes read by the engine alone for scale. Four cases, each in a process of its own so
// that each has its own peak memory:
//   window       joined to ten rooms, one of them shown: 70% of the lines are messages to the
//                shown room, 20% to the nine others, 5% private messages from four nicknames,
//                5% visitors joining, leaving and quitting; the last line is a message to the
//                shown room, and the flood ends when the pane shows it.
//   list         the rooms dialog open, the server's listing (321, the rows, 323); the flood ends
//                when every row is in the list and the listing is over.
//   engine       the engine without a window reading the window case's bytes, every event
//                handler attached and doing nothing; the flood ends at the last line read.
//   engine-list  the same for the listing's bytes.
//   networks     four networks at once, each joined to ten rooms and flooded with a quarter of
//                the window case's lines by a server of its own; the first network's first room
//                shown. Then a fifth network idles in ten rooms: what it adds to memory.
// Figures: lines per second from the first byte sent to the last line's effect, processor time
// of the process over that span (without the fake server's sending thread), the longest gap and
// the 99th percentile gap between ticks of a 10 ms timer on the window's thread, and peak
// resident memory (VmHWM). After the flood the window case checks every conversation: its log,
// and the shown room's pane, must end with exactly the lines the flood sent it (400 to 500 of
// them once it had that many); the list case checks that every room is listed.
//
// A flood happens once, so this is a plain program printing a table, not a repeated benchmark
// loop. Figures on a shared machine vary: run it several times.
//   cmake --build BUILD --target flood_bench -j2
//   BUILD/bench/flood_bench                      all four cases, full size
//   BUILD/bench/flood_bench --short              20 000 lines and 10 000 rows, for a quick run
//   BUILD/bench/flood_bench --runs 3 window      one case, three times
//   BUILD/bench/flood_bench --short --tls window engine   the same floods over TLS
//   Options: --lines N, --rows N, --runs N, --tls; NORVALE_FLOOD_SHORT=1 does what --short does.

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "LoginUnit.h"
#include "MainUnit.h"
#include "RecordingDesktop.h"
#include "RecordingSoundPlayer.h"
#include "RichText.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"
#include "WindowFlood.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace windowflood;

constexpr int kRooms = 10;     // rooms joined; the first is shown
constexpr int kPrivates = 4;   // nicknames writing privately
constexpr int kChatters = 60;  // nicknames writing in the rooms
constexpr int kVisitors = 300; // nicknames that join, leave and quit
constexpr int kLogKeeps = 400; // a log cut down keeps this many lines
constexpr int kLogHolds = 500; // and holds at most this many

std::string RoomName(int room) {
    return "#chan" + std::to_string(room);
}

std::string PrivateNick(int n) {
    return "pal" + std::to_string(n + 1);
}

// The window case's flood, line by line, from a fixed seed: the same lines every time, so the
// check after the flood can run the script again to learn what each conversation was sent.
class FloodScript {
public:
    // Called for each line a conversation gets, with the line as the pane shows it.
    using Effect = std::function<void(const std::string& conversation, const std::string& line)>;

    explicit FloodScript(int lines) : lines_(lines), visitorRoom_(kVisitors, -1) {}

    static std::string LastText() { return "end of the flood"; }
    int Lines() const { return lines_; }

    // Appends the next line with its CR LF; false once every line is out.
    bool Next(std::string& out, const Effect& effect = {}) {
        if (sent_ >= lines_) {
            return false;
        }
        const int seq = sent_++;
        if (sent_ == lines_) {
            Message(out, effect, "nick10", RoomName(0), LastText());
            return true;
        }
        const unsigned pick = random_() % 100;
        if (pick < 90) {
            const int room = pick < 70 ? 0 : 1 + int(random_() % (kRooms - 1));
            const std::string from = Chatter();
            Message(out, effect, from, RoomName(room), Text(seq));
        } else if (pick < 95) {
            const std::string from = PrivateNick(int(random_() % kPrivates));
            const std::string text = Text(seq);
            out += ":" + from + "!~" + from + "@home.example.org PRIVMSG me :" + text + "\r\n";
            Tell(effect, from, "<" + from + "> " + text);
        } else {
            Visit(out, effect);
        }
        return true;
    }

private:
    std::string Chatter() { return "nick" + std::to_string(10 + random_() % kChatters); }

    // Chat of 20 to 120 characters, numbered so that no two lines are alike.
    std::string Text(int seq) {
        static const char* const kWords[] = {
            "anyone", "tried", "the", "new",  "build", "on",  "laptop", "yet",   "meeting",
            "moved",  "to",    "a",   "room", "lol",   "fix", "pushed", "check", "config"};
        std::string text = "line " + std::to_string(seq);
        const std::size_t length = 20 + random_() % 101;
        while (text.size() < length) {
            text += ' ';
            text += kWords[random_() % std::size(kWords)];
        }
        return text;
    }

    void Message(std::string& out, const Effect& effect, const std::string& from,
                 const std::string& room, const std::string& text) {
        out +=
            ":" + from + "!~" + from + "@host.example.net PRIVMSG " + room + " :" + text + "\r\n";
        Tell(effect, room, "<" + from + "> " + text);
    }

    // A visitor outside the rooms joins one; one inside leaves it or quits. The window's user
    // list belongs to the shown room, so only a visitor in that room has a quit to show.
    void Visit(std::string& out, const Effect& effect) {
        const int visitor = int(random_() % kVisitors);
        const std::string nick = "guest" + std::to_string(visitor);
        const std::string prefix = ":" + nick + "!~" + nick + "@visit.example.com ";
        int& room = visitorRoom_[std::size_t(visitor)];
        if (room < 0) {
            room = int(random_() % kRooms);
            out += prefix + "JOIN :" + RoomName(room) + "\r\n";
            Tell(effect, RoomName(room), "*** " + nick + " has joined the room.");
        } else if (random_() % 2 == 0) {
            out += prefix + "PART " + RoomName(room) + " :see you\r\n";
            Tell(effect, RoomName(room), "*** " + nick + " has left the room.");
            room = -1;
        } else {
            out += prefix + "QUIT :Quit: gone for now\r\n";
            if (room == 0) {
                Tell(effect, RoomName(0), "*** " + nick + " has Quit. (Quit: gone for now)");
            }
            room = -1;
        }
    }

    static void Tell(const Effect& effect, const std::string& conversation,
                     const std::string& line) {
        if (effect) {
            effect(conversation, line);
        }
    }

    int lines_;
    int sent_ = 0;
    std::mt19937 random_{20240601};
    std::vector<int> visitorRoom_;
};

QStringList DocumentLines(const QTextDocument& doc) {
    return richtext::LineCount(doc) == 0 ? QStringList{}
                                         : richtext::PlainText(doc).split(QLatin1Char('\n'));
}

// What went wrong with a conversation's lines, or empty: they must be the last of the lines it
// was sent, all of them up to 400, then 400 to 500 of them.
std::string CheckTail(const std::string& name, const char* where, const QStringList& got,
                      const std::deque<std::string>& sent, int total) {
    const int fewest = std::min(total, kLogKeeps);
    const int most = std::min(total, kLogHolds);
    if (got.size() < fewest || got.size() > most) {
        return name + " " + where + ": " + std::to_string(got.size()) + " lines, expected " +
               std::to_string(fewest) + " to " + std::to_string(most);
    }
    for (qsizetype i = 0; i < got.size(); ++i) {
        const std::string& expected = sent[sent.size() - std::size_t(got.size() - i)];
        if (got[i].toStdString() != expected) {
            return name + " " + where + " line " + std::to_string(i) + ": \"" +
                   got[i].toStdString() + "\", expected \"" + expected + "\"";
        }
    }
    return {};
}

Figures RunWindowFlood(int lines) {
    Window window;
    TMainForm& form = *window.form;
    std::vector<std::string> rooms;
    for (int room = 0; room < kRooms; ++room) {
        rooms.push_back(RoomName(room));
    }
    window.Join(rooms);
    form.FindConversationTab(QString::fromStdString(RoomName(0)))->click();
    QTextDocument& pane = *form.RoomFrame1->OutputArea->document();
    const QString lastLine = "<nick10> " + QString::fromStdString(FloodScript::LastText());

    Figures figures = MeasureFlood<FloodScript>(
        window, lines, [&] { return pane.lastBlock().text() == lastLine; },
        "the flood's last line never showed");

    // What each conversation was sent, its last lines kept.
    std::map<std::string, std::deque<std::string>> sent;
    std::map<std::string, int> totals;
    for (int room = 0; room < kRooms; ++room) {
        sent[RoomName(room)].push_back("*** You have joined room " + RoomName(room));
        totals[RoomName(room)] = 1;
    }
    FloodScript again(lines);
    std::string scratch;
    while (again.Next(scratch, [&](const std::string& conversation, const std::string& line) {
        std::deque<std::string>& tail = sent[conversation];
        tail.push_back(line);
        if (tail.size() > std::size_t(kLogHolds)) {
            tail.pop_front();
        }
        ++totals[conversation];
    })) {
        scratch.clear();
    }
    // Logs still being written when the last line showed get a moment to land.
    std::string problem;
    WaitFor(
        [&] {
            problem.clear();
            for (const auto& [name, tail] : sent) {
                const QString conversation = QString::fromStdString(name);
                QFile file(form.Net().LogStore().ConversationLogPath(conversation));
                QTextDocument log;
                richtext::Load(log, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
                problem = CheckTail(name, "log", DocumentLines(log), tail, totals[name]);
                if (problem.empty() && name == RoomName(0)) {
                    problem = CheckTail(name, "pane", DocumentLines(pane), tail, totals[name]);
                }
                if (!problem.empty()) {
                    return false;
                }
            }
            return true;
        },
        5000);
    const QByteArray errors = window.folder.Read("ERRORLOG.TXT");
    if (problem.empty() && !errors.isEmpty()) {
        problem = "the window logged: " + errors.left(200).toStdString();
    }
    if (!problem.empty()) {
        throw std::runtime_error("check failed: " + problem);
    }
    figures["conversations_checked"] = double(sent.size());
    return figures;
}

// Several networks at once: the window connected to `networks` servers (each a network of its
// own, joined to ten rooms; the first network's first room shown), every server sending its own
// window flood of lines / networks lines at the same time. The flood ends when every network has
// read and taken all of its lines. Then one more network connects and idles in ten rooms: what it
// adds to resident memory.
Figures RunNetworksFlood(int lines, int networks) {
    Window window;
    TMainForm& form = *window.form;
    std::vector<std::string> rooms;
    for (int room = 0; room < kRooms; ++room) {
        rooms.push_back(RoomName(room));
    }
    const auto connectAnother = [&](FakeIrcServer& server) -> TNetwork& {
        window.dialogs.AnswerModal([&](QDialog&) {
            form.LoginForm->ServerHost->setText("127.0.0.1");
            form.LoginForm->ServerPort->setText(QString::number(server.Port()));
            form.LoginForm->Channel->setText("");
            form.LoginForm->Username->setText("me");
            form.LoginForm->TlsChk->setChecked(tlsFlood);
            form.LoginForm->GoBtnClick();
            return form.LoginForm->result();
        });
        form.ConnectAnother1Click();
        if (!server.WaitForClient()) {
            throw std::runtime_error("another network never connected");
        }
        TNetwork& network = form.Net();
        std::string welcome = ":irc.test 004 me irc.test v1 iosw biklmnopstv\r\n";
        for (const std::string& room : rooms) {
            welcome += ":me!~me@127.0.0.1 JOIN :" + room + "\r\n";
        }
        server.SendRaw(welcome);
        if (!WaitFor([&] {
                return network.Conversations().FindConversationTab(
                           QString::fromStdString(rooms.back())) != nullptr;
            })) {
            throw std::runtime_error("another network never joined its rooms");
        }
        return network;
    };
    window.Join(rooms);
    std::vector<TNetwork*> all{&form.Net()};
    std::vector<std::unique_ptr<FakeIrcServer>> servers;
    for (int n = 1; n < networks; ++n) {
        servers.push_back(FloodServer());
        all.push_back(&connectAnother(*servers.back()));
    }
    std::vector<FakeIrcServer*> floodServers{&window.server};
    for (const auto& server : servers) {
        floodServers.push_back(server.get());
    }
    form.TabButton(*all.front(), *all.front()->Conversations().FindConversationTab(
                                     QString::fromStdString(RoomName(0))))
        ->click();
    if (&form.Net() != all.front()) {
        throw std::runtime_error("the first network's room is not shown");
    }

    const int each = std::max(2, lines / networks);
    std::vector<quint64> readBefore;
    for (TNetwork* network : all) {
        readBefore.push_back(network->IdIRC1->LinesRead());
    }
    Figures figures;
    figures["rss_before_mib"] = StatusMiB("VmRSS");
    Probe probe;
    probe.Start();
    QEventLoop loop;
    probe.EndWhen(
        [&] {
            for (std::size_t n = 0; n < all.size(); ++n) {
                if (all[n]->IdIRC1->LinesRead() - readBefore[n] < quint64(each) ||
                    all[n]->QueuedEventCount() != 0) {
                    return false;
                }
            }
            return true;
        },
        loop);
    const double cpuBefore = ProcessCpuMs();
    std::vector<std::unique_ptr<FloodScript>> scripts;
    std::vector<std::unique_ptr<Sender>> senders;
    QTimer::singleShot(15 * 60 * 1000, &loop, &QEventLoop::quit);
    for (FakeIrcServer* server : floodServers) {
        scripts.push_back(std::make_unique<FloodScript>(each));
        senders.push_back(std::make_unique<Sender>(*server, *scripts.back()));
    }
    loop.exec();
    double senderCpu = 0;
    Clock::time_point start = Clock::time_point::max();
    bool ok = true;
    for (const auto& sender : senders) {
        sender->Join();
        senderCpu += sender->CpuMs();
        start = std::min(start, sender->Start());
        ok = ok && sender->Ok();
    }
    const double cpuAfter = ProcessCpuMs();
    probe.Stop();
    if (!ok || probe.End() == Clock::time_point{}) {
        throw std::runtime_error("the networks never took their floods");
    }
    const double wallMs = Ms(probe.End() - start);
    figures["lines"] = double(each) * double(all.size());
    figures["wall_ms"] = wallMs;
    figures["cpu_ms"] = cpuAfter - cpuBefore - senderCpu;
    figures["lines_per_s"] = figures["lines"] / wallMs * 1e3;
    const Gaps gaps = probe.Between(start, probe.End());
    figures["gap_max_ms"] = gaps.maxMs;
    figures["gap_p99_ms"] = gaps.p99Ms;
    figures["gaps_over_50"] = double(gaps.over50);
    figures["peak_mib"] = StatusMiB("VmHWM");

    // One more network, idle in its ten rooms, once the others have settled.
    for (TNetwork* network : all) {
        network->FlushLogs();
    }
    WaitFor([] { return false; }, 1000);
    const double idleBefore = StatusMiB("VmRSS");
    servers.push_back(FloodServer());
    connectAnother(*servers.back());
    WaitFor([] { return false; }, 1000);
    figures["idle_network_mib"] = StatusMiB("VmRSS") - idleBefore;
    return figures;
}

Figures RunListFlood(int rows) {
    Window window;
    TRoomsForm& rooms = *window.form->RoomsForm;
    const QAbstractItemModel& model = *rooms.RoomListView->model();
    rooms.show();
    if (!WaitFor([&] { return rooms.windowHandle() && rooms.windowHandle()->isExposed(); }) ||
        !window.server.Received().WaitForLine("LIST")) {
        throw std::runtime_error("the rooms dialog never asked for the list");
    }
    Figures figures = MeasureFlood<ListingScript>(
        window, rows, [&] { return !rooms.IsListing() && model.rowCount() == rows; },
        "the listing never filled the list");

    QStringList names = rooms.RowTexts(0);
    std::sort(names.begin(), names.end());
    for (int i = 0; i < rows; ++i) {
        if (names.value(i).trimmed().toStdString() != ListingScript::Name(i)) {
            throw std::runtime_error("check failed: row " + std::to_string(i) + " is \"" +
                                     names.value(i).toStdString() + "\", expected " +
                                     ListingScript::Name(i));
        }
    }
    figures["conversations_checked"] = 1;
    return figures;
}

template <typename... Events> void AttachNothing(Events&... events) {
    ((events = [](auto&&...) {}), ...);
}

// The engine alone, every handler attached and doing nothing; the reader counts lines.
template <typename Script> Figures RunEngineFlood(Script& script, int lines) {
    const std::unique_ptr<FakeIrcServer> serverOwner = FloodServer();
    FakeIrcServer& server = *serverOwner;
    TIdIRC irc;
    irc.SetUseTLS(tlsFlood);
    std::mutex mutex;
    std::condition_variable allRead;
    int read = 0;
    const int expected = lines + 1; // the welcome first
    Clock::time_point end{};
    // A read time-out dispatches an empty line: only the server's lines count.
    irc.OnRaw = [&](TIdContext*, bool in, const std::string& line) {
        if (in && !line.empty()) {
            const std::lock_guard lock(mutex);
            ++read;
            if (read == expected) {
                end = Clock::now();
            }
            if (read == 1 || read == expected) {
                allRead.notify_all();
            }
        }
    };
    AttachNothing(irc.OnStatus, irc.OnConnected, irc.OnDisconnected, irc.OnServerWelcome,
                  irc.OnPingPong, irc.OnPrivateMessage, irc.OnNotice, irc.OnRehash, irc.OnSummon,
                  irc.OnWallops, irc.OnIsOnIRC, irc.OnJoin, irc.OnPart, irc.OnTopic, irc.OnKick,
                  irc.OnMOTD, irc.OnInviting, irc.OnInvite, irc.OnBanListReceived,
                  irc.OnExceptionListReceived, irc.OnInvitationListReceived,
                  irc.OnServerListReceived, irc.OnNicknamesListReceived,
                  irc.OnServerUsersListReceived, irc.OnServerStatsReceived,
                  irc.OnKnownServersListReceived, irc.OnUserInfoReceived, irc.OnWho, irc.OnWhoIs,
                  irc.OnWhoWas, irc.OnChannelMode, irc.OnUserMode, irc.OnNicknameChange, irc.OnKill,
                  irc.OnQuit, irc.OnServerTime, irc.OnService, irc.OnServerVersion);
    irc.SetHost("127.0.0.1");
    irc.SetPort(server.Port());
    irc.SetNickname("me");
    irc.SetUsername("me");
    irc.Connect();
    if (!server.WaitForClient()) {
        throw std::runtime_error("engine: connect");
    }
    server.SendLine(":irc.test 004 me irc.test v1 iosw biklmnopstv");
    {
        std::unique_lock lock(mutex);
        if (!allRead.wait_for(lock, std::chrono::seconds(10), [&] { return read >= 1; })) {
            throw std::runtime_error("engine: no welcome");
        }
    }
    Figures figures;
    figures["rss_before_mib"] = StatusMiB("VmRSS");
    const double cpuBefore = ProcessCpuMs();
    Sender sender(server, script);
    {
        std::unique_lock lock(mutex);
        allRead.wait_for(lock, std::chrono::minutes(15), [&] { return read >= expected; });
    }
    const double cpuAfter = ProcessCpuMs();
    sender.Join();
    irc.Disconnect();
    if (!sender.Ok() || end == Clock::time_point{}) {
        throw std::runtime_error("engine: read " + std::to_string(read - 1) + " of " +
                                 std::to_string(lines) + " lines");
    }
    const double wallMs = Ms(end - sender.Start());
    figures["lines"] = lines;
    figures["wall_ms"] = wallMs;
    figures["cpu_ms"] = cpuAfter - cpuBefore - sender.CpuMs();
    figures["lines_per_s"] = lines / wallMs * 1e3;
    figures["peak_mib"] = StatusMiB("VmHWM");
    return figures;
}

Figures RunCase(const std::string& name, int lines, int rows) {
    if (name == "window") {
        return RunWindowFlood(lines);
    }
    if (name == "list") {
        return RunListFlood(rows);
    }
    if (name == "networks") {
        return RunNetworksFlood(lines, 4);
    }
    if (name == "engine") {
        FloodScript script(lines);
        return RunEngineFlood(script, lines);
    }
    if (name == "engine-list") {
        ListingScript script(rows);
        return RunEngineFlood(script, script.Lines());
    }
    throw std::runtime_error("no case named " + name);
}

} // namespace

int main(int argc, char** argv) {
    int lines = 200000;
    int rows = 100000;
    int runs = 1;
    std::string childCase;
    std::vector<std::string> cases;
    const bool shortRun = !qEnvironmentVariableIsEmpty("NORVALE_FLOOD_SHORT");
    if (shortRun) {
        lines = 20000, rows = 10000;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--short") {
            lines = 20000, rows = 10000;
        } else if (arg == "--lines" && hasValue) {
            lines = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--rows" && hasValue) {
            rows = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--runs" && hasValue) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--tls") {
            tlsFlood = true;
        } else if (arg == "--case" && hasValue) {
            childCase = argv[++i];
        } else if (arg == "window" || arg == "list" || arg == "engine" || arg == "engine-list" ||
                   arg == "networks") {
            cases.push_back(arg);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--short] [--lines N] [--rows N] [--runs N] [--tls] "
                         "[window] [list] [engine] [engine-list] [networks]\n",
                         argv[0]);
            return 2;
        }
    }

    if (!childCase.empty()) {
        return RunAsChild(argc, argv, [&] { return RunCase(childCase, lines, rows); });
    }

    if (cases.empty()) {
        cases = {"window", "engine", "list", "engine-list"};
    }
    std::printf("Flood of %d lines (70%% shown room, 20%% nine other rooms, 5%% private, 5%% "
                "join/part/quit); listing of %d rooms; %s.\n",
                lines, rows, tlsFlood ? "over TLS" : "plain connection");
    std::printf("Load average before: %s; %ld processors.\n", LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("cpu: processor time of the process over the flood, the server's sending thread "
                "left out.\n\n");
    std::printf("%-12s %3s %8s %9s %9s %9s %8s %8s %6s %9s %9s %9s  %s\n", "case", "run", "lines",
                "wall ms", "cpu ms", "lines/s", "gap max", "gap p99", ">50ms", "peak MiB",
                "rss MiB", "idle MiB", "check");
    int failures = 0;
    for (const std::string& name : cases) {
        for (int run = 1; run <= runs; ++run) {
            std::string error;
            const Figures f = RunInChild(name, lines, rows, error);
            failures += error.empty() ? 0 : 1;
            std::printf(
                "%-12s %3d %8s %9s %9s %9s %8s %8s %6s %9s %9s %9s  %s\n", name.c_str(), run,
                Cell(f, "lines", "%.0f").c_str(), Cell(f, "wall_ms", "%.0f").c_str(),
                Cell(f, "cpu_ms", "%.0f").c_str(), Cell(f, "lines_per_s", "%.0f").c_str(),
                Cell(f, "gap_max_ms", "%.1f").c_str(), Cell(f, "gap_p99_ms", "%.1f").c_str(),
                Cell(f, "gaps_over_50", "%.0f").c_str(), Cell(f, "peak_mib", "%.1f").c_str(),
                Cell(f, "rss_before_mib", "%.1f").c_str(),
                Cell(f, "idle_network_mib", "%.1f").c_str(), error.empty() ? "ok" : error.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("\nrss MiB: resident memory just before the flood; peak MiB: the process's peak "
                "(VmHWM); idle MiB: what one more network, idle in ten rooms, adds.\nGoals for the "
                "window: >= 40000 lines/s, gap p99 <= 16 ms, gap max <= 50 "
                "ms, peak < 60 MiB.\n");
    return failures == 0 ? 0 : 1;
}
