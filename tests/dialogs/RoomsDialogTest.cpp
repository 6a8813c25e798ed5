/*
 * Tests for the chat rooms dialog, driven through a small fixture that builds a TRoomsForm whose
 * prompts come from ScriptedDialogs and whose two outputs, lines sent to the server and rooms
 * joined, are collected as string lists. Most tests feed a server reply through BeginRoomList,
 * AddRoomRow and EndRoomList, then read the result back through RowTexts, the table's model, the
 * header and button states. The cases cover the listing state machine, search and new-room
 * prompts, joining by button, mouse and keyboard, column sorting with its comparison, the progress
 * marquee, the window layout and hover selection.
 */
#include "RoomsListParts.h"
#include "RoomsListUnit.h"

#include "QtPrinting.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testsupport::ScriptedDialogs;

// The whole prompt is compared with the recorded call text in the new-room test, so the form's
// wording must match this exactly, double spaces included.
const QString kNewRoomPrompt =
    "Enter a new Room Name below.  Note, Room names may be 3-15 chars and must begin with #.  "
    "Some IRC servers do not allow the creation of New Rooms.";

// The dialog with its two seams recorded: lines sent to the server and rooms joined.
struct RoomsDialog {
    // Members are built in declaration order, so dialogs, sent and joined exist before form's
    // constructor receives a reference to dialogs and lambdas that capture this. The fixture must
    // stay where it was built, because those lambdas keep its address.
    ScriptedDialogs dialogs;
    QStringList sent;
    QStringList joined;
    TRoomsForm form{dialogs, [this](const QString& line) { sent << line; },
                    [this](const QString& room) { joined << room; }};

    // A whole reply from the server: its start, one row per name, its end.
    void List(const QStringList& names, const QStringList& users = {}) {
        // Each name gets its user count from users by position, or "1" when users is shorter, and
        // the description "about <name>". The sort test's description case depends on that.
        form.BeginRoomList();
        for (qsizetype i = 0; i < names.size(); ++i)
            form.AddRoomRow(names[i], users.value(i, "1"), "about " + names[i]);
        form.EndRoomList();
    }

    // What the user sees of the listing state in one line.
    QString State() const {
        // For example, an idle form reads "Chat Rooms | on on on on on | list on": the title, then
        // Join, New, Refresh, Search and Close in that order, then the table.
        QString state = form.windowTitle() + " |";
        for (const QToolButton* button :
             {form.JoinBtn, form.NewBtn, form.RefreshBtn, form.SearchBtn, form.CloseBtn})
            state += button->isEnabled() ? " on" : " off";
        state += form.RoomListView->isEnabled() ? " | list on" : " | list off";
        return state;
    }

    // This is the centre of the row's first cell in viewport coordinates, which is what mouse
    // events sent to the viewport expect.
    QPoint RowCentre(int row) const {
        return form.RoomListView->visualRect(form.RoomListView->model()->index(row, 0)).center();
    }
};

// While refreshing, only Close stays enabled. Once a reply has begun, the table is disabled as
// well.
const QString kIdle = "Chat Rooms | on on on on on | list on";
const QString kRefreshing = "Chat Rooms - Updating... | off off off off on | list on";
const QString kReplying = "Chat Rooms - Updating... | off off off off on | list off";

// All steps share one dialog, so their order is part of the test. Each step acts first and then
// checks the state line, the pending row texts, the model's row count and IsListing.
TEST(RoomsForm, ListingStateFollowsRefreshSearchAndTheServersReply) {
    RoomsDialog d;
    struct Step {
        const char* name;
        std::function<void()> act;
        QString state;
        QStringList rows;
        // During "rows arrive", RowTexts already holds "#b" and "#a" while the model still counts
        // 0 rows.
        int shownRows; // rows of a reply reach the list only at its end
        bool listing;
    };
    // The trace: showing sends LIST, the search sends "LIST *chat*", Refresh sends LIST and
    // showing again sends LIST. That makes the four lines checked at the end. Close during a
    // listing leaves the listing state unchanged, and a reply that arrives while hidden still
    // fills the table and returns the form to idle.
    const Step steps[] = {
        {"created", [] {}, kIdle, {}, 0, false},
        {"shown", [&] { d.form.show(); }, kRefreshing, {}, 0, true},
        {"reply begins", [&] { d.form.BeginRoomList(); }, kReplying, {}, 0, true},
        {"rows arrive",
         [&] {
             d.form.AddRoomRow("#b", "3", "");
             d.form.AddRoomRow("#a", "5", "");
         },
         kReplying,
         {"#b", "#a"},
         0,
         true},
        {"reply ends", [&] { d.form.EndRoomList(); }, kIdle, {"#b", "#a"}, 2, false},
        {"search",
         [&] {
             d.dialogs.AnswerInput("chat");
             d.form.SearchBtnClick();
         },
         "Chat Rooms | off off off off on | list on",
         {"#b", "#a"},
         2,
         true},
        {"search reply", [&] { d.List({"#chat"}); }, kIdle, {"#chat"}, 1, false},
        {"refresh", [&] { d.form.RefreshBtnClick(); }, kRefreshing, {}, 0, true},
        {"closed while listing", [&] { d.form.CloseBtnClick(); }, kRefreshing, {}, 0, true},
        {"reply while hidden", [&] { d.List({"#late"}); }, kIdle, {"#late"}, 1, false},
        {"opened again", [&] { d.form.show(); }, kRefreshing, {}, 0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(d.State(), step.state);
        EXPECT_EQ(d.form.RowTexts(0), step.rows);
        EXPECT_EQ(d.form.RoomListView->model()->rowCount(), step.shownRows);
        EXPECT_EQ(d.form.IsListing(), step.listing);
    }
    // The close step sends nothing, and neither does the reply that arrives while hidden.
    EXPECT_EQ(d.sent, QStringList({"LIST", "LIST *chat*", "LIST", "LIST"}));
    EXPECT_TRUE(d.joined.isEmpty());
}

// No trimming happens anywhere: a trailing space in the name, leading zeros in the count and inner
// or outer blanks in the description all come back unchanged.
TEST(RoomsForm, RowsKeepTheTextsAsPassed) {
    RoomsDialog d;
    d.form.BeginRoomList();
    d.form.AddRoomRow("#x ", "007", "  spaced  out ");
    d.form.EndRoomList();
    EXPECT_EQ(d.form.RowTexts(0), QStringList{"#x "});
    EXPECT_EQ(d.form.RowTexts(1), QStringList{"007"});
    EXPECT_EQ(d.form.RowTexts(2), QStringList{"  spaced  out "});
    const QAbstractItemModel* model = d.form.RoomListView->model();
    EXPECT_EQ(model->index(0, 2).data().toString(), "  spaced  out ");
    // Only the name column is checked for an icon.
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

// The typed text goes between asterisks exactly as typed, so " chat" becomes "LIST * chat*". An
// empty or whitespace-only answer sends a bare LIST and clears the old rows. Cancel sends nothing
// and keeps "#old".
TEST(RoomsForm, SearchSendsTheTextAsTypedAndAnEmptyOneListsEveryRoom) {
    struct Case {
        std::optional<QString> answer; // none for Cancel
        QStringList sent;
        QStringList rowsAfter; // an empty search lists afresh, as Refresh does
    };
    const Case cases[] = {
        {"chat", {"LIST *chat*"}, {"#old"}},
        {" chat", {"LIST * chat*"}, {"#old"}},
        {"a b ", {"LIST *a b *"}, {"#old"}},
        {"", {"LIST"}, {}},
        {" \t ", {"LIST"}, {}},
        {std::nullopt, {}, {"#old"}},
    };
    for (const Case& c : cases) {
        // The trace label is "<cancel>" for the nullopt case.
        SCOPED_TRACE(c.answer.value_or("<cancel>").toStdString());
        RoomsDialog d;
        d.List({"#old"});
        if (c.answer)
            d.dialogs.AnswerInput(*c.answer);
        else
            d.dialogs.AnswerInputCancelled();
        d.form.SearchBtnClick();
        // Each click must ask exactly one question.
        ASSERT_EQ(d.dialogs.Calls().size(), 1);
        EXPECT_EQ(d.dialogs.Calls()[0].caption, "Room Search");
        EXPECT_EQ(d.dialogs.Calls()[0].text, "Enter a Room Search String");
        EXPECT_EQ(d.sent, c.sent);
        EXPECT_EQ(d.form.RowTexts(0), c.rowsAfter);
        // Something sent means a listing is in progress, and Refresh is disabled for as long as
        // that lasts.
        EXPECT_EQ(d.form.IsListing(), !c.sent.isEmpty());
        EXPECT_EQ(d.form.RefreshBtn->isEnabled(), c.sent.isEmpty());
    }
}

// A leading bracketed prefix and the single space after it are dropped. "[+nt]  two blanks" keeps
// one blank, and "[+nt]" alone becomes empty. A bracket that is glued to the text, sits later in
// the text or does not hold a mode list like "+nt" stays in the text.
TEST(RoomsForm, TheServersModePrefixIsNoPartOfTheDescription) {
    struct Case {
        QString sent, shown;
    };
    const Case cases[] = {
        {"[+nt] hello topic", "hello topic"},
        {"[+nt] ", ""},
        {"[+nt]", ""},
        {"[+ntl 10] limited", "limited"},
        {"[+nt]  two blanks", " two blanks"},
        {"[+nt]glued", "[+nt]glued"},
        {"[not modes] topic", "[not modes] topic"},
        {"topic [+nt] later", "topic [+nt] later"},
        {"plain topic", "plain topic"},
    };
    RoomsDialog d;
    d.form.BeginRoomList();
    // Every row has the same name and no sort has been chosen, so row index equals case index in
    // the check below.
    for (const Case& c : cases)
        d.form.AddRoomRow("#r", "1", c.sent);
    d.form.EndRoomList();
    const QAbstractItemModel* model = d.form.RoomListView->model();
    for (int row = 0; row < int(std::size(cases)); ++row)
        EXPECT_EQ(model->index(row, 2).data().toString(), cases[row].shown) << row;
}

// The answer is trimmed and gets a "#" in front unless it already starts with one, so "a#b" gives
// "#a#b" and "#x" stays "#x". A blank answer joins nothing.
TEST(RoomsForm, NewRoomIsJoinedWithAHashInFront) {
    struct Case {
        QString answer;
        QStringList joined;
    };
    const Case cases[] = {
        {"lobby", {"#lobby"}},      {"a#b", {"#a#b"}}, {"#x", {"#x"}},
        {"  lobby \t", {"#lobby"}}, {"", {}},          {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        RoomsDialog d;
        // Showing the form sends the one LIST expected below. No prompt answer may send anything
        // further.
        d.form.show();
        d.dialogs.AnswerInput(c.answer);
        d.form.NewBtnClick();
        ASSERT_EQ(d.dialogs.Calls().size(), 1);
        EXPECT_EQ(d.dialogs.Calls()[0].caption, "Create New Room");
        EXPECT_EQ(d.dialogs.Calls()[0].text, kNewRoomPrompt);
        EXPECT_EQ(d.joined, c.joined);
        // The form hides exactly when a room was joined.
        EXPECT_EQ(d.form.isVisible(), c.joined.isEmpty());
        EXPECT_EQ(d.sent, QStringList{"LIST"});
    }
}

TEST(RoomsForm, JoinNeedsASelectedRowAndJoinsItsStoredName) {
    RoomsDialog d;
    d.form.show();
    d.List({"#one", "#two "});

    // With no row selected, Join only shows the message and keeps the dialog open.
    d.form.JoinBtnClick();
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"You Must Select A Room To Join!"});
    EXPECT_TRUE(d.form.isVisible());
    EXPECT_TRUE(d.joined.isEmpty());
    EXPECT_EQ(d.sent, QStringList{"LIST"});

    QWidget* rows = d.form.RoomListView->viewport();
    // Clicking row 1 selects it, and Join then passes on the stored name with its trailing space,
    // "#two ".
    QTest::mouseClick(rows, Qt::LeftButton, {}, d.RowCentre(1));
    d.form.JoinBtnClick();
    EXPECT_EQ(d.joined, QStringList{"#two "});
    EXPECT_FALSE(d.form.isVisible());
    EXPECT_EQ(d.form.result(), QDialog::Accepted);

    // A double click on a row joins it as the button does.
    d.form.show();
    // The reply is listed again after reopening, so the double click below lands on fresh rows.
    d.List({"#one", "#two "});
    // Qt's test double click is the second press alone; the first press selects the row.
    QTest::mouseClick(rows, Qt::LeftButton, {}, d.RowCentre(0));
    QTest::mouseDClick(rows, Qt::LeftButton, {}, d.RowCentre(0));
    // joined accumulates across both joins in this test.
    EXPECT_EQ(d.joined, QStringList({"#two ", "#one"}));
    EXPECT_FALSE(d.form.isVisible());
}

TEST(RoomsForm, HeaderClickSortsByThatColumnAndASecondClickReverses) {
    struct Case {
        const char* name;
        QStringList names, users;
        int column;
        QStringList expected; // texts of the clicked column
    };
    // Users sort as text, not as numbers: "10" < "100" < "20" < "9", because the first characters
    // compare '1' < '2' < '9'.
    const Case cases[] = {
        {"names ignore a-z case", {"#b", "#A", "#c", "#a"}, {}, 0, {"#A", "#a", "#b", "#c"}},
        {"users compare as text",
         {"#w", "#x", "#y", "#z"},
         {"9", "10", "100", "20"},
         1,
         {"10", "100", "20", "9"}},
        {"descriptions", {"#z", "#y"}, {}, 2, {"about #y", "about #z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomsDialog d;
        d.List(c.names, c.users);
        // The click lands 5 pixels inside the column's header section, in header viewport
        // coordinates.
        QTest::mouseClick(d.form.RoomListView->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(d.form.RoomListView->columnViewportPosition(c.column) + 5, 5));
        EXPECT_EQ(d.form.SortColumn, c.column);
        QStringList sorted = d.form.RowTexts(c.column);
        // Texts equal under the comparison keep no promised order among themselves.
        if (c.column == 0)
            std::sort(sorted.begin(), sorted.begin() + 2);
        // In the name case, "#A" and "#a" compare equal and are put in a known order before this
        // check.
        EXPECT_EQ(sorted, c.expected);

        const QHeaderView* header = d.form.RoomListView->horizontalHeader();
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // A second click turns the order round, a third back again.
        const QStringList once = d.form.RowTexts(c.column);
        d.form.RoomListViewColumnClick(c.column);
        const QStringList down = d.form.RowTexts(c.column);
        // Descending order is checked pairwise rather than against a fixed list, so texts that
        // compare equal may appear in either order.
        EXPECT_TRUE(std::is_permutation(down.begin(), down.end(), once.begin(), once.end()));
        for (qsizetype i = 1; i < down.size(); ++i)
            EXPECT_GE(TRoomsForm::RoomListViewCompare(down[i - 1], down[i]), 0) << i;
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        d.form.RoomListViewColumnClick(c.column);
        // The third click must restore exactly the order of the first ascending sort, ties
        // included.
        EXPECT_EQ(d.form.RowTexts(c.column), once);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
}

TEST(RoomsForm, ANewListingComesInTheChosenOrder) {
    RoomsDialog d;
    d.form.show();
    d.List({"#b", "#c", "#a"});
    const QHeaderView* header = d.form.RoomListView->horizontalHeader();
    // No order is chosen yet: the rows stay as they came, with no arrow.
    EXPECT_EQ(d.form.RowTexts(0), QStringList({"#b", "#c", "#a"}));
    // A sort indicator section of -1 means no column has been chosen.
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    // Clicking Users and then Name starts Name ascending. The second click on Name turns it
    // descending, so the next reply comes in as #z, #y, #x.
    d.form.RoomListViewColumnClick(1);
    d.form.RoomListViewColumnClick(0);
    d.form.RoomListViewColumnClick(0); // descending by name
    d.form.RefreshBtnClick();
    d.List({"#y", "#x", "#z"});
    EXPECT_EQ(d.form.RowTexts(0), QStringList({"#z", "#y", "#x"}));
    // A click on another column starts it ascending.
    d.form.RoomListViewColumnClick(2);
    EXPECT_EQ(d.form.RowTexts(0), QStringList({"#x", "#y", "#z"}));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(RoomsForm, KeyboardJoinsWithEnterLeavesTheListWithTabAndPressesButtonsWithAlt) {
    RoomsDialog d;
    d.form.show();
    d.form.activateWindow();
    // Key events only reach the focused table once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.form));
    d.List({"#one", "#two"});
    QTableView* list = d.form.RoomListView;
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());

    // Enter with no row chosen says so; on a row it joins that room.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"You Must Select A Room To Join!"});
    // The test expects two Down presses to leave row 1 selected, which the later Enter joins.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->selectionModel()->selectedRows().value(0).row(), 1);

    // Tab goes on to the next control instead of the next cell, and Shift+Tab comes back.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(list->hasFocus());

    // The keypad Enter key joins just as Return does.
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(d.joined, QStringList{"#two"});
    EXPECT_FALSE(d.form.isVisible());

    // Every button answers its underlined letter (a mnemonic clicks its button a moment later).
    const auto pressAlt = [&d](Qt::Key key) {
        if (!d.form.isVisible()) {
            d.form.show();
            d.form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d.form));
        }
        d.List({"#one"});
        QTest::keyClick(&d.form, key, Qt::AltModifier);
    };
    // New takes the queued answer "lobby" and joins "#lobby", which is the second join in this
    // test.
    d.dialogs.AnswerInput("lobby");
    pressAlt(Qt::Key_N);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.joined.size() == 2; }));
    EXPECT_EQ(d.joined.last(), "#lobby");
    d.dialogs.AnswerInput("chat");
    pressAlt(Qt::Key_S);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.sent.last() == "LIST *chat*"; }));
    pressAlt(Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.sent.last() == "LIST"; }));
    // No row is selected after the refill, so Join produces the second "select a room" message.
    pressAlt(Qt::Key_J);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.dialogs.Messages().size() == 2; }));
    pressAlt(Qt::Key_C);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.form.isVisible(); }));
}

// Six hundred names are built from three beginnings plus zero to six pieces each, so long shared
// beginnings, duplicates and prefixes are common.
TEST(RoomsForm, SortIsStableAndFollowsTheComparisonOnAwkwardTexts) {
    // Long shared beginnings, letters that fold and characters that do not, NUL, and texts that
    // begin other texts.
    const QString pieces[] = {"a",      "A",      "b", "B", "_", "[", QString(QChar(0)),
                              "\u00E9", "\u00C9", "z"};
    const QString beginnings[] = {"", "#room", "#ROOM12345678"};
    RoomsDialog d;
    d.form.BeginRoomList();
    quint32 seed = 7;
    // This is a fixed linear congruential generator seeded with 7. It returns bits above 16 modulo
    // the bound, so every run builds the same 600 names.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int i = 0; i < 600; ++i) {
        QString text = beginnings[next(3)];
        for (quint32 n = next(7); n > 0; --n)
            text += pieces[next(10)];
        // The Users column holds each row's arrival index, which lets ties be checked for
        // stability.
        d.form.AddRoomRow(text, QString::number(i), {});
    }
    d.form.EndRoomList();
    for (const int direction : {1, -1}) { // ascending, then descending on the second click
        SCOPED_TRACE(direction);
        d.form.RoomListViewColumnClick(0);
        const QStringList names = d.form.RowTexts(0);
        const QStringList arrivals = d.form.RowTexts(1);
        ASSERT_EQ(names.size(), 600);
        for (qsizetype i = 1; i < names.size(); ++i) {
            // Multiplying by direction lets the same "not greater than 0" check hold for both
            // orders. Ties must keep arrival order even when descending.
            const int order = TRoomsForm::RoomListViewCompare(names[i - 1], names[i]) * direction;
            ASSERT_LE(order, 0) << i;
            if (order == 0) {
                ASSERT_LT(arrivals[i - 1].toInt(), arrivals[i].toInt()) << i;
            }
        }
    }
}

// Rows added after a sort are appended in arrival order, not sorted in, and the selection stays on
// "#c" as it moves from row 0 to row 2.
TEST(RoomsForm, RowsAfterASortComeAtTheEndAndTheSelectionFollowsItsRoom) {
    RoomsDialog d;
    d.form.show();
    d.List({"#c", "#a", "#b"});
    d.form.RoomListView->selectRow(0); // #c
    d.form.RoomListViewColumnClick(0);
    EXPECT_EQ(d.form.RowTexts(0), QStringList({"#a", "#b", "#c"}));

    d.form.AddRoomRow("#0", "1", "");
    d.form.AddRoomRow("#z", "1", "");
    d.form.AddRoomRow("#1", "1", "");
    EXPECT_EQ(d.form.RowTexts(0), QStringList({"#a", "#b", "#c", "#0", "#z", "#1"}));

    d.form.JoinBtnClick();
    EXPECT_EQ(d.joined, QStringList{"#c"});
}

// The expected signs show that letters compare as if uppercased. 'a' is treated as 'A' (65), which
// is below '_' (95), and 'z' as 'Z' (90), below '[' (91). É (U+00C9) stays below é (U+00E9) by
// code point, and digits compare as text.
TEST(RoomsForm, CompareFoldsOnlyAsciiLetters) {
    struct Case {
        QString a, b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"#Room", "#rOOM", 0},
        {"ab", "abc", -1},
        {"", "a", -1},
        {"b", "A", 1},
        {"a", "_", -1},
        {"z", "[", -1},
        {"Z", "[", -1},
        {"\u00C9", "\u00E9", -1}, // É and é are not folded
        {"10", "9", -1},
        {"100", "20", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        const int forward = TRoomsForm::RoomListViewCompare(c.a, c.b);
        // Only the sign is checked, both ways round, so the comparison must be antisymmetric.
        EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
        const int backward = TRoomsForm::RoomListViewCompare(c.b, c.a);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
    }
}

// AddRoomRow and StepRoomListProgress each move the bar one unit: 1 + 1 = 2, and 198 more steps
// reach 200. One step past the maximum wraps to 0, and EndRoomList resets the bar to 0.
TEST(RoomsForm, EveryListedRoomMovesTheMarqueeOneStep) {
    RoomsDialog d;
    const TMarqueeBar* bar = d.form.ProgressBar;
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 200);

    d.form.BeginRoomList();
    EXPECT_EQ(bar->value(), 0);
    d.form.AddRoomRow("#a", "1", "");
    d.form.StepRoomListProgress();
    EXPECT_EQ(bar->value(), 2);
    for (int i = 0; i < 198; ++i)
        d.form.StepRoomListProgress();
    EXPECT_EQ(bar->value(), 200);
    d.form.StepRoomListProgress(); // a marquee starts over
    EXPECT_EQ(bar->value(), 0);
    d.form.StepRoomListProgress();
    d.form.EndRoomList();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(d.form.RowTexts(0), QStringList{"#a"});
}

TEST(RoomsForm, WindowAndColumns) {
    RoomsDialog d;
    EXPECT_EQ(d.form.windowTitle(), "Chat Rooms");
    EXPECT_EQ(d.form.size(), QSize(574, 433));
    EXPECT_EQ(d.form.minimumSize(), QSize(300, 200));
    EXPECT_TRUE(d.form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                  Qt::WindowContextHelpButtonHint));
    for (const QToolButton* button :
         {d.form.JoinBtn, d.form.NewBtn, d.form.RefreshBtn, d.form.SearchBtn, d.form.CloseBtn})
        EXPECT_EQ(button->size(), QSize(74, 47)) << button->text().toStdString();

    const QAbstractItemModel* model = d.form.RoomListView->model();
    QStringList captions;
    for (int column = 0; column < model->columnCount(); ++column)
        captions << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"Room Name", "Users", "Room Description"}));

    QHeaderView* header = d.form.RoomListView->horizontalHeader();
    d.List({"#a"});
    // A short name leaves Name at 100 and Users at 60.
    EXPECT_EQ(header->sectionSize(0), 100);
    EXPECT_EQ(header->sectionSize(1), 60);
    const int shortDescription = header->sectionSize(2);

    d.form.BeginRoomList();
    d.form.AddRoomRow("#" + QString(60, 'w'), "1", QString(120, 'x'));
    d.form.AddRoomRow("#b", "2", "");
    d.form.EndRoomList();
    // A 61-character name widens Name only up to 200, while Description grows to fit 120 'x'
    // characters.
    EXPECT_EQ(header->sectionSize(0), 200);
    EXPECT_GT(header->sectionSize(2), shortDescription);
    EXPECT_GE(header->sectionSize(2), d.form.fontMetrics().horizontalAdvance(QString(120, 'x')));

    d.form.BeginRoomList();
    d.form.AddRoomRow("#middling-room-name", "1", "");
    d.form.EndRoomList();
    // A mid-length name sets Name between its 100 minimum and 200 maximum.
    EXPECT_GT(header->sectionSize(0), 100);
    EXPECT_LT(header->sectionSize(0), 200);

    // The user resizes within each column's limits.
    struct Resize {
        int column, asked, kept;
    };
    // The limits are Users 20 to 80, Name 100 to 200 and Description at least 20, so a resize
    // outside a range is clamped to its nearest end.
    for (const Resize& r : {Resize{1, 200, 80}, Resize{1, 5, 20}, Resize{1, 70, 70},
                            Resize{0, 300, 200}, Resize{0, 30, 100}, Resize{2, 1, 20}}) {
        header->resizeSection(r.column, r.asked);
        EXPECT_EQ(header->sectionSize(r.column), r.kept) << r.column << " " << r.asked;
    }
}

TEST(RoomsForm, APointerRestingOnARowSelectsIt) {
    RoomsDialog d;
    d.form.show();
    d.List({"#a", "#b"});
    // The hover timer is found by its object name "HoverTimer". Its 10000 ms interval is cut to 1
    // ms, and QTRY_COMPARE polls until the resting pointer has selected row 1.
    auto* timer = d.form.findChild<QTimer*>("HoverTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 10000);
    timer->setInterval(1);
    QTest::mouseMove(d.form.RoomListView->viewport(), d.RowCentre(1));
    QTRY_COMPARE(d.form.RoomListView->selectionModel()->selectedRows().value(0).row(), 1);
    d.form.JoinBtnClick();
    EXPECT_EQ(d.joined, QStringList{"#b"});
}

} // namespace
