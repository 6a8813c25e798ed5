// A server's room listing of 100 000 rooms flooding the real main window, with the rooms dialog
// open, measured once per run as the user lives it:
//   (a) from the server sending "321" to the rows shown: the listing over and the list repainted;
//   (b) a header click on each column, from the click to the list repainted in the new order;
//   (c) how long the window stopped answering during the flood: a 10 ms timer on the window's
//       thread records the gaps between its ticks (largest and 99th percentile);
//   (d) for scale, the same bytes read by a bare TCP loop, by the engine alone (OnRaw counting
//       lines), and by the engine handing each line to the window's thread to an empty handler.
// Peak resident memory is taken after the window's flood, before the baselines run.
//
// A flood happens once, so this is a plain program printing a table rather than a repeated
// benchmark loop; run it a few times and compare:
//   cmake --build BUILD --target window_list_bench -j2
//   QT_QPA_PLATFORM=offscreen BUILD/bench/window_list_bench
// The goals printed beside the figures are the ones the window is held to; the program never
// fails on them (figures on a shared machine vary), it only reports.

#include "IdIRC.h"
#include "MainUnit.h"
#include "RoomsListUnit.h"
#include "TextCodec.h"
#include "WindowFlood.h"

#include <QAbstractItemModel>
#include <QRandomGenerator>
#include <QTableView>

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <numeric>
#include <sys/socket.h>

namespace {

using namespace windowflood;

constexpr int kRooms = 100000;
constexpr std::size_t kListingLines = kRooms + 2; // 321, the rooms, 323

// Goals the window is held to.
constexpr double kShownGoalMs = 2000;
constexpr double kSortGoalMs = 300;
constexpr double kBlockGoalMs = 100;

// The listing as a server sends it: rooms in no particular order, user counts from 1 to 2000,
// descriptions of 20 to 80 characters starting with the room's modes.
const std::string& ListingBytes() {
    static const std::string bytes = [] {
        static const char* const kWords[] = {
            "chat",    "about", "linux", "music", "games", "and",    "help", "the",  "news",
            "welcome", "room",  "for",   "talk",  "daily", "coffee", "code", "open", "friends"};
        QRandomGenerator random(42);
        std::vector<int> numbers(kRooms);
        std::iota(numbers.begin(), numbers.end(), 0);
        std::shuffle(numbers.begin(), numbers.end(), random);
        std::string text = ":irc.test 321 me Channel :Users  Name\r\n";
        text.reserve(std::size_t(kRooms) * 90);
        char name[16];
        for (int number : numbers) {
            const std::size_t length = 20 + random.bounded(61);
            std::string description = "[+nt] ";
            while (description.size() < length) {
                description += kWords[random.bounded(int(std::size(kWords)))];
                description += ' ';
            }
            description.resize(length);
            std::snprintf(name, sizeof name, "#room%05d", number);
            text += ":irc.test 322 me ";
            text += name;
            text += ' ';
            text += std::to_string(1 + random.bounded(2000));
            text += " :";
            text += description;
            text += "\r\n";
        }
        text += ":irc.test 323 me :End of LIST\r\n";
        return text;
    }();
    return bytes;
}

struct WindowFigures {
    double shownMs = 0;      // 321 sent -> rows painted
    double sentMs = 0;       // 321 sent -> last byte taken by the connection
    double endHandledMs = 0; // 321 sent -> the end of the listing reached the dialog
    double endToShownMs = 0; // the rows entering the list -> painted
    double repaintMs = 0;    // the repaint of the list alone
    Gaps gaps;
    double sortMs[3] = {};
    QString sortedFirst[3];
    double peakBeforeMiB = 0;
    double peakAfterMiB = 0;
    QByteArray errorLog;
};

// The main window connected to the fake server, the rooms dialog opened by the user.
WindowFigures RunWindow() {
    WindowFigures figures;
    Window window;
    ListingBytes();
    figures.peakBeforeMiB = StatusMiB("VmHWM");

    TRoomsForm& rooms = *window.form->RoomsForm;
    QAbstractItemModel& model = *rooms.RoomListView->model();
    // Opening the dialog lists the rooms: it sends LIST.
    rooms.show();
    WaitExposed(rooms, "the rooms dialog");
    if (!window.server.Received().WaitForLine("LIST"))
        throw std::runtime_error("the rooms dialog never asked for the list");

    // The rows reach the list when the end of the listing is handled; once that handler is
    // over, the rows are painted.
    QEventLoop loop;
    Probe probe(window.form.get());
    Clock::time_point rowsEntering{}, endHandled{}, shown{};
    const auto rowsComing = QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                                             [&] { rowsEntering = Clock::now(); });
    const auto rowsIn = QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        endHandled = Clock::now();
        QTimer::singleShot(0, [&] {
            if (rooms.IsListing() || model.rowCount() != kRooms)
                return;
            const auto before = Clock::now();
            rooms.RoomListView->viewport()->repaint();
            shown = Clock::now();
            figures.repaintMs = Ms(shown - before);
            // One more tick after the end, so the gap that holds it is seen whole.
            QTimer::singleShot(5 * kProbeMs, &loop, &QEventLoop::quit);
        });
    });
    probe.Start();
    BytesScript listing(ListingBytes());
    const Sent sent = SendWhileLoopRuns(window.server, listing, loop, 120000);
    probe.Stop();
    QObject::disconnect(rowsIn);
    QObject::disconnect(rowsComing);
    if (!sent.ok)
        throw std::runtime_error("the listing could not be sent");
    if (shown == Clock::time_point{})
        throw std::runtime_error("the rows were not shown within two minutes");
    figures.shownMs = Ms(shown - sent.start);
    figures.sentMs = Ms(sent.end - sent.start);
    figures.endHandledMs = Ms(endHandled - sent.start);
    figures.endToShownMs = Ms(shown - rowsEntering);
    figures.gaps = probe.Between(sent.start, shown);
    figures.peakAfterMiB = StatusMiB("VmHWM");

    // Each click sorts rows that the previous click left in another column's order.
    for (int column = 0; column < 3; ++column) {
        const auto before = Clock::now();
        rooms.RoomListViewColumnClick(column);
        rooms.RoomListView->viewport()->repaint();
        figures.sortMs[column] = Ms(Clock::now() - before);
        figures.sortedFirst[column] = model.index(0, column).data().toString();
    }
    if (rooms.RowTexts(0).size() != kRooms)
        throw std::runtime_error("the list does not hold every room");

    figures.errorLog = window.folder.Read("ERRORLOG.TXT");
    return figures;
}

struct ReadFigures {
    double ms = 0;
    std::size_t lines = 0;
    Gaps gaps;
};

// The least a reader can do: a bare TCP client reading the listing to its last byte.
ReadFigures RunBareSocket() {
    FakeIrcServer server;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.Port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !server.WaitForClient())
        throw std::runtime_error("bare socket: connect");
    ReadFigures figures;
    const std::size_t total = ListingBytes().size();
    std::vector<char> buffer(256 * 1024);
    std::size_t received = 0;
    BytesScript listing(ListingBytes());
    Sender sender(server, listing);
    while (received < total) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        received += std::size_t(n);
        for (const char* p = buffer.data(); (p = static_cast<const char*>(std::memchr(
                                                 p, '\n', std::size_t(buffer.data() + n - p))));
             ++p)
            ++figures.lines;
    }
    const auto end = Clock::now();
    sender.Join();
    ::close(fd);
    figures.ms = Ms(end - sender.Start());
    return figures;
}

// The engine with OnRaw only, counting lines on its reader thread; with `toWindow` each line is
// handed to the window's thread as the main window hands it (the line decoded, one queued call),
// to a handler that does nothing, while the probe watches the window's thread.
ReadFigures RunEngine(bool toWindow) {
    FakeIrcServer server;
    TIdIRC irc;
    QObject receiver;
    std::mutex mutex;
    std::condition_variable allRead;
    std::size_t readerLines = 0;
    std::size_t windowLines = 0;
    Clock::time_point end{};
    QEventLoop loop;
    irc.OnRaw = [&](TIdContext*, bool in, const std::string& line) {
        if (!in)
            return;
        if (toWindow) {
            QMetaObject::invokeMethod(
                &receiver,
                [&, text = textcodec::DecodeWireText(line)] {
                    if (!text.isEmpty() && ++windowLines == kListingLines + 1) {
                        end = Clock::now();
                        loop.quit();
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (++readerLines == kListingLines + 1) {
            end = Clock::now();
            allRead.notify_all();
        }
    };
    irc.SetHost("127.0.0.1");
    irc.SetPort(server.Port());
    irc.SetNickname("me");
    irc.SetUsername("me");
    irc.Connect();
    if (!server.WaitForClient())
        throw std::runtime_error("engine: connect");
    // One line first, so the listing's count starts from a connection that is fully up.
    server.SendLine(":irc.test 004 me irc.test v1 iosw biklmnopstv");
    ReadFigures figures;
    Probe probe(&receiver);
    BytesScript listing(ListingBytes());
    if (toWindow) {
        probe.Start();
        const Sent sent = SendWhileLoopRuns(server, listing, loop, 120000);
        probe.Stop();
        figures.ms = Ms(end - sent.start);
        figures.lines = windowLines - 1;
        figures.gaps = probe.Between(sent.start, end);
    } else {
        Sender sender(server, listing);
        {
            std::unique_lock<std::mutex> lock(mutex);
            allRead.wait_for(lock, std::chrono::seconds(120),
                             [&] { return readerLines == kListingLines + 1; });
        }
        sender.Join();
        figures.ms = Ms(end - sender.Start());
        figures.lines = readerLines - 1;
    }
    irc.Disconnect();
    return figures;
}

const char* Verdict(double value, double goal) {
    return value <= goal ? "ok" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    const auto app = OffscreenApplication(argc, argv);
    try {
        const WindowFigures window = RunWindow();
        // The baselines after the window, so the peak memory above is the window's own; each
        // runs once untimed first, as the first flood of a kind runs slower than the next.
        RunBareSocket();
        const ReadFigures bare = RunBareSocket();
        RunEngine(false);
        const ReadFigures engine = RunEngine(false);
        RunEngine(true);
        const ReadFigures queued = RunEngine(true);

        std::printf("Listing: %d rooms, %zu lines, %.1f MB; load average %s\n\n", kRooms,
                    kListingLines, double(ListingBytes().size()) / 1e6, LoadAverage().c_str());
        std::printf("Main window, rooms dialog open                      ms     goal\n");
        std::printf("  (a) 321 sent -> rows shown                 %10.1f  <= %.0f  %s\n",
                    window.shownMs, kShownGoalMs, Verdict(window.shownMs, kShownGoalMs));
        std::printf("      321 sent -> last byte taken by socket  %10.1f\n", window.sentMs);
        std::printf("      321 sent -> end of listing handled     %10.1f\n", window.endHandledMs);
        std::printf("      rows entering the list -> painted      %10.1f\n", window.endToShownMs);
        std::printf("      repaint of the list alone              %10.1f\n", window.repaintMs);
        for (int column = 0; column < 3; ++column) {
            std::printf("  (b) sort by column %d + repaint            %10.1f  <= %.0f  %s"
                        "   (first: %s)\n",
                        column, window.sortMs[column], kSortGoalMs,
                        Verdict(window.sortMs[column], kSortGoalMs),
                        qPrintable(window.sortedFirst[column].trimmed()));
        }
        std::printf("  (c) window blocked, longest gap            %10.1f  <= %.0f  %s\n",
                    window.gaps.maxMs, kBlockGoalMs, Verdict(window.gaps.maxMs, kBlockGoalMs));
        std::printf("      99th percentile gap (%4zu gaps)        %10.1f\n", window.gaps.count,
                    window.gaps.p99Ms);
        std::printf("      gaps over 20 / 50 / 100 ms             %4zu / %zu / %zu\n",
                    window.gaps.over20, window.gaps.over50, window.gaps.over100);
        std::printf("      queued calls in the longest gap        %7zu   (most in one gap %zu)\n",
                    window.gaps.callsInLongest, window.gaps.mostCalls);
        std::printf("      peak RSS before / after the flood      %7.0f / %.0f MiB\n",
                    window.peakBeforeMiB, window.peakAfterMiB);
        std::printf("\n(d) The same bytes without the window               ms   lines\n");
        std::printf("      bare TCP read to the last byte         %10.1f  %zu\n", bare.ms,
                    bare.lines);
        std::printf("      engine, OnRaw counting lines           %10.1f  %zu\n", engine.ms,
                    engine.lines);
        std::printf("      engine, one queued call per line       %10.1f  %zu"
                    "   (longest gap %.1f with %zu calls, p99 %.1f)\n",
                    queued.ms, queued.lines, queued.gaps.maxMs, queued.gaps.callsInLongest,
                    queued.gaps.p99Ms);
        if (!window.errorLog.isEmpty())
            std::printf("\nThe window logged during the run: %s\n",
                        window.errorLog.left(300).constData());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_list_bench: %s\n", e.what());
        return 1;
    }
}
