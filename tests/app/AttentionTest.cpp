// A room line that names the user, and the lines a room gets while it is not shown.
#include "ConversationFixture.h"

#include <QAction>
#include <QTextBlock>

namespace {

const QChar kMark(0x01);

class AttentionTest : public ConversationTest {
protected:
    // Another window takes the focus, or the main window takes it back.
    void SetActive(bool active) {
        if (active) {
            form->activateWindow();
        } else {
            other.show();
            other.activateWindow();
        }
        ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow() == active; }));
    }
    QString TabText(const QString& room) const { return TabButton(room)->text(); }
    // The lines of the shown pane under which a rule is drawn.
    QList<int> RuledLines() const {
        QList<int> ruled;
        const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
        for (QTextBlock block = pane.begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
                ruled << block.blockNumber();
            }
        }
        return ruled;
    }

    QWidget other;
};

TEST_F(AttentionTest, AMentionInAHiddenRoomIsDrawnFlashesNotifiesAndSounds) {
    SetSwitch("SndRoomChk", true);
    SetSwitch("SndPrivateChk", true);
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a"); // a join the server made: not shown
    SetActive(false);
    sounds.played.clear();

    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "hi ME, look");
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::RoomAttention, true}));
    EXPECT_EQ(sounds.played, QStringList{"button-pressed"}); // the private sound, not the room's
    EXPECT_EQ(desktop.notifications,
              (QList<std::pair<QString, QString>>{{"#a", "<bob> hi ME, look"}}));

    // Lines that do not name the user, or that are our own, are room lines as before.
    sounds.played.clear();
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "meet at noon");
    form->Net().AddRoomMessage("#a", "me", "call me");
    form->Net().IdIRC1Notice(nullptr, "bob", "h", "#a", "me too");
    EXPECT_EQ(sounds.played, QStringList(3, "dialog-question"));
    EXPECT_EQ(desktop.notifications.size(), 1);

    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "#a",
                               kMark + QString("ACTION pokes me") + kMark);
    EXPECT_EQ(desktop.notifications.last(),
              (std::pair<QString, QString>{"#a", "* carol  pokes me"}));

    // The tab blinks between its two pictures until the room is shown.
    QCoreApplication::processEvents(); // the row lays out and shows the new tab
    form->PrivateFlashTimerTimer();
    form->PrivateFlashTimerTimer();
    const int before = TabRow().front().image;
    form->PrivateFlashTimerTimer();
    EXPECT_NE(TabRow().front().image, before);
    Click("#a");
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::Room, false}));
    form->PrivateFlashTimerTimer();
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::Room, false}));

    const QStringList expected = {"*** You have joined room #a",
                                  "<bob> hi ME, look",
                                  "<bob> meet at noon",
                                  "<me> call me",
                                  "me too (h)",
                                  "* carol  pokes me"};
    EXPECT_EQ(RoomPane(), expected);
    const QColor blue(0, 0, 255);
    const QColor mention = Setting("ColMentionMsg");
    ASSERT_NE(mention, Setting("ColOtherMsg"));
    const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
    EXPECT_EQ(Colours(pane, 1), (QList<QColor>{blue, mention, blue, mention}));
    EXPECT_EQ(Colours(pane, 2),
              (QList<QColor>{blue, Setting("ColOtherMsg"), blue, Setting("ColOtherMsg")}));
    EXPECT_EQ(Colours(pane, 3),
              (QList<QColor>{blue, Setting("ColMyMsg"), blue, Setting("ColMyMsg")}));
    EXPECT_EQ(Colours(pane, 5), QList<QColor>{mention});
}

TEST_F(AttentionTest, AMentionInTheShownRoomFlashesAndNotifiesOnlyWhenTheWindowIsAway) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    SetActive(true);
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me?");
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::RoomAttention, true}));
    EXPECT_TRUE(desktop.notifications.isEmpty());
    EXPECT_EQ(TabText("#a"), "#a"); // a shown room has nothing unread
    Click("#a");
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::Room, false}));

    // Away from the window, the tray tells, unless its room alerts are switched off.
    SetActive(false);
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me!");
    EXPECT_EQ(desktop.notifications.size(), 1);
    form->ShowRoomAlerts1->setChecked(false);
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me!!");
    EXPECT_EQ(desktop.notifications.size(), 1);
}

TEST_F(AttentionTest, AHiddenRoomCountsItsNewLinesAndMarksTheFirstWhenShown) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    form->Net().AddRoomMessage("#a", "bob", "one");
    form->StatusToolBtn->click();
    EXPECT_EQ(TabText("#a"), "#a");

    form->Net().AddRoomMessage("#a", "bob", "two");
    form->Net().AddRoomNotice("#a", "SYSTEM", "*** carol has joined the room.");
    EXPECT_EQ(TabText("#a"), "#a (2)");
    EXPECT_EQ(TabRow().front(), (Tab{"#a", tabimage::Room, false})); // no mention: no flash

    Click("#a");
    EXPECT_EQ(TabText("#a"), "#a");
    EXPECT_EQ(RoomPane(), (QStringList{"*** You have joined room #a", "<bob> one", "<bob> two",
                                       "*** carol has joined the room."}));
    EXPECT_EQ(RuledLines(), QList<int>{1});     // under "one", the last line read
    form->Net().AddRoomMessage("#a", "bob", "three"); // a line of the shown room is read at once
    EXPECT_EQ(TabText("#a"), "#a");
    EXPECT_EQ(LogLines("#a").size(), 5); // the mark is no line of the log

    // Back with nothing new: no mark. A room whose lines are all new has none either.
    form->StatusToolBtn->click();
    Click("#a");
    EXPECT_TRUE(RuledLines().isEmpty());
    form->Net().IdIRC1Join(nullptr, "me", "host", "#b");
    form->Net().AddRoomMessage("#b", "bob", "first");
    EXPECT_EQ(TabText("#b"), "#b (2)");
    Click("#b");
    EXPECT_TRUE(RuledLines().isEmpty());
}

} // namespace
