// The rooms dialog with a large server's listing: 100 000 rooms from the start of the reply to
// the rows painted, and a header click on each column from the click to the painted rows.

#include "RoomsListUnit.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRooms = 100000;

using Row = std::array<QString, 3>;

// Rows as the raw line handler passes them: names and user counts keep the blank before the
// description's ":"; servers list rooms in no particular order.
std::vector<Row> ServerListing() {
    static const char* const kWords[] = {"chat", "about", "linux",  "music",   "games", "and",
                                         "help", "the",   "news",   "welcome", "room",  "for",
                                         "talk", "daily", "coffee", "code",    "open",  "friends"};
    QRandomGenerator random(42);
    std::vector<int> numbers(kRooms);
    for (int i = 0; i < kRooms; ++i)
        numbers[size_t(i)] = 10000 + i;
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::vector<Row> rows;
    rows.reserve(kRooms);
    for (int number : numbers) {
        const int length = 20 + int(random.bounded(61)); // 20 to 80 characters
        QString description = "[+nt] ";
        while (description.size() < length)
            description +=
                QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]) + ' ';
        description.truncate(length);
        rows.push_back({"#room" + QString::number(number) + ' ',
                        QString::number(1 + random.bounded(2000)) + ' ', description});
    }
    return rows;
}

const std::vector<Row>& Listing() {
    static const std::vector<Row> rows = ServerListing();
    return rows;
}

// The dialog shown and exposed, as while the user waits for the listing.
struct ShownDialog {
    testsupport::ScriptedDialogs dialogs;
    int linesSent = 0;
    TRoomsForm form{dialogs, [this](const QString&) { ++linesSent; }, [](const QString&) {}};

    ShownDialog() {
        form.show();
        // Painting waits for the window's first exposure, which comes through the event queue.
        const QDeadlineTimer deadline(5000);
        while (!(form.windowHandle() != nullptr && form.windowHandle()->isExposed()) &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!form.windowHandle()->isExposed())
            throw std::runtime_error("the rooms dialog was never exposed");
    }

    void ReceiveListing() {
        form.BeginRoomList();
        for (const Row& row : Listing())
            form.AddRoomRow(row[0], row[1], row[2]);
        form.EndRoomList();
    }

    void PaintRows() { form.RoomListView->viewport()->repaint(); }
};

// From the start of the reply to its rows painted; every listing replaces the one before.
void ListingShown(benchmark::State& state) {
    Listing();
    ShownDialog dialog;
    for (auto _ : state) {
        dialog.ReceiveListing();
        dialog.PaintRows();
    }
    state.counters["rows"] = double(dialog.form.RowTexts(0).size());
}
BENCHMARK(ListingShown)->Unit(benchmark::kMillisecond);

// A header click, from the click to the rows painted in their new order. Each run starts from
// the order of another column, so no run sorts rows that are already in order.
void SortByColumn(benchmark::State& state) {
    const int column = int(state.range(0));
    ShownDialog dialog;
    dialog.ReceiveListing();
    for (auto _ : state) {
        state.PauseTiming();
        dialog.form.RoomListViewColumnClick((column + 1) % 3);
        state.ResumeTiming();
        dialog.form.RoomListViewColumnClick(column);
        dialog.PaintRows();
    }
}
BENCHMARK(SortByColumn)->ArgName("column")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
