// The hostile server against the real window: markup in names and nickname storms. After each
// case nothing was written outside the program folder and every conversation kept its lines.
#include "HostileServerFixture.h"

namespace {

// The same fixture under a suite of its own: each file has its own copy of it.
class HostileNamesTest : public HostileServerTest {};

// --- markup in names ---

// A text that a widget would read as markup shows none of its own: an image tag in it is
// escaped, never left to be drawn.
::testing::AssertionResult ShowsNoMarkup(const QString& where, const QString& text,
                                         Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich && text.contains("<img", Qt::CaseInsensitive)) {
        return ::testing::AssertionFailure()
               << where.toStdString() << " reads as markup: " << text.left(120).toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Every label's text and every tooltip of the window, its menus and any tooltip shown.
void ExpectNoMarkupShown(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName() + " (" + widget->metaObject()->className() + ")";
        EXPECT_TRUE(ShowsNoMarkup(name + " tooltip", widget->toolTip(), Qt::AutoText));
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_TRUE(ShowsNoMarkup(name, label->text(), label->textFormat()));
        }
    }
    if (QToolTip::isVisible()) {
        EXPECT_TRUE(ShowsNoMarkup("shown tooltip", QToolTip::text(), Qt::AutoText));
    }
}

// An image tag from /dev/zero as a room's name and as people's nicknames: each tab, label, hint
// and tooltip shows the characters as they came, on hover and after a click, and only logs are
// written.
TEST_F(HostileNamesTest, AnImageTagAsARoomNameAndAsNicknamesStaysPlainText) {
    const std::string tag = "<img src=/dev/zero>";
    const std::string tight = "<img/src=/dev/zero>"; // no blank: fits a message's sender
    const QString room = "#" + FromWire(tag);
    Send(":me!u@h JOIN :" + room.toStdString());
    Send(":" + tight + "!u@h JOIN :" + room.toStdString());
    Send(":" + tight + "!u@h PRIVMSG me :" + tag);
    Send(":bob!u@h PRIVMSG me :soon renamed");
    Send(":bob!u@h NICK :" + tag); // a nickname with a blank, as the server renames
    Flush();

    for (const QString& name : {room, FromWire(tight), FromWire(tag)}) {
        QToolButton* tab = TabButton(name);
        ASSERT_NE(tab, nullptr) << name.toStdString();
        // Hovered: the tooltip, and the hint in the status bar.
        QTest::mouseMove(tab);
        QHelpEvent hover(QEvent::ToolTip, tab->rect().center(),
                         tab->mapToGlobal(tab->rect().center()));
        QApplication::sendEvent(tab, &hover);
        EXPECT_TRUE(QToolTip::isVisible());
        ExpectNoMarkupShown(*form);
        // The whole name, in the words of the tab's kind of hint, as plain text.
        QStringList plain;
        for (const QString& hint : {"Switch to: " + name, "Switch to " + name}) {
            plain << hint << Qt::convertFromPlainText(hint, Qt::WhiteSpaceNoWrap);
        }
        EXPECT_TRUE(plain.contains(tab->toolTip())) << tab->toolTip().toStdString();
        EXPECT_TRUE(plain.contains(tab->statusTip())) << tab->statusTip().toStdString();
        ExpectNoMarkupShown(*form);
        tab->click();
        EXPECT_EQ(form->StatusPanels[2]->text(), name);
        ExpectNoMarkupShown(*form);
    }
    Click(room);
    EXPECT_EQ(form->RoomFrame1->Username->text(), room);
    EXPECT_EQ(RoomPane(), (QStringList{"*** You have joined room " + room,
                                       "*** " + FromWire(tight) + " has joined the room."}));
    Click(FromWire(tight));
    EXPECT_EQ(PrivatePane(), QStringList{"<" + FromWire(tight) + "> " + FromWire(tag)});
    ExpectNothingEscaped();
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- nickname storms ---

template <typename Row> std::vector<QString> Captions(const Row& row) {
    std::vector<QString> captions;
    for (const auto& tab : row) {
        captions.push_back(tab.caption);
    }
    return captions;
}

QString Joined(const QString& from, const QString& into) {
    return "*** " + from + " is now known as " + into + "; the chat with " + from + " follows.";
}

TEST_F(HostileNamesTest, ARenameOntoAChatThatExistsJoinsItAndACycleBringsTheLogBack) {
    for (const char* nick : {"ann", "bob", "eve", "kim"}) {
        Send(std::string(":") + nick + "!u@h PRIVMSG me :from " + nick);
    }
    Send(":dan!u@h NOTICE me :dan has a log but no tab");
    Flush();
    form->OpenConversationTab("kim");

    Send(":ann!u@h NICK :bob");    // onto a chat with a tab and a log
    Send(":bob!u@h NICK :dan");    // the joined chat, onto a log without a tab
    for (int i = 0; i < 50; ++i) { // eve and fay, back and forth
        Send(":eve!u@h NICK :fay");
        Send(":fay!u@h PRIVMSG me :as fay " + std::to_string(i));
        Send(":fay!u@h NICK :eve");
    }
    Send(":kim!u@h NICK :lee"); // the shown chat
    Send(":lee!u@h PRIVMSG me :as lee");
    Flush();

    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("ann")));
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("bob")));
    EXPECT_EQ(LogLines("dan"),
              (QStringList{"dan has a log but no tab (u@h)", Joined("bob", "dan"), "<bob> from bob",
                           Joined("ann", "bob"), "<ann> from ann"}));
    QStringList eve = {"<eve> from eve"};
    for (int i = 0; i < 50; ++i) {
        eve << "<fay> as fay " + QString::number(i);
    }
    EXPECT_EQ(LogLines("eve"), eve);
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("fay")));
    EXPECT_EQ(LogLines("lee"), (QStringList{"<kim> from kim", "<lee> as lee"}));
    EXPECT_EQ(PrivatePane(), QStringList{"<kim> from kim"}); // until the tab is clicked
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"lee", "eve", "dan", "Status"}));
    Click("lee");
    EXPECT_EQ(PrivatePane(), (QStringList{"<kim> from kim", "<lee> as lee"}));

    // The shown chat joins another: the pane shows the joined chat, and one tab is left.
    Send(":lee!u@h NICK :eve");
    Send(":eve!u@h PRIVMSG me :after");
    Flush();
    eve << Joined("lee", "eve") << "<kim> from kim"
        << "<lee> as lee"
        << "<eve> after";
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "eve");
    EXPECT_EQ(PrivatePane(), eve);
    EXPECT_EQ(LogLines("eve"), eve);
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"eve", "dan", "Status"}));
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("lee")));

    // Closing one chat takes no other chat's lines along.
    form->CloseBtnClick();
    EXPECT_EQ(LogLines("dan").size(), 5);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// A server may send a room's name as a nickname: such a sender never writes into the room.
TEST_F(HostileNamesTest, SendersNamedLikeRoomsNeverWriteIntoARoom) {
    Send(":me!u@h JOIN :#room");
    Send(":me!u@h JOIN :&ops");
    Send(":carol!u@h PRIVMSG me :hi");
    Flush();
    Click("#room");
    Send(":#room!u@h PRIVMSG me :fake");
    Send(":#room!u@h NOTICE me :fake notice");
    Send(":&ops!u@h PRIVMSG me :fake ops");
    Send(":irc.test 301 me #room :gone");
    Send(":carol!u@h NICK :#room"); // a chat never turns into a room
    Send(":#room!u@h NICK :dave");  // nor a room into a chat
    Send(":&ops!u@h NICK :#room");
    Send(":bob!u@h PRIVMSG &ops :in ops"); // "&" begins a room's name too
    Flush();

    EXPECT_EQ(LogLines("#room"), QStringList{"*** You have joined room #room"});
    EXPECT_EQ(RoomPane(), LogLines("#room"));
    EXPECT_EQ(LogLines("&ops"), (QStringList{"*** You have joined room &ops", "<bob> in ops"}));
    EXPECT_EQ(LogLines("carol"), QStringList{"<carol> hi"});
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"carol", "&ops", "#room", "Status"}));
    const QStringList status = StatusLines();
    for (const char* line :
         {"*** Message From #room: fake", "*** Notice From #room: fake notice",
          "*** Message From &ops: fake ops", "*** carol is now known as #room"}) {
        EXPECT_TRUE(status.contains(line)) << line;
    }
    Click("&ops");
    EXPECT_TRUE(form->RoomFrame1->isVisible());
    EXPECT_EQ(RoomPane(), LogLines("&ops"));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// "#Room" is the room "#room": its lines reach the tab the user reads, shown or not.
TEST_F(HostileNamesTest, ARoomNamedInAnotherLetterCaseIsTheSameRoom) {
    Send(":me!u@h JOIN :#room");
    Send(":me!u@h JOIN :#Side");
    Flush();
    Click("#room");
    Send(":bob!u@h PRIVMSG #ROOM :upper");
    Send(":bob!u@h NOTICE #Room :notice");
    Send(":bob!u@h JOIN #Room");
    Send(":me!u@h JOIN :#ROOM");
    Send(":op!u@h TOPIC #rOOM :news");
    Send(":bob!u@h PRIVMSG #side :to side");
    Flush();

    const QStringList room = {"*** You have joined room #room",
                              "<bob> upper",
                              "notice (u@h)",
                              "*** bob has joined the room.",
                              "*** You have joined room #ROOM",
                              "*** Topic (op) news"};
    EXPECT_EQ(RoomPane(), room);
    EXPECT_EQ(LogLines("#room"), room);
    EXPECT_EQ(UserList(), QStringList{"bob"});
    EXPECT_EQ(LogLines("#Side"), (QStringList{"*** You have joined room #Side", "<bob> to side"}));
    EXPECT_EQ(Captions(TabRow()), (std::vector<QString>{"#Side", "#room", "Status"}));
    QStringList logs = folder.Files().filter(".txt");
    logs.removeAll("ERRORLOG.TXT");
    EXPECT_EQ(logs, (QStringList{"#Side.txt", "#room.txt"}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// A storm of renames among names that collide, differ in case or are no file names at all,
// with private lines in between. What each log should hold follows from the rules: a rename
// moves the tab of the old name and its log, and a chat renamed onto a name that has a tab or a
// log already joins it.
TEST_F(HostileNamesTest, NicknameStormsNeverLetOneLogReplaceAnother) {
    const std::vector<std::string> pool = {"A", "a", "B",        "b", "../a", "a/b",
                                           "C", "c", "ERRORLOG", "D", "E",    "F"};
    std::vector<std::string> pool2 = pool;
    pool2.push_back(TConversationLogStore::SafeFileName("a/b").toStdString());
    std::map<QString, QStringList> logs; // by conversation name: the lines its log holds
    std::vector<QString> tabs;           // captions, newest last
    const int mostChats = form->OptionsForm()->Settings().Number("MostPrivateChats");
    const auto findTab = [&](const QString& name) {
        return std::find(tabs.rbegin(), tabs.rend(), name);
    };
    // A log is cut as the program cuts it: before a line is added to more than kMostLines, and
    // when two joined logs hold more.
    const auto cut = [](QStringList& log) {
        if (log.size() > TConversations::kMostLines) {
            log = log.mid(log.size() - TConversations::kLinesAfterCut);
        }
    };
    const auto append = [&](QStringList& log, const QString& line) {
        cut(log);
        log << line;
    };
    Dice dice(7);
    for (int i = 0; i < 1500; ++i) {
        const std::string from = pool2[std::size_t(dice.Roll(int(pool2.size())))];
        const QString f = FromWire(from);
        const QString text = "line " + QString::number(i);
        switch (dice.Roll(3)) {
        case 0: {
            Send(":" + from + "!u@h PRIVMSG me :" + text.toStdString());
            if (findTab(f) == tabs.rend()) {
                if (tabs.size() >= std::size_t(mostChats)) {
                    break; // past the limit of private chats: the status view shows it
                }
                tabs.push_back(f);
            }
            append(logs[f], "<" + f + "> " + text);
            break;
        }
        case 1:
            Send(":" + from + "!u@h NOTICE me :" + text.toStdString());
            append(logs[f], text + " (u@h)");
            break;
        default: {
            const std::string to = pool2[std::size_t(dice.Roll(int(pool2.size())))];
            const QString t = FromWire(to);
            Send(":" + from + "!u@h NICK :" + to);
            const auto tab = findTab(f);
            if (tab == tabs.rend() || f == t) {
                break;
            }
            const bool tabOfNewName = findTab(t) != tabs.rend();
            if (logs.contains(f)) {
                const bool joins = tabOfNewName || logs.contains(t);
                if (joins) {
                    logs[t] << Joined(f, t);
                }
                logs[t] << logs[f];
                if (joins) {
                    cut(logs[t]);
                }
                logs.erase(f);
            }
            if (tabOfNewName) {
                tabs.erase(std::next(tab).base());
            } else {
                *tab = t;
            }
            break;
        }
        }
    }
    Flush(60000);

    for (const auto& [name, lines] : logs) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
    }
    // No log besides these.
    QStringList files;
    for (const auto& entry : logs) {
        files << QFileInfo(form->Net().LogStore().ConversationLogPath(entry.first)).fileName();
    }
    for (const QString& file : folder.Files()) {
        if (file.endsWith(".txt")) {
            EXPECT_TRUE(files.contains(file)) << file.toStdString();
        }
    }
    // No two tabs share a caption.
    std::vector<QString> captions = Captions(TabRow());
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(std::adjacent_find(captions.begin(), captions.end()), captions.end());
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

} // namespace
