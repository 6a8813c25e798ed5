// A day of a busy network played to the real main window (offscreen) from the fake server, to see
// whether the window's memory stays flat and the window keeps answering through a long session:
//   - 50 rooms joined, the first one shown, its user list full (some 2 000 people);
//   - the day's lines (2 000 000 unless told otherwise) in 24 hours of equal length: messages to
//     the rooms (a fifth of them to the shown room), actions, notices, people joining, leaving,
//     quitting and changing their nicknames (20 000 of them come and go), private messages;
//   - 20 private chats over the day: each sender writes for two hours, then the user closes the
//     chat;
//   - at the end of every hour the user looks into three other rooms and comes back to the first,
//     and opens the rooms dialog again; the server's listing of 3 000 rooms starts the next hour.
// The flood pauses after the first 100 000 lines and at the end of each hour until the shown pane
// has the last line sent; there, once the hour's clicks are done, the process's memory is read:
// resident now (VmRSS), its peak (VmHWM), and what the heap holds in use. A 10 ms timer on the
// window's thread ticks all day: its gaps are given for each stretch of flood and for the whole
// day, clicks included. Each row also gives the stretch's processor time (the server's sending
// thread left out: on a busy machine it says more than lines per second) and how long the hour's
// clicks took. At every stop the shown room's user list must hold exactly the people in the room;
// after the day every private chat must be closed and the error log empty.
//
// A day happens once, so this is a plain program printing a table as the day goes on.
//   cmake --build BUILD --target long_session_bench -j2
//   BUILD/bench/long_session_bench             the whole day
//   BUILD/bench/long_session_bench --short     200 000 lines
//   Option: --lines N.

#include "MainUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "UserList.h"
#include "WindowFlood.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <malloc.h>
#include <optional>
#include <random>

namespace {

using namespace windowflood;

constexpr int kRooms = 50;         // rooms joined; the first is shown
constexpr int kHours = 24;         // the day's lines in hours of equal length
constexpr int kRegulars = 40;      // people who talk in each room
constexpr int kVisitors = 20000;   // people who come and go
constexpr int kPals = 20;          // private chats over the day
constexpr int kPalHours = 2;       // each one's sender writes for this long
constexpr int kListedRooms = 3000; // rooms in the server's listing
constexpr int kFirstStop = 100000; // the memory every later figure is held against

std::string RoomName(int room) {
    char name[16];
    std::snprintf(name, sizeof name, "#room%02d", room);
    return name;
}

std::string Regular(int room, int k) {
    return "nick" + std::to_string(room * kRegulars + k);
}

std::string Pal(int pal) {
    return "pal" + std::to_string(pal + 1);
}

// The senders' first hours spread over the day: the last one writes in the last two hours.
int PalFirstHour(int pal) {
    return pal * (kHours - kPalHours) / (kPals - 1);
}

int PalLastHour(int pal) {
    return PalFirstHour(pal) + kPalHours - 1;
}

std::string From(const std::string& nick, const char* host) {
    return ":" + nick + "!~" + nick + "@" + host + " ";
}

// The day's lines from a fixed seed, and who is in which room as they go. Half the visitors are
// in a room from the start, as many as leave come, so the rooms stay as full as they began.
class Day {
public:
    explicit Day(int lines) : lines_(lines), visitors_(kVisitors) {
        for (Visitor& visitor : visitors_) {
            visitor.room = random_() % 2 == 0 ? AnyRoom() : -1;
        }
    }

    int Lines() const { return lines_; }
    int Sent() const { return sent_; }
    // Hour `hour` ends before line HourEnd(hour); HourOf(line) is the hour whose end comes first
    // after that line, so a sender whose hours are over never writes after the stop that ends
    // them.
    int HourEnd(int hour) const { return int(std::int64_t(hour + 1) * lines_ / kHours); }
    int HourOf(int line) const {
        return int((std::int64_t(line + 1) * kHours + lines_ - 1) / lines_) - 1;
    }

    // Appends the day's next line with its CR LF.
    void Next(std::string& out) {
        const int seq = sent_++;
        const int hour = HourOf(seq);
        const unsigned pick = random_() % 1000;
        const int pal = pick < 30 ? ActivePal(hour) : -1;
        if (pal >= 0) {
            const std::string kind = pick < 3 ? "\x01"
                                                "ACTION "
                                              : "";
            out += From(Pal(pal), "home.example.org") + "PRIVMSG me :" + kind + Text(seq) +
                   (kind.empty() ? "" : "\x01") + "\r\n";
        } else if (pick < 850) {
            const int room = AnyRoom();
            const std::string from =
                From(Regular(room, int(random_() % kRegulars)), "host.example.net");
            // Now and then someone speaks to the user by name.
            const bool toUser = random_() % 500 == 0;
            const std::string text = (toUser ? "me: " : "") + Text(seq);
            if (pick < 780) {
                out += from + "PRIVMSG " + RoomName(room) + " :" + text + "\r\n";
            } else if (pick < 830) {
                out += from + "PRIVMSG " + RoomName(room) +
                       " :\x01"
                       "ACTION " +
                       text + "\x01\r\n";
            } else {
                out += from + "NOTICE " + RoomName(room) + " :" + text + "\r\n";
            }
        } else if (pick < 980) {
            Visit(out);
        } else {
            Rename(out);
        }
    }

    // Everyone in `room` as its names reply gives them, the user included.
    std::vector<std::string> Names(int room) const {
        std::vector<std::string> names{"me"};
        for (int k = 0; k < kRegulars; ++k) {
            names.push_back((k == 0 ? "@" : k < 4 ? "+" : "") + Regular(room, k));
        }
        for (std::size_t v = 0; v < visitors_.size(); ++v) {
            if (visitors_[v].room == room) {
                names.push_back(Nick(int(v)));
            }
        }
        return names;
    }

private:
    struct Visitor {
        int room = -1; // -1: in none
        bool away = false;
    };

    std::string Nick(int visitor) const {
        return "guest" + std::to_string(visitor) +
               (visitors_[std::size_t(visitor)].away ? "_afk" : "");
    }

    int AnyRoom() { return random_() % 5 == 0 ? 0 : 1 + int(random_() % (kRooms - 1)); }

    // A sender whose chat is open this hour, or -1.
    int ActivePal(int hour) {
        int active[kPals];
        int count = 0;
        for (int pal = 0; pal < kPals; ++pal) {
            if (PalFirstHour(pal) <= hour && hour <= PalLastHour(pal)) {
                active[count++] = pal;
            }
        }
        return count == 0 ? -1 : active[random_() % unsigned(count)];
    }

    // Chat as people write it, one remark or two, numbered so that no two lines are alike.
    std::string Text(int seq) {
        static const char* const kRemarks[] = {
            "did anyone try the new release on an old laptop",
            "the meeting moved to thursday, same room as last week",
            "lol that is exactly what happened to me yesterday",
            "pushed a fix, can somebody check it against the old config",
            "brb coffee",
            "which version of the server are you on?",
            "works for me here",
            "has the mirror come back up yet"};
        std::string text = kRemarks[random_() % std::size(kRemarks)];
        if (random_() % 3 == 0) {
            text += std::string(", ") + kRemarks[random_() % std::size(kRemarks)];
        }
        return text + " #" + std::to_string(seq);
    }

    // Someone outside the rooms joins one; someone inside leaves it or quits.
    void Visit(std::string& out) {
        const int visitor = int(random_() % kVisitors);
        Visitor& state = visitors_[std::size_t(visitor)];
        const std::string from = From(Nick(visitor), "visit.example.com");
        if (state.room < 0) {
            state.room = AnyRoom();
            out += from + "JOIN :" + RoomName(state.room) + "\r\n";
        } else if (random_() % 2 == 0) {
            out += from + "PART " + RoomName(state.room) + " :see you\r\n";
            state.room = -1;
        } else {
            out += from + "QUIT :Quit: gone for now\r\n";
            state.room = -1;
        }
    }

    // Someone in a room goes away or comes back under another nickname.
    void Rename(std::string& out) {
        int visitor = int(random_() % kVisitors);
        while (visitors_[std::size_t(visitor)].room < 0) {
            visitor = (visitor + 1) % kVisitors;
        }
        const std::string old = Nick(visitor);
        visitors_[std::size_t(visitor)].away = !visitors_[std::size_t(visitor)].away;
        out += From(old, "visit.example.com") + "NICK :" + Nick(visitor) + "\r\n";
    }

    int lines_;
    int sent_ = 0;
    std::mt19937 random_{20261214};
    std::vector<Visitor> visitors_;
};

// The flood up to a stop: the server's listing first when an hour starts, the day's lines up to
// the stop, then a line to the shown room that tells the stop has been reached.
class Stretch {
public:
    Stretch(Day& day, int to, bool listing, std::string marker)
        : day_(day), to_(to), marker_(std::move(marker)) {
        if (listing) {
            listing_.emplace(kListedRooms);
        }
        lines_ = (listing_ ? listing_->Lines() : 0) + to - day.Sent() + 1;
    }

    int Lines() const { return lines_; }
    static std::string MarkerLine(const std::string& marker) { return "<clock> " + marker; }

    bool Next(std::string& out) {
        if (listing_ && listing_->Next(out)) {
            return true;
        }
        if (day_.Sent() < to_) {
            day_.Next(out);
            return true;
        }
        if (marked_) {
            return false;
        }
        out +=
            From("clock", "time.example.org") + "PRIVMSG " + RoomName(0) + " :" + marker_ + "\r\n";
        marked_ = true;
        return true;
    }

private:
    Day& day_;
    int to_;
    std::string marker_;
    std::optional<ListingScript> listing_;
    int lines_ = 0;
    bool marked_ = false;
};

// Where the flood pauses: after `line` of the day's lines, the end of `hour` or not.
struct Stop {
    int line = 0;
    int hour = -1; // the hour that ends here, or -1
};

std::vector<Stop> Stops(const Day& day) {
    std::vector<Stop> stops;
    for (int hour = 0; hour < kHours; ++hour) {
        const int end = day.HourEnd(hour);
        if (kFirstStop < end && (stops.empty() || stops.back().line < kFirstStop)) {
            stops.push_back({kFirstStop, -1});
        }
        stops.push_back({end, hour});
    }
    return stops;
}

double HeapInUseMiB() {
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

// The user's side of the day, on the window's thread between stretches of flood.
class User {
public:
    User(Window& window, const Day& day) : window_(window), form_(*window.form), day_(day) {}

    // Clicks a room's tab; the server answers its names.
    void ShowRoom(int room) {
        const std::string name = RoomName(room);
        QToolButton* tab = form_.FindConversationTab(QString::fromStdString(name));
        if (tab == nullptr) {
            throw std::runtime_error("no tab for " + name);
        }
        tab->click();
        const std::vector<std::string> names = day_.Names(room);
        std::string reply;
        for (const std::string& line : NamesLines(name, names)) {
            reply += line + "\r\n";
        }
        window_.server.SendRaw(reply);
        if (!WaitFor([&] { return UserCount() == int(names.size()); })) {
            throw std::runtime_error("the names of " + name + " never filled the list");
        }
    }

    // Opens the rooms dialog again, which asks the server for its listing.
    void ListRooms() {
        TRoomsForm& rooms = *form_.RoomsForm;
        rooms.hide();
        window_.server.Received().Clear();
        rooms.show();
        WaitExposed(rooms, "the rooms dialog");
        if (!window_.server.Received().WaitForLine("LIST")) {
            throw std::runtime_error("the rooms dialog never asked for the list");
        }
    }

    // The end of an hour: the chats whose senders are done are closed, three other rooms looked
    // into, the first room shown again, the rooms listed again.
    void EndHour(int hour) {
        for (int pal = 0; pal < kPals; ++pal) {
            if (PalLastHour(pal) == hour) {
                ClosePrivateChat(Pal(pal));
            }
        }
        for (int k = 0; k < 3; ++k) {
            ShowRoom(1 + (hour * 3 + k) % (kRooms - 1));
        }
        ShowRoom(0);
        ListRooms();
    }

    int UserCount() const { return form_.RoomFrame1->UserList->count(); }

    // What the shown room's list holds that the room does not, or the other way round; empty
    // when they agree.
    std::string ListAgainst(int room) const {
        std::vector<std::string> listed;
        for (int row = 0; row < UserCount(); ++row) {
            listed.push_back(form_.RoomFrame1->UserList->item(row)->text().toStdString());
        }
        std::vector<std::string> names = day_.Names(room);
        std::sort(listed.begin(), listed.end());
        std::sort(names.begin(), names.end());
        std::vector<std::string> odd;
        std::set_symmetric_difference(listed.begin(), listed.end(), names.begin(), names.end(),
                                      std::back_inserter(odd));
        return odd.empty() ? std::string()
                           : std::to_string(odd.size()) + " names differ, first " + odd.front();
    }

private:
    void ClosePrivateChat(const std::string& nick) {
        const QString name = QString::fromStdString(nick);
        QToolButton* tab = form_.FindConversationTab(name);
        if (tab == nullptr) {
            throw std::runtime_error("the chat with " + nick + " never opened");
        }
        tab->click();
        form_.PrivateFrame1->CloseBtn->click();
        if (form_.FindConversationTab(name) != nullptr) {
            throw std::runtime_error("the chat with " + nick + " did not close");
        }
    }

    Window& window_;
    TMainForm& form_;
    const Day& day_;
};

struct Memory {
    double rss = 0;
    double peak = 0;
    double heap = 0;
};

// The memory once the window has done what waits for it (queued calls, deletions, logs), without
// the notifications the fake desktop recorded.
Memory Settled(Window& window) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.form->Net().WriteWaitingLogs();
    window.desktop.notifications.clear();
    return {StatusMiB("VmRSS"), StatusMiB("VmHWM"), HeapInUseMiB()};
}

int RunDay(int lines) {
    Window window;
    TMainForm& form = *window.form;
    Day day(lines);
    User user(window, day);
    std::vector<std::string> rooms;
    for (int room = 0; room < kRooms; ++room) {
        rooms.push_back(RoomName(room));
    }
    window.Join(rooms);
    user.ShowRoom(0);
    user.ListRooms();
    const QTextDocument& pane = *form.RoomFrame1->OutputArea->document();

    std::printf("A day of %d lines in %d hours: %d rooms joined, %d private chats over the day, "
                "a listing of %d rooms every hour.\n",
                lines, kHours, kRooms, kPals, kListedRooms);
    std::printf("Load average before: %s; %ld processors.\n\n", LoadAverage().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-9s %9s %8s %8s %8s %8s %6s %9s %5s %6s %8s %8s %8s\n", "stop", "lines",
                "lines/s", "cpu ms", "gap p99", "gap max", ">50ms", "clicks ms", "tabs", "users",
                "rss MiB", "peak MiB", "heap MiB");

    Probe probe;
    probe.Start();
    const Clock::time_point dayStart = Clock::now();
    std::vector<Probe::Span> floods;
    double floodMs = 0;
    double floodCpuMs = 0;
    double floodLines = 0;
    Memory first;
    Memory last;
    bool listing = true;
    std::string problem;
    for (const Stop& stop : Stops(day)) {
        const std::string marker = stop.hour >= 0
                                       ? "hour " + std::to_string(stop.hour + 1) + " is over"
                                       : std::to_string(stop.line) + " lines so far";
        const QString shown = QString::fromStdString(Stretch::MarkerLine(marker));
        Stretch stretch(day, stop.line, listing, marker);
        const Clock::time_point floodStart = Clock::now();
        const Figures figures = MeasureFlood(
            window, stretch, [&] { return pane.lastBlock().text() == shown; },
            "the stretch's last line never showed", probe);
        floods.push_back({floodStart, probe.End()});
        floodMs += figures.at("wall_ms");
        floodCpuMs += figures.at("cpu_ms");
        floodLines += figures.at("lines");
        // The list has followed every join, part, quit and nickname change of the shown room.
        if (const std::string odd = user.ListAgainst(0); !odd.empty() && problem.empty()) {
            problem =
                "after " + std::to_string(stop.line) + " lines the user list is wrong: " + odd;
        }
        const Clock::time_point clicksStart = Clock::now();
        if (stop.hour >= 0) {
            user.EndHour(stop.hour);
        }
        const double clicksMs = Ms(Clock::now() - clicksStart);
        listing = stop.hour >= 0;
        last = Settled(window);
        if (stop.line == kFirstStop) {
            first = last;
        }
        const std::string name = stop.hour >= 0 ? "hour " + std::to_string(stop.hour + 1)
                                                : std::to_string(stop.line / 1000) + "k";
        std::printf("%-9s %9d %8.0f %8.0f %8.1f %8.1f %6.0f %9.0f %5lld %6d %8.1f %8.1f %8.1f\n",
                    name.c_str(), stop.line, figures.at("lines_per_s"), figures.at("cpu_ms"),
                    figures.at("gap_p99_ms"), figures.at("gap_max_ms"), figures.at("gaps_over_50"),
                    clicksMs, static_cast<long long>(form.TabsInRowOrder().size()),
                    user.UserCount(), last.rss, last.peak, last.heap);
        std::fflush(stdout);
    }
    probe.Stop();
    const Gaps dayGaps = probe.Between(dayStart, Clock::now());
    const Gaps floodGaps = probe.Within(floods);

    const QByteArray errors = window.folder.Read("ERRORLOG.TXT");
    if (problem.empty() && form.TabsInRowOrder().size() != kRooms + 1) {
        problem = "the tab row holds " + std::to_string(form.TabsInRowOrder().size()) +
                  " tabs, expected the status tab and the rooms";
    }
    if (problem.empty() && !errors.isEmpty()) {
        problem = "the window logged: " + errors.left(200).toStdString();
    }

    std::printf("\nDay: %.0f lines in %.1f s of flood, %.0f lines/s; %.1f s of processor time, "
                "%.0f lines per processor second.\n",
                floodLines, floodMs / 1e3, floodLines / floodMs * 1e3, floodCpuMs / 1e3,
                floodLines / floodCpuMs * 1e3);
    for (const auto& [name, gaps] : {std::pair{"the floods", floodGaps},
                                     std::pair{"the whole day, clicks included", dayGaps}}) {
        std::printf("Gaps over %s: p99 %.1f ms, max %.1f ms, %zu over 50 ms of %zu.\n", name,
                    gaps.p99Ms, gaps.maxMs, gaps.over50, gaps.count);
    }
    if (first.rss > 0) {
        std::printf("Memory at the end against after the first %d lines: resident %.1f -> %.1f "
                    "MiB (%+.1f%%), heap in use %.1f -> %.1f MiB (%+.1f%%).\n",
                    kFirstStop, first.rss, last.rss, (last.rss / first.rss - 1) * 100, first.heap,
                    last.heap, (last.heap / first.heap - 1) * 100);
    }
    std::printf("Goals: resident memory at the end within 10%% of the figure after the first "
                "%d lines; gap p99 <= 16 ms, gap max <= 50 ms.\n",
                kFirstStop);
    std::printf("check: %s\n", problem.empty() ? "ok" : problem.c_str());
    return problem.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    int lines = 2000000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--short") {
            lines = 200000;
        } else if (arg == "--lines" && i + 1 < argc) {
            lines = std::max(kHours, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--short] [--lines N]\n", argv[0]);
            return 2;
        }
    }
    const auto app = OffscreenApplication(argc, argv);
    try {
        return RunDay(lines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "long_session_bench: %s\n", e.what());
        return 1;
    }
}
