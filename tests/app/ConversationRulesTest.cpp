// The conversation rules that need no window: mode lines, actions, tab order and flashing, and the
// order of the user list.
#include "Conversations.h"
#include "QtPrinting.h"
#include "RequestedJoins.h"
#include "ServerFeatures.h"
#include "StrayRoomLines.h"
#include "TempProgramFolder.h"
#include "UserList.h"
#include "UserListRules.h"

#include <QFile>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Ask records a join and Take consumes it once for the server's spelling. Only ASCII case is
// folded, so é/É and [x]/{x} differ. A trailing blank, a key after a blank, and the other rooms of
// a comma list are ignored.
TEST(RequestedJoins, MatchesTheServersSpellingIgnoringOnlyAsciiCaseAndOnlyOnce) {
    struct Case {
        QString asked, confirmed;
        bool matches;
    };
    const Case cases[] = {
        {"#Room", "#room", true},
        {"#room", "#ROOM", true},
        {"#room ", "#room", true},
        {"#a,#b", "#b", true},
        {"#a key", "#a", true},
        {"#room", "#room2", false},
        {"#caf\u00E9", "#CAF\u00C9", false},
        {"#[x]", "#{x}", false},
        {"room", "#room", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.asked + " / " + c.confirmed).toStdString());
        TRequestedJoins joins;
        joins.Ask(c.asked);
        EXPECT_EQ(joins.Take(c.confirmed), c.matches);
        EXPECT_FALSE(joins.Take(c.confirmed)); // a second join of the same room was not asked
    }
    // Clear forgets every pending request.
    TRequestedJoins joins;
    joins.Ask("#a");
    joins.Clear();
    EXPECT_FALSE(joins.Take("#a"));
}

// A MODE line, whether it parses, and the expected channel, mode letters, arguments and sign
// changes in SignChanges' form.
struct ModeCase {
    QString line;
    bool applies;
    QString channel, modes, nickname, entry;
};

TEST(StrayRoomLines, AFewAreShownEachSecondAndTheRestAreCounted) {
    qint64 now = 0;
    // The lambda reads `now` by reference, so each step moves the limiter's clock.
    TStrayRoomLines stray([&now] { return now; });
    const QString dropped = QStringLiteral("*** Lines not shown for rooms you are not in: ");
    const struct {
        qint64 at;
        bool shown;
        QString noteAfter; // the count told after this line
    } steps[] = {
        {0, true, ""},
        {0, true, ""},
        {0, true, ""},
        {0, true, ""},
        {0, true, ""},
        {999, false, ""},            // a sixth within the second is dropped
        {999, false, dropped + "2"}, // and counted
        {999, false, dropped + "1"}, // a count is told once
        {1000, true, ""},            // the first line's second is over
        {1000, true, ""},
        {1000, true, ""},
        {1000, true, ""},
        {1000, true, ""},
        {1999, false, ""},
        {2000, true, dropped + "1"},
        {2000, true, ""},
    };
    // Five lines pass in the second starting at the first shown line. Each TakeDroppedNote tells
    // the drops counted since the last note and starts the count again. At 2000 the second that
    // began at 1000 is over, so lines show again.
    for (const auto& step : steps) {
        now = step.at;
        EXPECT_EQ(stray.Allow(), step.shown) << "at " << step.at;
        if (!step.noteAfter.isEmpty()) {
            EXPECT_EQ(stray.TakeDroppedNote(), step.noteAfter) << "at " << step.at;
        }
    }
    // With nothing dropped since the last note, the note is empty.
    EXPECT_EQ(stray.TakeDroppedNote(), QString());
    int shown = 0;
    // At 2000, two lines are already shown, so three more pass and the other 1997 calls are
    // counted.
    for (int i = 0; i < 2000; ++i) {
        shown += stray.Allow() ? 1 : 0;
    }
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(stray.HasDropped());
    EXPECT_EQ(stray.TakeDroppedNote(), dropped + "1997");
    EXPECT_FALSE(stray.HasDropped());
}

// Every line starts with "[room] ". A message adds "<nick> ", an action adds "* nick ", and a
// notice shows only its text, whoever sent it.
TEST(StrayRoomLines, ShowTheRoomAndWhoSpoke) {
    EXPECT_EQ(TStrayRoomLines::StatusLine("#r", LineKind::Message, "bob", "hi"), "[#r] <bob> hi");
    EXPECT_EQ(TStrayRoomLines::StatusLine("#r", LineKind::Action, "bob", "waves"),
              "[#r] * bob waves");
    EXPECT_EQ(TStrayRoomLines::StatusLine("#r", LineKind::Notice, "bob", "hey (host)"),
              "[#r] hey (host)");
    EXPECT_EQ(TStrayRoomLines::StatusLine("#r", LineKind::Notice, "SYSTEM", "*** Mode changed"),
              "[#r] *** Mode changed");
}

// The sign changes of a mode line, written "+@bob -+carol".
QString SignChanges(const userlist::ModeChange& change) {
    // An empty list gives an empty string, which the cases use for lines with no sign change.
    QStringList changes;
    for (const userlist::SignChange& sign : change.signs) {
        changes << QString(sign.on ? "+" : "-") + sign.sign + sign.nickname;
    }
    return changes.join(' ');
}

// With the default rules, o, h, v, q, a and V give @, %, +, ~, & and +. Arguments go to letters in
// order: b takes a mask, +l takes a number, -l takes none. A sign letter left without an argument,
// and extra arguments, give no change. A leading ':', extra blanks and a trailing control byte are
// dropped. '#' and '&' start rooms, but '+' does not.
TEST(ModeChange, ReadsTheLineAsTheRoomListTakesIt) {
    const TServerFeatures rules; // before the server says its own
    const ModeCase cases[] = {
        {"MODE #room +o bob", true, "#room", "+o", "bob", "+@bob"},
        {"MODE #room +ov bob", true, "#room", "+ov", "bob", "+@bob"},
        {"MODE #room +ov bob carol", true, "#room", "+ov", "bob carol", "+@bob ++carol"},
        {"MODE #room +v bob", true, "#room", "+v", "bob", "++bob"},
        {"MODE #room +h bob", true, "#room", "+h", "bob", "+%bob"},
        {"MODE #room +qa bob carol", true, "#room", "+qa", "bob carol", "+~bob +&carol"},
        {"MODE #room +V bob", true, "#room", "+V", "bob", "++bob"},
        {"MODE #room -o bob", true, "#room", "-o", "bob", "-@bob"},
        {"MODE #room -o+v bob", true, "#room", "-o+v", "bob", "-@bob"},
        {"MODE #room -o+v bob bob", true, "#room", "-o+v", "bob bob", "-@bob ++bob"},
        {"MODE #room +o bob carol", true, "#room", "+o", "bob carol", "+@bob"},
        {"MODE #room +bo *!*@host bob", true, "#room", "+bo", "*!*@host bob", "+@bob"},
        {"MODE #room +lo 50 bob", true, "#room", "+lo", "50 bob", "+@bob"},
        {"MODE #room -lo bob", true, "#room", "-lo", "bob", "-@bob"},
        {"MODE #room +m", true, "#room", "", "+m", ""},
        {"MODE #room +l 50", true, "#room", "+l", "50", ""},
        {"MODE #room +o :bob", true, "#room", "+o", "bob", "+@bob"},
        {"MODE #room +v :bob carol", true, "#room", "+v", "bob carol", "++bob"},
        {"MODE #room :+m", true, "#room", "", "+m", ""},
        {"MODE #room +o  bob\x01 ", true, "#room", "+o", "bob", "+@bob"},
        {"MODE &room +o bob", true, "&room", "+o", "bob", "+@bob"},
        {"MODE +room +o bob", false, {}, {}, {}, {}},
        {"MODE bob +i", false, {}, {}, {}, {}},
        {"JOIN #room", false, {}, {}, {}, {}},
        {"MODE #room +o   ", false, {}, {}, {}, {}},
    };
    for (const ModeCase& c : cases) {
        // With no argument at all, the cases expect empty mode letters and the whole mode string
        // in the nickname field.
        const auto change = userlist::ParseModeChange(c.line, rules);
        ASSERT_EQ(change.has_value(), c.applies) << c.line.toStdString();
        if (!change) {
            continue;
        }
        EXPECT_EQ(change->channel, c.channel) << c.line.toStdString();
        EXPECT_EQ(change->modes, c.modes) << c.line.toStdString();
        EXPECT_EQ(change->nickname, c.nickname) << c.line.toStdString();
        EXPECT_EQ(SignChanges(*change), c.entry) << c.line.toStdString();
    }
}

// The system locale is used on both sides, so the test holds in any locale. A time on the same day
// shows only the long time; another day adds the short date.
TEST(TimeStamp, TheTimeOfDayAndTheDateOnlyForAnotherDay) {
    const QLocale locale = QLocale::system();
    const QDateTime now(QDate(2026, 12, 14), QTime(21, 30, 5));
    const QDateTime earlier(QDate(2026, 12, 14), QTime(8, 1, 2));
    const QDateTime yesterday(QDate(2026, 12, 13), QTime(23, 59, 59));
    EXPECT_EQ(TConversations::TimeStamp(earlier, now),
              "[" + locale.toString(QTime(8, 1, 2), QLocale::LongFormat) + "] ");
    EXPECT_EQ(TConversations::TimeStamp(yesterday, now),
              "[" + locale.toString(QDate(2026, 12, 13), QLocale::ShortFormat) + " " +
                  locale.toString(QTime(23, 59, 59), QLocale::LongFormat) + "] ");
}

// A server's own signs, room types and channel modes: only what it names gives a sign.
TEST(ModeChange, FollowsTheSignsAndModesTheServerAdvertises) {
    // PREFIX maps Y, q, o and v to !, ~, @ and +. CHANTYPES makes '+' a room start and drops '&'.
    // CHANMODES lists b and h as list modes and k as always taking an argument, so "+hv" gives h
    // the mask and v bob.
    TServerFeatures rules;
    rules.ReadIsupport(
        "005 me PREFIX=(Yqov)!~@+ CHANTYPES=#+ CHANMODES=bh,k,l,imnt :are supported");
    const std::pair<QString, QString> cases[] = {
        {"MODE #room +Yq bob carol", "+!bob +~carol"},
        {"MODE +room -o bob", "-@bob"},
        {"MODE #room +hv *!*@host bob", "++bob"}, // h is a list here, not a sign
        {"MODE #room +aV bob", ""},               // letters the server does not list
        {"MODE #room +k-k key key2", ""},
        {"MODE #room +ko key bob", "+@bob"},
    };
    for (const auto& [line, expected] : cases) {
        const auto change = userlist::ParseModeChange(line, rules);
        ASSERT_TRUE(change.has_value()) << line.toStdString();
        EXPECT_EQ(SignChanges(*change), expected) << line.toStdString();
    }
    EXPECT_FALSE(userlist::ParseModeChange("MODE &room +o bob", rules).has_value());
}

// The text must start with "ACTION", case-sensitively, after at most one mark. The result runs
// from the first blank, so "ACTIONwaves at" gives " at x" plus the mark. With no blank, the text
// is kept without its leading mark; a trailing mark always stays.
TEST(ActionText, TakesTheTextFromTheFirstBlankWithoutTheFirstMark) {
    const QString mark(QChar(0x01));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {mark + "ACTION waves" + mark, QString(" waves")},
        {"ACTION waves", QString(" waves")},
        {"ACTION", QString("ACTION")},
        {mark + "ACTION" + mark, QString("ACTION") + mark},
        {"ACTIONwaves at " + mark + "x" + mark, QString(" at x") + mark},
        {"action waves", std::nullopt},
        {" ACTION waves", std::nullopt},
        {mark + "VERSION" + mark, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TConversations::ActionText(text), expected) << text.toStdString();
    }
}

// std::sort is not stable, so "Bob" coming before "bob" shows that NicknameLess breaks case ties
// itself. '[' and '_' sort before the letters.
TEST(UserListOrder, OperatorsThenHalfOperatorsThenVoicedThenEveryoneByNameIgnoringCase) {
    QStringList entries = {"zed",    "+Amy", "@carol", "%dave", "Bob", "bob",
                           "@Alice", "_x",   "+bea",   "[bot]", "ann"};
    std::sort(entries.begin(), entries.end(), panes::NicknameLess);
    EXPECT_EQ(entries, (QStringList{"@Alice", "@carol", "%dave", "+Amy", "+bea", "[bot]", "_x",
                                    "ann", "Bob", "bob", "zed"}));
}

class TabsTest : public ::testing::Test {
protected:
    testsupport::TempProgramFolder folder;
    TConversationLogStore logs{folder.Path()};
    QStringList errors;
    // Members are built in declaration order, and this initialiser uses `logs`, which in turn uses
    // `folder`, so the order must stay.
    TConversations conversations{logs, [this](const QString& e) { errors << e; }};
};

// Lookup matches the caption exactly and takes the newest such tab. The status tab is never found
// by name and survives RemoveTab.
TEST_F(TabsTest, FindsTheNewestTabOfANameAndNeverTheStatusTab) {
    const int older = conversations.AddTab("bob", "", tabimage::PrivateNormal, false).id;
    conversations.AddTab("#a", "", tabimage::Room, false);
    const int newer = conversations.AddTab("bob", "", tabimage::PrivateNormal, false).id;
    EXPECT_EQ(conversations.FindConversationTab("bob")->id, newer);
    EXPECT_EQ(conversations.FindConversationTab("Bob"), nullptr);
    EXPECT_EQ(conversations.FindConversationTab("Status"), nullptr);
    conversations.RemoveTab(newer);
    EXPECT_EQ(conversations.FindConversationTab("bob")->id, older);
    conversations.RemoveTab(conversations.StatusTab().id);
    EXPECT_EQ(conversations.StatusTab().caption, "Status"); // it stays for the whole run
    // A user called "Status" has a tab of his own, found by his name.
    const int status = conversations.AddTab("Status", "", tabimage::PrivateNormal, false).id;
    EXPECT_EQ(conversations.FindConversationTab("Status")->id, status);
}

// Tabs created without flashing keep their picture. Flashing tabs share one phase, whatever
// picture each started with.
TEST_F(TabsTest, FlashingTabsBlinkInStepWithOnePhase) {
    TConversationTab& a = conversations.AddTab("a", "", tabimage::PrivateAttention, true);
    TConversationTab& b = conversations.AddTab("b", "", tabimage::PrivateNormal, true);
    TConversationTab& steady = conversations.AddTab("c", "", tabimage::PrivateAttention, false);
    TConversationTab& room = conversations.AddTab("#r", "", tabimage::Room, true);
    // The first tick shows attention on every flashing tab; later ticks alternate. A room swaps
    // its own two pictures.
    const std::pair<int, int> expected[] = {{tabimage::PrivateAttention, tabimage::RoomAttention},
                                            {tabimage::PrivateNormal, tabimage::Room},
                                            {tabimage::PrivateAttention, tabimage::RoomAttention}};
    for (const auto& [image, roomImage] : expected) {
        conversations.FlashStep();
        EXPECT_EQ(a.image, image);
        EXPECT_EQ(b.image, image);
        EXPECT_EQ(steady.image, tabimage::PrivateAttention);
        EXPECT_EQ(room.image, roomImage);
    }
}

// A shown pane that takes its lines late, in one go or first only its newest, must end exactly as
// a pane that took each line as it came; so must the log written from it.
struct PaneStep {
    int lines; // written while the batch is open
    // None leaves lines waiting; NewestOnly calls ShowWaiting(true); All calls ShowWaiting().
    enum { None, NewestOnly, All } show;
};

// linesBefore are written before the batch opens, one at a time.
struct PaneCase {
    const char* label;
    int linesBefore;
    std::vector<PaneStep> steps;
};

void PrintTo(const PaneCase& c, std::ostream* out) {
    *out << c.label;
}

class WaitingPaneLines : public ::testing::TestWithParam<PaneCase> {};

TEST_P(WaitingPaneLines, EndAsLinesWrittenOneAtATime) {
    const PaneCase& c = GetParam();
    testsupport::TempProgramFolder folder;
    TConversationLogStore logs{folder.Path()};
    QStringList errors;
    TConversations conversations{logs, [&](const QString& e) { errors << e; }};
    QTextDocument pane, expected;
    int next = 0;
    // Each line gets a blue nickname run and a red run whose shade follows n, so the RTF
    // comparison also checks the colours.
    const auto piecesOf = [](int n) {
        return QList<richtext::Piece>{{"<n" + QString::number(n % 7) + "> ", QColor(0, 0, 255)},
                                      {"line " + QString::number(n), QColor(n % 256, 0, 0)}};
    };
    const auto write = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            conversations.WriteLine(ConversationKind::Room, "AddRoomMessage", "#a", piecesOf(next),
                                    "", &pane, {});
            // The expected pane is cut the way a pane taking each line as it came would be: once
            // it holds more than kMostLines lines, it keeps kLinesAfterCut before the next line
            // goes in.
            if (richtext::LineCount(expected) > TConversations::kMostLines) {
                richtext::DeleteOldestLines(expected, TConversations::kLinesAfterCut);
            }
            richtext::AppendLine(expected, piecesOf(next));
        }
    };
    write(c.linesBefore); // outside a batch: line by line
    conversations.BeginBatch();
    for (const PaneStep& step : c.steps) {
        write(step.lines);
        if (step.show == PaneStep::NewestOnly) {
            conversations.ShowWaiting(true);
            // Whatever it shows ends with the newest line.
            EXPECT_EQ(pane.lastBlock().text(), expected.lastBlock().text());
            // When fewer lines wait than kNewestOnlyLines, ShowWaiting may show them all instead;
            // then only the last line is checked.
            if (conversations.ShowsNewestOnly()) {
                EXPECT_EQ(richtext::LineCount(pane), TConversations::kNewestOnlyLines);
            }
        } else if (step.show == PaneStep::All) {
            conversations.ShowWaiting();
            EXPECT_EQ(richtext::WriteRtf(pane), richtext::WriteRtf(expected));
        }
    }
    // The flush ends any newest-only showing; the pane and the log file must then both match the
    // expected document exactly.
    conversations.FlushLogs();
    EXPECT_FALSE(conversations.ShowsNewestOnly());
    EXPECT_EQ(richtext::WriteRtf(pane), richtext::WriteRtf(expected));
    QFile log(logs.ConversationLogPath("#a"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), richtext::WriteRtf(expected));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The cases place the batch in an empty pane, across the cut, exactly at it, and past it, and mix
// newest-only, full and no showing before the flush.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingPaneLines,
    ::testing::Values(
        PaneCase{"IntoAnEmptyPane", 0, {{30, PaneStep::None}}},
        PaneCase{"ShownAcrossTheCut", 480, {{30, PaneStep::All}, {200, PaneStep::All}}},
        PaneCase{"ExactlyAtTheCut", 500, {{1, PaneStep::All}, {1, PaneStep::All}}},
        PaneCase{"NewestOnlyKeepsLinesThatStay", 100, {{50, PaneStep::NewestOnly}}},
        PaneCase{"NewestOnlyThenMoreThenAll",
                 450,
                 {{700, PaneStep::NewestOnly},
                  {20, PaneStep::NewestOnly},
                  {5, PaneStep::None},
                  {150, PaneStep::All}}},
        PaneCase{
            "NewestOnlyEndedByTheFlush", 0, {{1200, PaneStep::NewestOnly}, {3, PaneStep::None}}},
        PaneCase{"FewerLinesThanTheNewestShown", 0, {{20, PaneStep::NewestOnly}}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
