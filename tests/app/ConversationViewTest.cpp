// What the user sees of the conversations through the real window: which tab is shown after a
// join, the keys that switch tabs and move through a pane, the panes' scroll bars, and a tab row
// too crowded to show every tab.
#include "ConversationFixture.h"

#include "RoomsListUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {

TEST_F(ConversationTest, ARoomTheUserJoinsIsShownAndOneTheServerJoinsIsNot) {
    TRoomsForm& rooms = *form->RoomsForm;
    const auto shown = [&] {
        return form->RoomFrame1->isVisible()      ? form->RoomFrame1->Username->text()
               : form->PrivateFrame1->isVisible() ? form->PrivateFrame1->Username->text()
                                                  : QString("Status");
    };
    // New Room: the server's confirmation, in its own letter case, shows the room.
    dialogs.AnswerInput("lobby");
    rooms.NewBtnClick();
    form->Net().IdIRC1Join(nullptr, "me", "host", "#Lobby");
    EXPECT_EQ(shown(), "#Lobby");
    EXPECT_TRUE(TabButton("#Lobby")->isChecked());
    EXPECT_EQ(RoomPane(), QStringList{"*** You have joined room #Lobby"});

    // A join the user did not ask for leaves the shown conversation alone, and so does the echo
    // of a room already confirmed.
    form->OpenConversationTab("bob");
    for (const QString room : {"#forced", "#Lobby"}) {
        form->Net().IdIRC1Join(nullptr, "me", "host", room);
        EXPECT_EQ(shown(), "bob") << room.toStdString();
        EXPECT_TRUE(TabButton("bob")->isChecked());
    }

    // A room chosen from the list (its stored name keeps a blank the server does not see), and
    // each of several rooms asked for at once.
    rooms.BeginRoomList();
    rooms.AddRoomRow("#list ", "1", "");
    rooms.EndRoomList();
    rooms.RoomListView->selectRow(0);
    rooms.JoinBtnClick();
    form->Net().IdIRC1Join(nullptr, "me", "host", "#list");
    EXPECT_EQ(shown(), "#list");
    dialogs.AnswerInput("#a,#b");
    rooms.NewBtnClick();
    form->Net().IdIRC1Join(nullptr, "me", "host", "#b");
    EXPECT_EQ(shown(), "#b");
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    EXPECT_EQ(shown(), "#a");

    // A request dies with its connection.
    dialogs.AnswerInput("#late");
    rooms.NewBtnClick();
    form->GoDisconnect();
    form->StatusToolBtn->click();
    form->Net().IdIRC1Join(nullptr, "me", "host", "#late");
    EXPECT_EQ(shown(), "Status");
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

TEST_F(ConversationTest, KeysSwitchTabsAndTabReachesEveryPartOfTheInputBar) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    form->OpenConversationTab("bob"); // the row: bob, #a, Status
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto shown = [&] {
        return form->RoomFrame1->isVisible()      ? form->RoomFrame1->Username->text()
               : form->PrivateFrame1->isVisible() ? form->PrivateFrame1->Username->text()
                                                  : QString("Status");
    };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, "#a"},
        {Qt::Key_Tab, Qt::ControlModifier, "Status"},
        {Qt::Key_Tab, Qt::ControlModifier, "bob"}, // around the end
        {Qt::Key_Backtab, ctrlShift, "Status"},    // what Ctrl+Shift+Tab sends
        {Qt::Key_PageUp, Qt::ControlModifier, "#a"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Status"},
        {Qt::Key_PageDown, Qt::ControlModifier, "bob"},
        {Qt::Key_2, Qt::AltModifier, "#a"},
        {Qt::Key_3, Qt::AltModifier, "Status"},
        {Qt::Key_1, Qt::AltModifier, "bob"},
        {Qt::Key_9, Qt::AltModifier, "bob"}, // no ninth tab
    };
    for (const Step& step : steps) {
        // The keys work from wherever the focus is, the input box included.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, step.key, step.modifiers);
        EXPECT_EQ(shown(), step.shown)
            << QKeySequence(step.key | step.modifiers).toString().toStdString();
        const QToolButton* tab =
            step.shown == "Status" ? form->StatusToolBtn : TabButton(step.shown);
        EXPECT_TRUE(tab->isChecked()) << step.shown.toStdString();
    }

    // In a room: the message type, the input box and Send follow one another with Tab.
    Click("#a");
    ASSERT_TRUE(form->RoomFrame1->InputArea->hasFocus());
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->RoomFrame1->MsgType->hasFocus());
    QTest::keyClick(form->RoomFrame1->MsgType, Qt::Key_Tab);
    EXPECT_TRUE(form->RoomFrame1->InputArea->hasFocus());
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Tab);
    EXPECT_TRUE(form->RoomFrame1->SendBtn->hasFocus());
}

TEST_F(ConversationTest, EveryPanesScrollBarSitsAtItsEndWithTheNewestLine) {
    const QString words = QString(" and some more words").repeated(6); // wraps in a narrow window
    const auto atEnd = [](const QTextEdit* output) {
        const QScrollBar* bar = output->verticalScrollBar();
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    struct Pane {
        const char* name;
        QTextEdit* output;
        std::function<void(const QString&)> add;
        std::function<void()> show;
    };
    const Pane panes[] = {
        {"room", form->RoomFrame1->OutputArea,
         [&](const QString& text) { form->Net().AddRoomMessage("#a", "bob", text); },
         [&] { Click("#a"); }},
        {"private", form->PrivateFrame1->OutputArea,
         [&](const QString& text) { form->Net().AddPrivateMessage("bob", "bob", text); },
         [&] { form->OpenConversationTab("bob"); }},
        {"status", form->StatusFrame1->OutputArea,
         [&](const QString& text) { form->Net().AddStatusMessage(text); },
         [&] { form->StatusToolBtn->click(); }},
    };
    const QSize size = form->size();
    for (const Pane& pane : panes) {
        SCOPED_TRACE(pane.name);
        for (int i = 0; i < 80; ++i) {
            pane.add("while hidden " + QString::number(i) + words);
        }
        pane.show();
        EXPECT_TRUE(Soon([&] { return atEnd(pane.output); }, true));
        pane.add("shown" + words);
        EXPECT_TRUE(atEnd(pane.output));
        // Narrower, the text wraps into more lines: the view stays at its end.
        form->resize(450, size.height());
        EXPECT_TRUE(Soon([&] { return atEnd(pane.output); }, true));
        // Scrolled back by the user, it stays where he left it until the next line.
        pane.output->verticalScrollBar()->setValue(10);
        form->resize(size);
        EXPECT_TRUE(Soon([&] { return pane.output->verticalScrollBar()->value(); }, 10));
        pane.add("next" + words);
        EXPECT_TRUE(atEnd(pane.output));
    }

    // Lines handed over from the engine's thread.
    Click("#a");
    std::thread engine([&] {
        for (int i = 0; i < 300; ++i) {
            const QString text = "from the engine " + QString::number(i);
            form->Net().RunOnUiThread([&, text] { form->Net().AddRoomMessage("#a", "bob", text); });
        }
    });
    engine.join();
    EXPECT_TRUE(Soon([&] { return RoomPane().last(); }, QString("<bob> from the engine 299")));
    EXPECT_TRUE(Soon([&] { return atEnd(form->RoomFrame1->OutputArea); }, true));
}

// Chooses `caption`'s entry in the list of every tab, opened from the button at the row's end as
// the user opens it; returns the entries' texts as the list showed them.
QStringList ChooseFromTabList(TMainForm& form, const QString& caption) {
    QStringList entries;
    QMenu* menu = form.TabListBtn->menu();
    QTimer::singleShot(0, menu, [&] {
        QAction* chosen = nullptr;
        for (QAction* item : menu->actions()) {
            entries << item->text();
            if (item->text() == caption) {
                chosen = item;
            }
        }
        menu->close();
        if (chosen != nullptr) {
            chosen->trigger();
        }
    });
    form.TabListBtn->showMenu();
    return entries;
}

TEST_F(ConversationTest, EveryTabOfACrowdedRowIsReachableAndALongNameIsCutOnlyOnItsTab) {
    const QString huge(5000, QChar('n'));
    const QString piped = "away|bob";
    const QString room = "#" + QString(40, QChar('r'));
    const QString emoji = QString(28, QChar('e')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    // More private chats than others may open by default: the user allows them.
    form->OptionsForm()->Settings().SetNumber("MostPrivateChats", 999);
    form->Net().IdIRC1Join(nullptr, "me", "host", room);
    for (const QString& name : {huge, piped, emoji}) {
        form->Net().IdIRC1PrivateMessage(nullptr, name, "h", "me", "hi");
    }
    for (int i = 0; i < 200; ++i) {
        form->Net().IdIRC1PrivateMessage(nullptr, QString("person%1").arg(i), "h", "me", "hi");
    }
    form->StatusToolBtn->click();
    QCoreApplication::processEvents(); // the row lays out its tabs

    // A long name is cut on its tab, never in half a character, and an unread count still
    // follows it; the hint keeps all of the name, "|" included, as plain text.
    struct Caption {
        QString name, shown, hint;
    };
    for (const Caption& c :
         {Caption{huge, huge.left(29) + QChar(0x2026), "Switch to " + huge},
          Caption{room, room.left(29) + QChar(0x2026) + " (1)", "Switch to: " + room},
          Caption{emoji, emoji.left(28) + QChar(0x2026), "Switch to " + emoji},
          Caption{piped, piped, "Switch to " + piped}}) {
        const QToolButton* tab = TabButton(c.name);
        ASSERT_NE(tab, nullptr) << c.name.left(40).toStdString();
        EXPECT_EQ(tab->text(), c.shown);
        EXPECT_EQ(tab->toolTip(), c.hint);
        EXPECT_EQ(tab->statusTip(), c.hint);
        EXPECT_LT(tab->sizeHint().width(), form->ToolBar->width() / 2);
    }

    // The row has no room for them all; the list has every tab, in the row's order, and choosing
    // one the row hides shows its conversation.
    const QList<QToolButton*> row = form->TabsInRowOrder();
    ASSERT_EQ(row.size(), 205);
    const auto hidden =
        std::find_if(row.begin(), row.end(), [](QToolButton* tab) { return !tab->isVisible(); });
    ASSERT_NE(hidden, row.end());
    const QString wanted = (*hidden)->text();
    QStringList rowTexts;
    for (const QToolButton* tab : row) {
        rowTexts << tab->text();
    }
    EXPECT_EQ(ChooseFromTabList(*form, wanted), rowTexts);
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->PrivateFrame1->Username->text(), wanted);
    EXPECT_TRUE((*hidden)->isChecked());
    ChooseFromTabList(*form, TabButton(room)->text());
    EXPECT_EQ(form->RoomFrame1->Username->text(), room);
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

} // namespace
