// The path taken for each line of a room that is not shown: read the 500-line log into an
// off-screen document, append the line, write the log back.

#include "LogFile.h"
#include "LogLines.h"
#include "RichText.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Blue draws the brackets round a nick, kMine the user's own lines, kOther everyone else's,
// kNotice the join notices.
const QColor kBlue(0, 0, 255);
const QColor kMine(0, 128, 0);
const QColor kOther(128, 0, 128);
const QColor kNotice(0, 0, 128);

// Every document here gets this default font, so the log that is built and the buffers it is read
// into agree on it.
QFont RoomFont() {
    return QFont("DejaVu Sans Mono", 10);
}

// A log as rooms write it: mostly messages of four pieces, some actions and notices, a few
// accented words.
QByteArray FiveHundredLineLog() {
    QTextDocument doc;
    doc.setDefaultFont(RoomFont());
    // Each line's kind comes from i: i % 10 == 7 gives an action, 9 a join notice, anything else a
    // four-piece message; i % 3 == 0 speaks as "me" in kMine. For example, i = 7 is user7's action
    // in kOther.
    for (int i = 0; i < 500; ++i) {
        const QColor colour = i % 3 == 0 ? kMine : kOther;
        const QString nick = i % 3 == 0 ? "me" : "user" + QString::number(i % 17);
        if (i % 10 == 7) {
            richtext::AppendLine(doc, "* " + nick + " waves at everyone in the room", colour);
        } else if (i % 10 == 9) {
            richtext::AppendLine(doc, "*** user" + QString::number(i) + " has joined #room",
                                 kNotice);
        } else {
            richtext::AppendLine(doc, {{"<", kBlue},
                                       {nick, colour},
                                       {"> ", kBlue},
                                       {"line " + QString::number(i) +
                                            " of a fairly ordinary chat message, caf\u00e9 "
                                            "\u00e0 5 \u20ac",
                                        colour}});
        }
    }
    return richtext::WriteRtf(doc);
}

void AddLineToHiddenRoom(benchmark::State& state) {
    // The log is built once, outside the timed loop, so only the load, trim, append and write are
    // measured.
    const QByteArray log = FiveHundredLineLog();
    for (auto _ : state) {
        // A new document on each pass, so nothing from the last iteration's load carries over.
        QTextDocument buffer;
        buffer.setDefaultFont(RoomFont());
        richtext::Load(buffer, log);
        // The trim only runs when the loaded log already counts more than 500 lines.
        if (richtext::LineCount(buffer) > 500) {
            richtext::DeleteOldestLines(buffer, 400);
        }
        richtext::AppendLine(
            buffer, {{"<", kBlue}, {"user3", kOther}, {"> ", kBlue}, {"one more line", kOther}});
        const QByteArray written = richtext::WriteRtf(buffer);
        // Keeps the written bytes alive so the write cannot be optimized away.
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AddLineToHiddenRoom)->Unit(benchmark::kMicrosecond);

// The same line kept in memory and written to the log's file in place, as the log writer does.
void AddLineToHiddenRoomWithoutDocument(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    richtext::LogLines lines;
    const QList<richtext::Piece> line = {
        {"<", kBlue}, {"user3", kOther}, {"> ", kBlue}, {"one more line", kOther}};
    // Starting at 450 lines, the count reaches 501 after 51 iterations; KeepNewest(400) then cuts
    // it back, so a trim is timed about once in every 101 iterations.
    for (int i = 0; i < 450; ++i) {
        lines.Append(line, RoomFont());
    }
    richtext::LogFile file;
    for (auto _ : state) {
        if (lines.Count() > 500) {
            lines.KeepNewest(400);
        }
        lines.Append(line, RoomFont());
        benchmark::DoNotOptimize(file.Write(path, lines.Text(), nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AddLineToHiddenRoomWithoutDocument)->Unit(benchmark::kMicrosecond);

void ReadLog(benchmark::State& state) {
    const QByteArray log = FiveHundredLineLog();
    // A single document is reused, and the bytes-processed figure counts one whole log per
    // iteration.
    QTextDocument buffer;
    buffer.setDefaultFont(RoomFont());
    for (auto _ : state) {
        richtext::Load(buffer, log);
    }
    state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(ReadLog)->Unit(benchmark::kMicrosecond);

void WriteLog(benchmark::State& state) {
    QTextDocument buffer;
    buffer.setDefaultFont(RoomFont());
    // Loaded once before the loop, so only WriteRtf is timed.
    richtext::Load(buffer, FiveHundredLineLog());
    for (auto _ : state) {
        const QByteArray written = richtext::WriteRtf(buffer);
        benchmark::DoNotOptimize(written.data());
    }
}
BENCHMARK(WriteLog)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when none was chosen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application comes before any document or font is made, since both need it.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
