// The ignore list and the highlight words as the window applies them to what others say.
#include "ConversationFixture.h"

#include "DesktopNotifier.h"

#include <QFile>
#include <QLineEdit>

namespace {

class DailyToolsTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
        Click("#a");
    }
    // Typed in the room's input box, as the user does.
    void TypeInRoom(const QString& line) {
        form->RoomFrame1->InputArea->setText(line);
        QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
    }
    QString IgnoreFile() const {
        QFile file(folder.FilePath("ignore.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Both sounds are switched on, so any line that got past the list would play one; played is
// emptied after the commands so only the lines below count.
TEST_F(DailyToolsTest, IgnoredLinesMakeNoPaneTabOrSoundByTheirTypes) {
    SetSwitch("SndPrivateChk", true);
    SetSwitch("SndRoomChk", true);
    form->Net().IdIRC1Join(nullptr, "carol", "u@spam.example", "#a");
    // The nick is stored as the mask BOB!*@* and its types are written here as private,joins, not
    // in the typed order; the bare /ignore lists the entries into the pane.
    TypeInRoom("/ignore BOB joins private");
    TypeInRoom("/ignore *!*@spam.example messages");
    TypeInRoom("/ignore");
    EXPECT_EQ(IgnoreFile(), "BOB!*@* private,joins\r\n*!*@spam.example messages\r\n");
    sounds.played.clear();

    // bob's joins and private lines are gone; his room lines are not. The host mask silences
    // carol's room lines, but not her private ones.
    form->Net().IdIRC1PrivateMessage(nullptr, "Bob", "u@home.example", "me", "psst");
    // Bob above and bob here differ in letter case yet both match BOB!*@*; the target decides the
    // type, so this line to #a is a room line, which bob's entry does not cover.
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "u@home.example", "#a", "in the room");
    // bob's part, join and quit leave no line in the pane, while the user list still follows them.
    form->Net().IdIRC1Part(nullptr, "bob", "u@home.example", "#a");
    form->Net().IdIRC1Join(nullptr, "bob", "u@home.example", "#a");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "u@spam.example", "#a", "buy now");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "u@spam.example", "me", "hello me");
    // dave's host only begins with spam.example, and the mask does not match it, so his line is
    // shown.
    form->Net().IdIRC1PrivateMessage(nullptr, "dave", "u@spam.example.org", "#a", "not spam");
    form->Net().IdIRC1Quit(nullptr, "bob", "u@home.example", "gone");

    EXPECT_EQ(RoomPane(),
              (QStringList{"*** You have joined room #a", "*** carol has joined the room.",
                           "*** Ignoring BOB!*@* (private, joins)",
                           "*** Ignoring *!*@spam.example (messages)", "*** Ignore list:",
                           "***   BOB!*@* (private, joins)", "***   *!*@spam.example (messages)",
                           "<bob> in the room", "<dave> not spam"}));
    EXPECT_EQ(UserList(), QStringList{"carol"}); // the list followed bob in and out
    // The ignored private line opened no tab for bob, while carol's entry covers messages only, so
    // her private line still opened one.
    EXPECT_EQ(form->FindConversationTab("Bob"), nullptr);
    EXPECT_NE(form->FindConversationTab("carol"), nullptr);
    EXPECT_EQ(sounds.played, QStringList{"button-pressed"}); // carol's private line alone

    // The nick is matched whatever its case and the entry goes; mid(9) skips the nine lines
    // checked above, and the file keeps only the host mask.
    TypeInRoom("/unignore bob");
    form->Net().IdIRC1Join(nullptr, "bob", "u@home.example", "#a");
    EXPECT_EQ(RoomPane().mid(9),
              (QStringList{"*** No longer ignoring BOB!*@*", "*** bob has joined the room."}));
    EXPECT_EQ(IgnoreFile(), "*!*@spam.example messages\r\n");
    EXPECT_EQ(form->OptionsForm()->IgnoreList().Entries().size(), 1);
}

TEST_F(DailyToolsTest, AHighlightWordIsAMention) {
    // The words are split at the commas with their blanks trimmed; c++ is a word with characters
    // other than letters.
    form->OptionsForm()->Settings().SetText("HighlightWords", "release, c++");
    form->Net().IdIRC1Join(nullptr, "me", "host", "#b"); // not shown
    // The bold marks and the letter case do not stop the match, and the room, though not shown,
    // gets the attention image on its tab.
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#b", "the \x02RELEASE\x02 is out");
    EXPECT_EQ(TabRow().front(), (Tab{"#b", tabimage::RoomAttention, true}));

    // Whole words only; a word with other characters in it too.
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "releases galore");
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "I like C++.");
    form->Net().IdIRC1PrivateMessage(nullptr, "me", "h", "#a", "release it");
    const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
    const QColor mention = Setting("ColMentionMsg");
    EXPECT_NE(Colours(pane, 1).last(), mention);
    EXPECT_EQ(Colours(pane, 2).last(), mention);
    EXPECT_NE(Colours(pane, 3).last(), mention); // our own line never is
}

// A notification service that takes every notification, or none, on a clock the test moves.
class FakeNotifier : public platform::DesktopNotifier {
public:
    // The base class reads the time through this function, so moving now is how the test steps
    // past the pace.
    FakeNotifier() : DesktopNotifier([this] { return now; }) {}
    void Show(const platform::Notification& notification) override {
        if (answers) {
            shown.append(notification.network + " | " + notification.conversation + " | " +
                         notification.line);
        } else {
            // With answers off, the notification goes back to the base class, which the test sees
            // arrive in the tray.
            NotAnswered(notification);
        }
    }
    void Choose(const QString& network, const QString& conversation) {
        // Called as the service would be when the user picks a notification.
        Opened(network, conversation);
    }
    qint64 now = 0;
    bool answers = true;
    QStringList shown;
};

TEST_F(DailyToolsTest, LinesForTheUserGoToTheDesktopWhileTheWindowIsAway) {
    FakeNotifier notifier;
    form->SetDesktopNotifier(&notifier);
    // Another window takes the focus so the form counts as away; activation arrives later, hence
    // the wait.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !form->isActiveWindow(); }));
    TNetwork& net = form->Net();
    const QString name = form->NetworkCaption(net);

    net.IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "hi \x02me\x02");
    net.IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me again"); // within five seconds
    // carol's line is shown at the same clock reading as bob's, so the pace holds for each
    // conversation.
    net.IdIRC1PrivateMessage(nullptr, "carol", "h", "me",
                             "\x01"
                             "ACTION waves\x01");
    // One pace later, #a gets through again.
    notifier.now += platform::DesktopNotifier::kPaceMs;
    net.IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me, later");
    EXPECT_EQ(notifier.shown,
              (QStringList{name + " | #a | <bob> hi me", name + " | carol | * carol waves",
                           name + " | #a | <bob> me, later"}));
    EXPECT_TRUE(desktop.notifications.isEmpty());

    // The tray's switches apply; a notification no service takes shows in the tray.
    form->ShowPrivateChatAlerts1->setChecked(false);
    // With private alerts off, carol's line gives nothing, even a pace later.
    notifier.now += platform::DesktopNotifier::kPaceMs;
    net.IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "quiet");
    EXPECT_EQ(notifier.shown.size(), 3);
    // A service that takes nothing sends the room line to the tray as its conversation and line.
    notifier.answers = false;
    net.IdIRC1PrivateMessage(nullptr, "bob", "h", "#a", "me? anyone?");
    EXPECT_EQ(desktop.notifications,
              (QList<std::pair<QString, QString>>{{"#a", "<bob> me? anyone?"}}));

    // Choosing a notification shows its conversation.
    notifier.Choose(name, "carol");
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "carol");
    // Unset before the notifier, which lives on the stack, goes away.
    form->SetDesktopNotifier(nullptr);
}

} // namespace
