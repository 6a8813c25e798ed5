// Conversations through the main window, with logs at their working size: a line for a room that
// is not shown, a line for the shown room, and a switch to a room from the click to the painted
// pane. Logs start at 450 lines, so lines cut them as they do in use (above 500 lines down to 400);
// the "cut" runs put the log at 501 lines before every line, the worst case for one line.

#include "Conversations.h"
#include "MainUnit.h"
#include "OptionsUnit.h"
#include "RichText.h"
#include "RoomFrameUnit.h"
#include "Settings.h"
#include "WindowFlood.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QMap>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kWorkingLines = 450; // lines in a log between two cuts
constexpr int kFullLines = 500;    // the most a log holds without a cut
constexpr int kCutLines = 501;     // the next line cuts the log first

// Chat of ordinary length: "<nickNN> text" comes to 60 to 80 characters.
QString Nick(int i) {
    return "nick" + QString::number(10 + i % 90);
}

QString ChatText(int i) {
    static const char* const kTexts[] = {
        "anyone tried the new build on the laptop yet?",
        "the meeting moved to thursday afternoon, same room as last week",
        "lol that is exactly what happened to me yesterday",
        "I pushed the fix, can somebody check it against the old config",
    };
    return QString::fromLatin1(kTexts[i % 4]) + " (" + QString::number(i % 1000) + ")";
}

// The same text with formatting codes as people use them: every third word coloured on a
// background, the word after it bold, some underlined.
QString CodedChatText(int i) {
    const QStringList words = ChatText(i).split(QLatin1Char(' '));
    QString coded;
    for (qsizetype j = 0; j < words.size(); ++j) {
        if (j > 0) {
            coded += QLatin1Char(' ');
        }
        switch (j % 4) {
        case 0:
            coded += "\x03" + QString::number(2 + j % 12) + ",01" + words[j] + "\x03";
            break;
        case 1:
            coded += "\x02" + words[j] + "\x02";
            break;
        case 2:
            coded += "\x1f" + words[j] + "\x0f";
            break;
        default:
            coded += words[j];
        }
    }
    return coded;
}

// The text as most formatted lines come: one word bold and a few in a colour.
QString LightlyCodedChatText(int i) {
    QStringList words = ChatText(i).split(QLatin1Char(' '));
    words[0] = "\x02" + words[0] + "\x02";
    words[2] = "\x03"
               "04" +
               words[2];
    words[4] += "\x03";
    return words.join(QLatin1Char(' '));
}

// Chat text without codes (0), lightly coded (1) or coded throughout (2).
QString ChatTextWithCodes(int i, int64_t codes) {
    return codes == 0 ? ChatText(i) : codes == 1 ? LightlyCodedChatText(i) : CodedChatText(i);
}

// The main window on its own program folder, offscreen, with the settings loaded, its user
// known as "me".
struct Window : windowflood::ShownWindow {
    Window() { form->Net().CurrentNickname = "me"; }

    QString LogPath(const QString& room) const {
        return form->Net().LogStore().ConversationLogPath(room);
    }
    void WriteLog(const QString& room, const QByteArray& bytes) const {
        QFile file(LogPath(room));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            throw std::runtime_error("cannot write the log of " + room.toStdString());
        }
    }
    QByteArray ReadLog(const QString& room) const {
        QFile file(LogPath(room));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Joining opens the room's tab and adds one line to its log.
    void JoinWithLog(const QString& room, const QByteArray& log) {
        WriteLog(room, log);
        form->Net().IdIRC1Join(nullptr, "me", "h", room);
    }
    void Show(const QString& room) { form->FindConversationTab(room)->click(); }
    QTextDocument& Pane() { return *form->RoomFrame1->OutputArea->document(); }
    // Skips the run when the window logged a failure: its figures would not be of the normal path.
    void CheckErrorLog(benchmark::State& state) const {
        const QByteArray errors = folder.Read("ERRORLOG.TXT");
        if (!errors.isEmpty()) {
            state.SkipWithError(("the window logged: " + errors.left(300)).constData());
        }
    }
};

int LogLines(const QByteArray& log) {
    QTextDocument doc;
    richtext::Load(doc, log);
    return richtext::LineCount(doc);
}

// A log of `lines` chat lines as the window itself writes them (pane font, settings' colours),
// built once per size.
const QByteArray& ChatLog(int lines) {
    static QMap<int, QByteArray> logs;
    if (!logs.contains(lines)) {
        Window window;
        // Only a room with a tab keeps a log: the room is joined, and its log started afresh
        // without the join's line.
        window.form->Net().IdIRC1Join(nullptr, "me", "h", "#fill");
        window.form->Net().LogStore().DeleteLog("#fill");
        for (int i = 0; i < lines; ++i) {
            window.form->Net().AddRoomMessage("#fill", Nick(i), ChatText(i));
        }
        logs.insert(lines, window.ReadLog("#fill"));
        if (LogLines(logs[lines]) != lines) {
            throw std::runtime_error("the log of " + std::to_string(lines) + " lines holds " +
                                     std::to_string(LogLines(logs[lines])));
        }
    }
    return logs[lines];
}

// One line to a room whose tab is open but another room is shown: read, append, write back.
// Arg 0 runs at the working size, arg 1 cuts before every line.
void LineToHiddenRoom(benchmark::State& state) {
    const bool cutEveryLine = state.range(0) != 0;
    const QByteArray& cutLog = ChatLog(kCutLines);
    Window window;
    window.JoinWithLog("#a", ChatLog(kWorkingLines - 1));
    window.JoinWithLog("#b", ChatLog(kWorkingLines - 1));
    window.Show("#b");
    int i = 0;
    for (auto _ : state) {
        if (cutEveryLine) {
            state.PauseTiming();
            window.WriteLog("#a", cutLog);
            state.ResumeTiming();
        }
        window.form->Net().AddRoomMessage("#a", Nick(i), ChatText(i));
        ++i;
    }
    const QByteArray log = window.ReadLog("#a");
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.counters["log_lines"] = LogLines(log);
    window.CheckErrorLog(state);
}
BENCHMARK(LineToHiddenRoom)->ArgName("cut")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same lines appended to the same bytes without the window or the file: what is left of the
// figure above is file input/output and the window's own work.
void AppendLineToLogAlone(benchmark::State& state) {
    const bool cutEveryLine = state.range(0) != 0;
    const QByteArray& cutLog = ChatLog(kCutLines);
    Window window; // for the pane font, and the pieces exactly as the window renders them
    window.JoinWithLog("#a", ChatLog(kWorkingLines - 1));
    const QFont font = window.Pane().defaultFont();
    const TSettings& settings = window.form->OptionsForm()->Settings();
    const TLineStyle style{settings.Colour("ColMyMsg"), settings.Colour("ColOtherMsg"),
                           settings.Colour("ColNoticeMsg"), settings.Colour("ColMentionMsg"), "me"};
    QByteArray log = window.ReadLog("#a");
    int i = 0;
    for (auto _ : state) {
        const QList<richtext::Piece> pieces =
            TConversations::Render(LineKind::Message, Nick(i), ChatText(i), style);
        QByteArray written =
            richtext::AppendLineToLog(cutEveryLine ? cutLog : log, font, TConversations::kMostLines,
                                      TConversations::kLinesAfterCut, pieces);
        benchmark::DoNotOptimize(written.data());
        log = std::move(written);
        ++i;
    }
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.counters["log_lines"] = LogLines(log);
}
BENCHMARK(AppendLineToLogAlone)->ArgName("cut")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line to the shown room: into the pane (cut first when long), then the whole pane over the
// log. With "paint" the pane's text area is painted after the line, as the next pass of the event
// loop would. "codes" 1 gives lines with a few formatting codes, 2 lines coded throughout (see
// ChatTextWithCodes); a coded line should cost at most half as much again as a plain one.
void LineToShownRoom(benchmark::State& state) {
    const bool cutEveryLine = state.range(0) != 0;
    const bool paint = state.range(1) != 0;
    const QByteArray& cutLog = ChatLog(kCutLines);
    Window window;
    window.JoinWithLog("#a", ChatLog(kWorkingLines - 1));
    window.JoinWithLog("#b", ChatLog(kWorkingLines - 1));
    window.Show("#a");
    QWidget* viewport = window.form->RoomFrame1->OutputArea->viewport();
    int i = 0;
    for (auto _ : state) {
        if (cutEveryLine) {
            state.PauseTiming();
            window.WriteLog("#a", cutLog);
            window.Show("#b");
            window.Show("#a");
            state.ResumeTiming();
        }
        window.form->Net().AddRoomMessage("#a", Nick(i), ChatTextWithCodes(i, state.range(2)));
        if (paint) {
            viewport->repaint();
        }
        ++i;
    }
    state.counters["pane_lines"] = richtext::LineCount(window.Pane());
    state.counters["log_lines"] = LogLines(window.ReadLog("#a"));
    window.CheckErrorLog(state);
}
BENCHMARK(LineToShownRoom)
    ->ArgNames({"cut", "paint", "codes"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->Args({1, 0, 0})
    ->Args({1, 0, 2})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({0, 1, 2})
    ->Unit(benchmark::kMillisecond);

// The pane's share of the line above: the line's pieces read from its text and put into the shown
// pane, which lays it out; no log is written. "codes" as above.
void LineIntoShownPane(benchmark::State& state) {
    Window window;
    window.JoinWithLog("#a", ChatLog(kWorkingLines - 1));
    window.Show("#a");
    const TSettings& settings = window.form->OptionsForm()->Settings();
    const TLineStyle style{settings.Colour("ColMyMsg"), settings.Colour("ColOtherMsg"),
                           settings.Colour("ColNoticeMsg"), settings.Colour("ColMentionMsg"), "me"};
    QTextDocument& pane = window.Pane();
    int i = 0;
    for (auto _ : state) {
        if (richtext::LineCount(pane) > TConversations::kMostLines) {
            richtext::DeleteOldestLines(pane, TConversations::kLinesAfterCut);
        }
        richtext::AppendLine(pane,
                             TConversations::Render(LineKind::Message, Nick(i),
                                                    ChatTextWithCodes(i, state.range(0)), style));
        benchmark::DoNotOptimize(pane.documentLayout()->documentSize());
        ++i;
    }
    state.counters["pane_lines"] = richtext::LineCount(pane);
    window.CheckErrorLog(state);
}
BENCHMARK(LineIntoShownPane)
    ->ArgName("codes")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// A switch between two rooms with full logs, from the tab's click to the painted pane; each
// switch loads the other room's log. Arg 0 leaves out the final paint, to show its share.
void SwitchToRoom(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    Window window;
    window.JoinWithLog("#a", ChatLog(kFullLines - 1));
    window.JoinWithLog("#b", ChatLog(kFullLines - 1));
    QToolButton* const tabs[] = {window.form->FindConversationTab("#a"),
                                 window.form->FindConversationTab("#b")};
    QWidget* viewport = window.form->RoomFrame1->OutputArea->viewport();
    int i = 0;
    for (auto _ : state) {
        tabs[i % 2]->click();
        if (paint) {
            viewport->repaint();
        }
        ++i;
    }
    state.counters["pane_lines"] = richtext::LineCount(window.Pane());
    window.CheckErrorLog(state);
}
BENCHMARK(SwitchToRoom)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto app = windowflood::OffscreenApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
