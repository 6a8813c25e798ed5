// Conversations through the main window, with logs at their working size: a line for a room that
// is not shown, a line for the shown room, and a switch to a room from the click to the painted
// pane. Logs start at 450 lines, so lines cut them as they do in use (above 500 lines down to 400).
// The window's thread keeps what a log holds in memory; its file is written by the log writer's
// thread, whose share for a line is measured on its own.

#include "Conversations.h"
#include "LogFile.h"
#include "LogLines.h"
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

    QByteArray ReadLog(const QString& room) const {
        form->Net().Conversations().FlushLogs();
        QFile file(form->Net().LogStore().ConversationLogPath(room));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Joining opens the room's tab and adds one line to its log; `lines` chat lines follow.
    void JoinWithLines(const QString& room, int lines) {
        form->Net().IdIRC1Join(nullptr, "me", "h", room);
        for (int i = 0; i < lines; ++i) {
            form->Net().AddRoomMessage(room, Nick(i), ChatText(i));
        }
        form->Net().Conversations().FlushLogs();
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

// One line to a room whose tab is open but another room is shown: the window's share, which
// keeps the line in the room's log in memory and hands the log to the writer now and then.
void LineToHiddenRoom(benchmark::State& state) {
    Window window;
    window.JoinWithLines("#a", kWorkingLines - 1);
    window.JoinWithLines("#b", kWorkingLines - 1);
    window.Show("#b");
    int i = 0;
    for (auto _ : state) {
        window.form->Net().AddRoomMessage("#a", Nick(i), ChatText(i));
        if (++i % 10 == 0) {
            window.form->Net().Conversations().HandOverLogs(); // as the window's timer does
        }
    }
    const QByteArray log = window.ReadLog("#a");
    state.counters["log_bytes"] = static_cast<double>(log.size());
    state.counters["log_lines"] = LogLines(log);
    window.CheckErrorLog(state);
}
BENCHMARK(LineToHiddenRoom)->Unit(benchmark::kMicrosecond);

// The writer's share of a line: the line added to a log in memory and the file brought in step,
// in place between two cuts and whole at a cut.
void LineToLogFileAlone(benchmark::State& state) {
    Window window; // for the pane font, and the pieces exactly as the window renders them
    const QFont font = window.Pane().defaultFont();
    const TSettings& settings = window.form->OptionsForm()->Settings();
    const TLineStyle style{settings.Colour("ColMyMsg"), settings.Colour("ColOtherMsg"),
                           settings.Colour("ColNoticeMsg"), settings.Colour("ColMentionMsg"), "me"};
    const QString path = window.folder.FilePath("alone.txt");
    richtext::LogLines lines;
    richtext::LogFile file;
    int i = 0;
    for (auto _ : state) {
        if (lines.Count() > TConversations::kMostLines) {
            lines.KeepNewest(TConversations::kLinesAfterCut);
        }
        lines.Append(TConversations::Render(LineKind::Message, Nick(i), ChatText(i), style), font);
        if (!file.Write(path, lines.Text(), nullptr)) {
            state.SkipWithError("the log could not be written");
        }
        ++i;
    }
    state.counters["log_lines"] = lines.Count();
}
BENCHMARK(LineToLogFileAlone)->Unit(benchmark::kMicrosecond);

// One line to the shown room: into the pane (cut first when long) and into its log in memory. With
// "paint" the pane's text area is painted after the line, as the next pass of the event loop would.
// "codes" 1 gives lines with a few formatting codes, 2 lines coded throughout (see
// ChatTextWithCodes); a coded line should cost at most half as much again as a plain one.
void LineToShownRoom(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    Window window;
    window.JoinWithLines("#a", kWorkingLines - 1);
    window.JoinWithLines("#b", kWorkingLines - 1);
    window.Show("#a");
    QWidget* viewport = window.form->RoomFrame1->OutputArea->viewport();
    int i = 0;
    for (auto _ : state) {
        window.form->Net().AddRoomMessage("#a", Nick(i), ChatTextWithCodes(i, state.range(1)));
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
    ->ArgNames({"paint", "codes"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond);

// The pane's share of the line above: the line's pieces read from its text and put into the shown
// pane, which lays it out; no log is written. "codes" as above.
void LineIntoShownPane(benchmark::State& state) {
    Window window;
    window.JoinWithLines("#a", kWorkingLines - 1);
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
// switch fills the pane from the other room's log in memory. Arg 0 leaves out the final paint, to
// show its share.
void SwitchToRoom(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    Window window;
    window.JoinWithLines("#a", kFullLines - 1);
    window.JoinWithLines("#b", kFullLines - 1);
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
