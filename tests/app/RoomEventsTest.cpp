// Room events through the real window: the topic told on a join, kicks, the status signs a list
// entry may carry, a netsplit in a big room, a user called "Status", the echo of our own part after
// a leave, and names that look like markup in every label and tooltip.
#include "ConversationFixture.h"

#include "IdIRC.h"
#include "RoomTopic.h"
#include "UserList.h"

#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTextDocument>

namespace {

// The topic and who set it arrive after the join; both servers' forms of the time are read.
TEST_F(ConversationTest, TheTopicToldOnAJoinShowsAtTheTopOfTheRoomAndInTheStatusView) {
    const QString when = roomtopic::ShownTime(QDateTime::fromSecsSinceEpoch(1797222408));
    form->Net().IdIRC1->DispatchLine(":me!u@h JOIN :#a");
    form->Net().IdIRC1->DispatchLine(":irc.test 332 me #a :hello topic: with a colon");
    form->Net().IdIRC1->DispatchLine(":irc.test 333 me #a alice 1797222408");
    form->Net().IdIRC1->DispatchLine(":me!u@h JOIN :#b");
    form->Net().IdIRC1->DispatchLine(":irc.test 332 me #b :b's topic");
    form->Net().IdIRC1->DispatchLine(":irc.test 333 me #b alice!al@host :1797222408");
    // The answer to a typed TOPIC request for a room without a tab: the status view only.
    form->Net().IdIRC1->DispatchLine(":irc.test 332 me #elsewhere :far away");
    form->Net().IdIRC1->DispatchLine(":irc.test 333 me #elsewhere bob later");

    Click("#a");
    const QStringList roomA = {"*** You have joined room #a",
                               "*** Topic: hello topic: with a colon",
                               "*** Topic set by alice on " + when};
    EXPECT_EQ(RoomPane(), roomA);
    EXPECT_EQ(LogLines("#a"), roomA);
    EXPECT_EQ(LogLines("#b"), (QStringList{"*** You have joined room #b", "*** Topic: b's topic",
                                           "*** Topic set by alice!al@host on " + when}));
    EXPECT_EQ(LogLines("#elsewhere"), QStringList{"<no log>"});
    const QStringList status = StatusLines();
    EXPECT_EQ(
        status.mid(status.indexOf("*** You have joined room #a") + 1),
        (QStringList{"--- [Room Topic] ---", "Channel: #a", "Topic: hello topic: with a colon",
                     "Set by: alice", "Set on: " + when, "*** You have joined room #b",
                     "--- [Room Topic] ---", "Channel: #b", "Topic: b's topic",
                     "Set by: alice!al@host", "Set on: " + when, "--- [Room Topic] ---",
                     "Channel: #elsewhere", "Topic: far away", "Set by: bob"}));
    EXPECT_EQ(StatusLineColour("Topic: far away"), Setting("ColRemoteStatus"));
}

TEST_F(ConversationTest, AKickedUserLeavesTheShownRoomsListAsAPartDoes) {
    SetSwitch("SndQuitChk", true);
    SetSwitch("SndRoomChk", false);
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #a :@bob carol +dave me");
    form->Net().IdIRC1Raw(nullptr, true, "366 me #a :End of NAMES list");
    sounds.played.clear();

    form->Net().IdIRC1Kick(nullptr, "bob", "h", "#a", "dave", "behave");
    form->Net().IdIRC1Kick(nullptr, "bob", "h", "#other", "carol", "not shown here");
    EXPECT_EQ(UserList(), (QStringList{"@bob", "carol", "me"}));
    EXPECT_EQ(RoomPane().last(), "*** dave was Kicked by bob (behave)");
    EXPECT_EQ(sounds.played, (QStringList{"dialog-information", "dialog-information"}));

    form->Net().IdIRC1Kick(nullptr, "bob", "h", "#a", "me", "you too");
    EXPECT_EQ(UserList(), (QStringList{"@bob", "carol"}));
    EXPECT_NE(TabButton("#a"), nullptr);
}

// Every status sign a server may put before a name is found by a quit, a kick, a nickname
// change and a mode change. Only an operator's quit keeps the sign in the room's line.
TEST_F(ConversationTest, EveryStatusSignIsFoundByQuitsKicksNicknameAndModeChanges) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    struct Event {
        const char* name;
        std::function<void()> raise;
        std::function<QStringList(const QString& sign)> list;
        std::function<QString(const QString& sign)> line;
    };
    const std::vector<Event> events = {
        {"quit", [&] { form->Net().IdIRC1Quit(nullptr, "carol", "h", "bye"); },
         [](const QString&) { return QStringList{"bob"}; },
         [](const QString& sign) {
             return "*** " + (sign == "@" ? sign : QString()) + "carol has Quit. (bye)";
         }},
        {"kick", [&] { form->Net().IdIRC1Kick(nullptr, "op", "h", "#a", "carol", "out"); },
         [](const QString&) { return QStringList{"bob"}; },
         [](const QString&) { return QString("*** carol was Kicked by op (out)"); }},
        {"nick", [&] { form->Net().IdIRC1NicknameChange(nullptr, "carol", "h", "carla"); },
         [](const QString& sign) {
             return QStringList{sign + "carla", "bob"};
         },
         [](const QString&) { return QString("*** carol is now known as carla"); }},
        // The higher sign still shows; the voice is kept beneath it.
        {"mode", [&] { form->Net().ApplyUserModeChange("MODE #a +v carol"); },
         [](const QString& sign) {
             return QStringList{sign + "carol", "bob"};
         },
         [](const QString&) { return QString("*** Mode changed for carol +v"); }},
    };
    for (const QString sign : {"~", "&", "@", "%", "+"}) {
        for (const Event& event : events) {
            Click("#a"); // the names reply below starts the list afresh
            form->Net().IdIRC1Raw(nullptr, true, "353 me = #a :bob " + sign + "carol");
            form->Net().IdIRC1Raw(nullptr, true, "366 me #a :End of NAMES list");
            ASSERT_EQ(UserList(), (QStringList{sign + "carol", "bob"})) << sign.toStdString();
            event.raise();
            EXPECT_EQ(UserList(), event.list(sign)) << sign.toStdString() << " " << event.name;
            EXPECT_EQ(RoomPane().last(), event.line(sign))
                << sign.toStdString() << " " << event.name;
        }
    }
    // The private chat opened from an entry drops the sign.
    form->OpenConversationTab("~carol");
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "carol");
}

// A netsplit in a big room: every user quits, named in another letter case than the list has
// them, and joins again. The list ends as a names reply of the same users makes it, whatever the
// order of the names.
TEST_F(ConversationTest, ABigRoomsSplitAndRejoinLeaveTheListAsTheNamesMakeIt) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#big");
    Click("#big");
    const QStringList signs = {"~", "&", "@", "%", "+", "", ""};
    QStringList entries;
    for (int n = 0; n < 300; ++n) {
        entries << signs[n % signs.size()] + (n % 2 ? "Nick" : "nick") + QString::number(n);
    }
    for (int line = 2; line >= 0; --line) { // the later lines hold the names that sort first
        form->Net().IdIRC1Raw(nullptr, true,
                              "353 me = #big :" + entries.mid(line * 100, 100).join(' '));
    }
    form->Net().IdIRC1Raw(nullptr, true, "366 me #big :End of NAMES list");
    QStringList sorted = entries;
    std::sort(sorted.begin(), sorted.end(), panes::NicknameLess);
    ASSERT_EQ(UserList(), sorted);

    const qsizetype before = RoomPane().size();
    for (const QString& entry : entries) {
        form->Net().IdIRC1Quit(nullptr, TServerFeatures().WithoutSigns(entry).toUpper(), "h",
                               "split");
    }
    EXPECT_TRUE(UserList().isEmpty());
    const QStringList quits = RoomPane().mid(before);
    EXPECT_EQ(quits.size(), entries.size());
    EXPECT_EQ(quits.value(2), "*** @NICK2 has Quit. (split)");
    EXPECT_EQ(quits.value(3), "*** NICK3 has Quit. (split)"); // a half-operator's sign is dropped

    for (const QString& entry : entries) {
        form->Net().IdIRC1Join(nullptr, TServerFeatures().WithoutSigns(entry), "h", "#big");
    }
    QStringList rejoined;
    for (const QString& entry : entries) {
        rejoined << TServerFeatures().WithoutSigns(entry);
    }
    std::sort(rejoined.begin(), rejoined.end(), panes::NicknameLess);
    EXPECT_EQ(UserList(), rejoined);

    // Names may list a user twice: the list holds the user once, with every sign given, and a
    // quit says so once.
    Click("#big");
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #big :bob @bob Bob");
    EXPECT_EQ(UserList(), QStringList{"@bob"});
    form->Net().IdIRC1Quit(nullptr, "BOB", "h", "x");
    EXPECT_EQ(RoomPane().mid(RoomPane().size() - 2),
              (QStringList{"*** Nick299 has joined the room.", "*** @BOB has Quit. (x)"}));
    EXPECT_TRUE(UserList().isEmpty());
}

TEST_F(ConversationTest, AUserCalledStatusHasAChatOfHisOwn) {
    form->Net().IdIRC1PrivateMessage(nullptr, "Status", "h", "me", "it's me");
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"Status", 3, true}, {"Status", 0, false}}));
    EXPECT_FALSE(StatusLines().contains("<Status> it's me"));
    Click("Status");
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(PrivatePane(), QStringList{"<Status> it's me"});
    form->Net().IdIRC1PrivateMessage(nullptr, "Status", "h", "me", "again");
    EXPECT_EQ(PrivatePane(), (QStringList{"<Status> it's me", "<Status> again"}));
    // Closing his chat leaves the status tab in its place.
    form->PrivateFrame1->CloseBtn->click();
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"Status", 0, false}}));
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_TRUE(form->StatusToolBtn->isChecked());

    // A chat whose partner renames himself to "Status" keeps its tab under the new name.
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "hi");
    form->Net().IdIRC1NicknameChange(nullptr, "carol", "h", "Status");
    form->Net().IdIRC1PrivateMessage(nullptr, "Status", "h", "me", "renamed");
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"Status", 3, true}, {"Status", 0, false}}));
    Click("Status");
    EXPECT_EQ(PrivatePane(), (QStringList{"<carol> hi", "<Status> renamed"}));
    form->StatusToolBtn->click();
    EXPECT_TRUE(form->StatusFrame1->isVisible());
}

TEST_F(ConversationTest, TheEchoOfOurOwnPartAfterALeaveStartsNoNewLog) {
    SetSwitch("SndQuitChk", true);
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveBtn->click();
    sounds.played.clear();
    form->Net().IdIRC1Part(nullptr, "me", "h", "#a");
    EXPECT_FALSE(folder.Exists("#a.txt"));
    EXPECT_EQ(sounds.played, QStringList{"dialog-information"});

    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    EXPECT_EQ(RoomPane(), QStringList{"*** You have joined room #a"});
    // With the tab open (a part typed as a raw line), the room tells it.
    form->Net().IdIRC1Part(nullptr, "me", "h", "#a");
    EXPECT_EQ(RoomPane().last(), "*** me has left the room.");
}

// What a user reads in a label or a tooltip: rich text is read as a page of markup.
QString Shown(const QString& text, bool rich) {
    if (!rich) {
        return text;
    }
    QTextDocument page;
    page.setHtml(text);
    return page.toPlainText();
}

TEST_F(ConversationTest, NoLabelOrTooltipReadsARoomNameAsMarkup) {
    const QString room = "#<b>bold</b>";
    form->Net().IdIRC1Join(nullptr, "me", "h", room);
    Click(room);
    // The hint panel shows the long hint of the control the mouse enters.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(TabButton(room), &enter);

    QStringList naming; // every text shown that names the room
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const bool rich =
                label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            EXPECT_FALSE(rich) << label->objectName().toStdString() << ": "
                               << label->text().toStdString();
            if (label->text().contains("bold")) {
                naming << Shown(label->text(), rich);
            }
        }
        const QString tip = widget->toolTip();
        const QString shownTip = Shown(tip, Qt::mightBeRichText(tip));
        if (shownTip.contains("bold")) {
            naming << shownTip;
        }
    }
    naming.sort();
    EXPECT_EQ(naming, (QStringList{room, room, "Switch to: " + room, "Switch to: " + room}));
    EXPECT_EQ(form->StatusPanels[0]->text(), "Switch to: " + room);
    EXPECT_EQ(form->StatusPanels[2]->text(), room);
}

} // namespace
