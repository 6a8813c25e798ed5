// The user's commands in the main window against a real IRC server (ngircd on loopback, and
// InspIRCd for the answers the status view shows), with scripted clients beside it: the rooms
// dialog, the Tools menu and the panes' commands, read from what the window shows and from what
// the other clients receive.
#include "ConversationFixture.h"

#include "IdIRC.h"
#include "InspircdServer.h"
#include "LoginUnit.h"
#include "NgircdServer.h"
#include "OptionsUnit.h"
#include "RawIrcClient.h"
#include "RoomsListUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <map>
#include <mutex>

namespace {

using norvale::test::InspircdServer;
using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

// ngircd marks the user name of a client no ident server answered for with "~"; every client
// here connects from the loopback address.
QString PrefixOf(const QString& nickname) {
    return ":" + nickname + "!~" + nickname + "@127.0.0.1";
}

class CommandsE2E : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        // A flashing tab's picture alternates on this timer; stopped, the tab keeps the picture
        // it was given while the test waits on lines the send queue paces.
        form->PrivateFlashTimer->stop();
        ASSERT_NO_FATAL_FAILURE(StartServer());
        // Every line the window writes passes the engine's raw event: recorded there as it goes
        // out, before the engine starts reading (the error log's echo trims the lines).
        form->Net().IdIRC1->OnRaw = [this, forward = form->Net().IdIRC1->OnRaw](TIdContext* sender, bool in,
                                                                    const std::string& line) {
            if (!in) {
                const std::lock_guard<std::mutex> lock(writtenMutex);
                written << QString::fromStdString(line);
            }
            forward(sender, in, line);
        };
    }
    void TearDown() override {
        form->GoDisconnect();
        peers.clear();
        ngircd.reset();
        inspircd.reset();
        ConversationTest::TearDown();
    }
    // ngircd; the fixture for InspIRCd below starts that server instead.
    virtual void StartServer() {
        if (!NgircdServer::Available())
            GTEST_SKIP() << "ngircd is not installed";
        ngircd = std::make_unique<NgircdServer>();
        ASSERT_TRUE(ngircd->Start()) << ServerLog();
        port = ngircd->Port();
    }
    std::string ServerLog() const {
        return ngircd ? ngircd->Log() : inspircd ? inspircd->Log() : std::string();
    }

    RawIrcClient& Peer(const std::string& nickname) { return *peers.at(nickname); }
    void RegisterPeers(const std::vector<std::string>& nicknames) {
        for (const std::string& nickname : nicknames) {
            peers[nickname] = std::make_unique<RawIrcClient>("127.0.0.1", port);
            peers[nickname]->BeginRegister(nickname);
        }
        for (const std::string& nickname : nicknames) {
            ASSERT_TRUE(Peer(nickname).WaitForWelcome()) << nickname << "\n" << ServerLog();
        }
    }
    // Sends a line and waits for the server's reply that contains `reply`, so that the next
    // line is handled after it.
    void PeerSends(const std::string& nickname, const std::string& line, const std::string& reply) {
        Peer(nickname).SendLine(line);
        ASSERT_TRUE(Peer(nickname)
                        .Received()
                        .WaitFor([&](const std::string& received) {
                            return received.find(reply) != std::string::npos;
                        })
                        .has_value())
            << nickname << ": " << line << "\n"
            << ServerLog();
    }
    void PeerJoins(const std::string& nickname, const std::string& room) {
        PeerSends(nickname, "JOIN " + room, " 366 " + nickname + " " + room + " ");
    }
    // Waits, with the window's events running, until the peer has received exactly `line`
    // (in UTF-8), or exactly the bytes `wanted`.
    bool PeerReceives(const std::string& nickname, const QString& line) {
        return PeerReceivesBytes(nickname, line.toStdString());
    }
    bool PeerReceivesBytes(const std::string& nickname, const std::string& wanted) {
        return WaitFor([&] {
            const auto lines = Peer(nickname).Received().Lines();
            return std::find(lines.begin(), lines.end(), wanted) != lines.end();
        });
    }

    // Connects as alice through the connect dialog; `room`, when given, is joined after the
    // welcome.
    void Connect(const QString& room = {}) {
        dialogs.AnswerModal([this, room](QDialog&) {
            form->LoginForm->ServerHost->setText("127.0.0.1");
            form->LoginForm->ServerPort->setText(QString::number(port));
            form->LoginForm->Channel->setText(room);
            form->LoginForm->Username->setText("alice");
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })) << ServerLog();
        ASSERT_EQ(form->Net().CurrentNickname, "alice");
    }

    // The status lines after the last one that reads `line`.
    QStringList StatusAfter(const QString& line) const {
        const QStringList lines = StatusLines();
        const qsizetype at = lines.lastIndexOf(line);
        return at < 0 ? QStringList{"<no line: " + line + ">"} : lines.mid(at + 1);
    }
    void SendRaw(const QString& line) {
        dialogs.AnswerInput(line);
        form->SendRawServerMessage1->trigger();
    }
    // The lines the window wrote to the server, in order.
    QStringList Written() {
        const std::lock_guard<std::mutex> lock(writtenMutex);
        return written;
    }

    // The rooms dialog's rows in list order, each as "name|users|description".
    QStringList RoomRows() const {
        const TRoomsForm& rooms = *form->RoomsForm;
        const QStringList names = rooms.RowTexts(0);
        const QStringList users = rooms.RowTexts(1);
        const QStringList descriptions = rooms.RowTexts(2);
        QStringList rows;
        for (qsizetype i = 0; i < names.size(); ++i)
            rows << names[i] + "|" + users.value(i) + "|" + descriptions.value(i);
        return rows;
    }
    bool ListingEnds() {
        return WaitFor([&] { return !form->RoomsForm->IsListing(); });
    }

    // What the user does while the rooms dialog is open: it lists the rooms on showing, is
    // searched, listed again, sorted by each column, and #gamma is joined by a double click.
    void BrowseRooms() {
        TRoomsForm& rooms = *form->RoomsForm;
        rooms.show(); // as the modal run shows it
        ASSERT_TRUE(ListingEnds()) << ServerLog();
        EXPECT_EQ(rooms.windowTitle(), "Chat Rooms");
        // Names and counts keep the blank that followed them in the reply; the server's own
        // "&SERVER" room is not listed. The rows come in the server's order.
        QStringList listed = RoomRows();
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"#alpha |1 |", "#beta |1 |all about beta", "#gamma |2 |"}));

        dialogs.AnswerInput("be");
        rooms.SearchBtnClick();
        ASSERT_TRUE(ListingEnds()) << ServerLog();
        EXPECT_EQ(RoomRows(), QStringList{"#beta |1 |all about beta"});

        rooms.RefreshBtnClick();
        ASSERT_TRUE(ListingEnds()) << ServerLog();
        ASSERT_EQ(RoomRows().size(), 3);

        // Each sort keeps the order of rows it finds equal, so three sorts in a row fix the
        // order whatever the server's was.
        rooms.RoomListViewColumnClick(1);
        EXPECT_EQ(rooms.RowTexts(1), (QStringList{"1 ", "1 ", "2 "}));
        EXPECT_EQ(rooms.RowTexts(0).last(), "#gamma ");
        rooms.RoomListViewColumnClick(2);
        EXPECT_EQ(RoomRows(),
                  (QStringList{"#alpha |1 |", "#gamma |2 |", "#beta |1 |all about beta"}));
        rooms.RoomListViewColumnClick(0);
        EXPECT_EQ(RoomRows(),
                  (QStringList{"#alpha |1 |", "#beta |1 |all about beta", "#gamma |2 |"}));

        // Qt's test double click is the second press alone; the first press selects the row.
        QTableView* view = rooms.RoomListView;
        const QPoint gamma = view->visualRect(view->model()->index(2, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, gamma);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, gamma);
        EXPECT_FALSE(rooms.isVisible());
    }

    // How one server words the answers the status view shows.
    struct Answers {
        QStringList motd;   // the message of the day as the status view shows it
        QString unverified; // before the user name of a client no ident server answered for
        QString whoIsEnd;   // the text of the WHOIS answer's end
        QStringList who;    // the WHO answer's lines after its heading
        QStringList search; // the status lines that say a search for "a b" was refused
    };

    // The message of the day (with the welcome and when asked), a WHOIS about a user who is
    // away, a WHO, a notice from a client without a tab, and a room search with a blank in it.
    void StatusViewShowsAnswersAndNotices(const Answers& answers) {
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob", "NickServ"}));
        ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#a"));
        ASSERT_NO_FATAL_FAILURE(PeerSends("bob", "AWAY :gone fishing", " 306 bob "));

        // With the welcome, and when asked.
        const QStringList lines = StatusLines();
        EXPECT_EQ(lines.mid(lines.indexOf(answers.motd.first()), answers.motd.size()),
                  answers.motd);
        SendRaw("MOTD");
        EXPECT_TRUE(Soon([&] { return StatusAfter("*** Sending Raw Server Message: MOTD"); },
                         answers.motd));

        // The WHOIS lines come in the server's order between the heading and the end; the idle
        // time and the sign-on time are the server's.
        SendRaw("WHOIS bob");
        const auto whoIs = [&] {
            QStringList block = StatusAfter("*** Sending Raw Server Message: WHOIS bob");
            if (block.isEmpty() || block.last() != answers.whoIsEnd)
                return block;
            for (QString& line : block) {
                if (line.startsWith("Idle: ") || line.startsWith("Signed On: "))
                    line = line.section(':', 0, 0);
            }
            std::sort(block.begin() + 1, block.end() - 1);
            return block;
        };
        EXPECT_TRUE(Soon(whoIs, QStringList{" --- Who Is Results ---", "Away: gone fishing",
                                            "Host: " + answers.unverified + "bob@127.0.0.1", "Idle",
                                            "Nickname: bob", "Real Name: bob", "Rooms: @#a",
                                            "Server: irc.test.local (loopback test server)",
                                            "Signed On", answers.whoIsEnd}));
        SendRaw("WHO bob");
        EXPECT_TRUE(Soon([&] { return StatusAfter("*** Sending Raw Server Message: WHO bob"); },
                         QStringList{"--- Who Results ---"} + answers.who));

        // Services write to a user who has no tab for them: the status view shows it.
        const QString registered = "This nickname is registered. Please identify.";
        Peer("NickServ").SendLine("NOTICE alice :" + registered.toStdString());
        EXPECT_TRUE(
            Soon([&] { return StatusLines().last(); }, "*** Notice From NickServ: " + registered));
        EXPECT_EQ(TabButton("NickServ"), nullptr);
        EXPECT_TRUE(
            Soon([&] { return LogLines("NickServ"); },
                 QStringList{registered + " (" + answers.unverified + "NickServ@127.0.0.1)"}));

        // A search with a blank in it: the dialog's buttons come back whatever the server
        // makes of it.
        dialogs.AnswerModal([this](QDialog&) {
            TRoomsForm& rooms = *form->RoomsForm;
            rooms.show();
            EXPECT_TRUE(ListingEnds()) << ServerLog();
            dialogs.AnswerInput("a b");
            rooms.SearchBtnClick();
            EXPECT_TRUE(ListingEnds()) << ServerLog();
            EXPECT_TRUE(rooms.SearchBtn->isEnabled());
            EXPECT_TRUE(rooms.RefreshBtn->isEnabled());
            EXPECT_EQ(rooms.windowTitle(), "Chat Rooms");
            rooms.CloseBtnClick();
            return rooms.result();
        });
        form->GoRoomsBtnClick();
        EXPECT_EQ(StatusLines().filter("Room List Refused"), answers.search);
        EXPECT_TRUE(dialogs.AllAnswersUsed());
        EXPECT_TRUE(ErrorLogMessages().isEmpty());
        // Within the WHOIS answer the away reply was only the block's line.
        EXPECT_EQ(LogLines("bob"), QStringList{"<no log>"});
    }

    std::unique_ptr<NgircdServer> ngircd;
    std::unique_ptr<InspircdServer> inspircd;
    std::uint16_t port = 0;
    std::mutex writtenMutex; // an answer to the server's ping is written by the engine's reader
    QStringList written;
    std::map<std::string, std::unique_ptr<RawIrcClient>> peers;
};

TEST_F(CommandsE2E, RoomsDialogListsSearchesSortsAndJoinsTheServersRooms) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob", "carol"}));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#alpha"));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#beta"));
    ASSERT_NO_FATAL_FAILURE(PeerSends("bob", "TOPIC #beta :all about beta", " TOPIC #beta "));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#gamma"));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("carol", "#gamma"));
    const qsizetype registration = Written().size();

    dialogs.AnswerModal([this](QDialog& dialog) {
        EXPECT_EQ(&dialog, form->RoomsForm);
        BrowseRooms();
        return dialog.result();
    });
    form->GoRoomsBtnClick();
    EXPECT_EQ(form->RoomsForm->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.AllAnswersUsed());

    // The name goes out as listed, with its blank, and the server takes it. The joined room is
    // shown, with the names the server gave with the join: none are asked for.
    ASSERT_TRUE(WaitFor([&] { return TabButton("#gamma") != nullptr; })) << ServerLog();
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " JOIN :#gamma"));
    EXPECT_EQ(Written().mid(registration),
              (QStringList{"LIST", "LIST *be*", "LIST", "JOIN #gamma "}));
    EXPECT_TRUE(WaitFor([&] { return StatusLines().contains("*** You have joined room #gamma"); }));
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"#gamma", 1, false}, {"Status", 0, false}}));
    EXPECT_TRUE(TabButton("#gamma")->isChecked());
    EXPECT_TRUE(form->RoomFrame1->isVisible());
    EXPECT_EQ(form->RoomFrame1->Username->text(), "#gamma");
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"@bob", "alice", "carol"}));
}

TEST_F(CommandsE2E, TypedCommandsArriveAsTheOtherClientExpects) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob"}));
    const auto type = [](QLineEdit* input, const QString& line) {
        input->setText(line);
        QTest::keyClick(input, Qt::Key_Return);
    };
    QLineEdit* room = form->RoomFrame1->InputArea;
    QLineEdit* chat = form->PrivateFrame1->InputArea;

    // A join from a private pane: the room is alice's, who may set its topic.
    form->OpenConversationTab("bob");
    type(chat, "/join #typed");
    ASSERT_TRUE(WaitFor([&] { return TabButton("#typed") != nullptr; })) << ServerLog();
    EXPECT_TRUE(TabButton("#typed")->isChecked());
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#typed"));
    ASSERT_TRUE(Soon([&] { return UserList(); }, QStringList{"@alice", "bob"}));

    type(room, "/me waves");
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG #typed :\x01"
                                                        "ACTION waves\x01"));
    type(room, "/topic all about typing");
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " TOPIC #typed :all about typing"));
    type(room, "/msg bob just for you");
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG bob :just for you"));
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "bob");
    type(chat, "/quote PRIVMSG #typed :as it is");
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG #typed :as it is"));
    type(chat, "/nick alicia");
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " NICK :alicia"));
    EXPECT_TRUE(Soon([&] { return form->Net().CurrentNickname; }, QString("alicia")));
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// The same on InspIRCd, which words its answers its own way.
class CommandsE2EOnInspircd : public CommandsE2E {
protected:
    void StartServer() override {
        if (!InspircdServer::Available())
            GTEST_SKIP() << "inspircd is not installed";
        inspircd = std::make_unique<InspircdServer>();
        ASSERT_TRUE(inspircd->Start()) << inspircd->Log();
        port = inspircd->Port();
    }
};

TEST_F(CommandsE2E, StatusViewShowsAnswersAndNoticesOnNgircd) {
    StatusViewShowsAnswersAndNotices({
        {"*** - irc.test.local message of the day", "*** - test server",
         "*** - second line of the day", "*** - third line", "*** End of MOTD command"},
        "~",
        "End of WHOIS list",
        {"Nickname: bob, Host: ~bob@127.0.0.1, Room: *, Server: irc.test.local, Flags: G, "
         "Real Name: bob",
         "End of WHO list"},
        // ngircd reads the words after the blank as the name of a server to ask.
        {"*** Room List Refused - 402 alice b* :No such server"},
    });
}

TEST_F(CommandsE2EOnInspircd, StatusViewShowsAnswersAndNoticesOnInspircd) {
    StatusViewShowsAnswersAndNotices({
        {"*** irc.test.local message of the day", "*** test server", "*** second line of the day",
         "*** third line", "*** End of message of the day."},
        "",
        "End of /WHOIS list.",
        {"Nickname: bob, Host: bob@127.0.0.1, Room: #a, Server: irc.test.local, Flags: G@, "
         "Real Name: bob",
         "End of /WHO list."},
        // InspIRCd lists the rooms that match.
        {},
    });
}

TEST_F(CommandsE2E, ToolsMenuCommandsFollowTheServersReplies) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob"}));

    // The nickname changes when the server says so.
    dialogs.AnswerInput("alicia");
    form->ChangeUsernameNickname1->trigger();
    EXPECT_TRUE(Soon([&] { return form->Net().CurrentNickname; }, QString("alicia")));
    EXPECT_EQ(StatusAfter("*** Changing Username/Nickname To: alicia"),
              QStringList{"*** alice is now known as alicia"});

    // Away and back: the marks and the caption follow the server's replies, and others get
    // the away message when they write.
    dialogs.AnswerInput("out to lunch");
    form->Away1->trigger();
    EXPECT_TRUE(Soon([&] { return form->Away1->isChecked(); }, true));
    EXPECT_FALSE(form->NotAway1->isChecked());
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1 [AWAY]");
    EXPECT_TRUE(StatusLines().contains("*** AWAY - You have been marked as being away"));
    Peer("bob").SendLine("PRIVMSG alicia :are you there?");
    EXPECT_TRUE(PeerReceives("bob", ":irc.test.local 301 bob alicia :out to lunch"));

    form->NotAway1->trigger();
    EXPECT_TRUE(Soon([&] { return form->NotAway1->isChecked(); }, true));
    EXPECT_FALSE(form->Away1->isChecked());
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1");
    EXPECT_EQ(StatusLines().last(), "*** NOT AWAY - You are no longer marked as being away");

    // A nickname someone else holds is refused: the refusal is shown, and the connection and
    // the nickname stay.
    dialogs.AnswerInput("bob");
    form->ChangeUsernameNickname1->trigger();
    EXPECT_TRUE(Soon([&] { return StatusLines().last(); }, QString("*** Nickname already in use")));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1");
    EXPECT_TRUE(form->GoRoomsBtn->isEnabled());
    EXPECT_EQ(form->Net().CurrentNickname, "alicia");
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(CommandsE2E, RoomAndPrivatePanesTalkToAnotherClientAndLeaveTheRoom) {
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob"}));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#a"));
    ASSERT_NO_FATAL_FAILURE(Connect("#a"));
    ASSERT_TRUE(WaitFor([&] { return TabButton("#a") != nullptr; })) << ServerLog();
    Click("#a");
    ASSERT_TRUE(Soon([&] { return UserList(); }, QStringList{"@bob", "alice"}));

    // SAY and ACTION from the room pane.
    QLineEdit* input = form->RoomFrame1->InputArea;
    input->setText("hello");
    form->RoomFrame1->SendBtn->click();
    form->RoomFrame1->MsgType->setCurrentIndex(1);
    input->setText("waves");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG #a :hello"));
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG #a :\x01"
                                                        "ACTION waves\x01"));
    EXPECT_EQ(RoomPane().mid(RoomPane().size() - 2),
              (QStringList{"<alice> hello", "* alice waves"}));

    // A private chat opened from bob's entry in the list.
    panes::TUserList* list = form->RoomFrame1->UserList;
    list->setCurrentItem(list->Find("@bob"));
    form->RoomFrame1->PrivateChat1->trigger();
    ASSERT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "bob");
    form->PrivateFrame1->InputArea->setText("psst");
    form->PrivateFrame1->SendBtn->click();
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PRIVMSG bob :psst"));
    Peer("bob").SendLine("PRIVMSG alice :yes?");
    EXPECT_TRUE(Soon([&] { return PrivatePane(); }, QStringList{"<alice> psst", "<bob> yes?"}));

    // A message in the shown chat starts its tab flashing all the same.
    EXPECT_EQ(TabRow().front(), (Tab{"bob", 3, true}));

    // Leaving parts with the fixed reason. The server's echo of the part, which comes before
    // bob's next line, starts no new log for the room the leave took away.
    Click("#a");
    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveBtn->click();
    EXPECT_TRUE(PeerReceives("bob", PrefixOf("alice") + " PART #a :Bye Bye."));
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"bob", 3, true}, {"Status", 0, false}}));
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_TRUE(StatusLines().contains("*** You have left room #a"));
    Peer("bob").SendLine("PRIVMSG alice :gone?");
    EXPECT_TRUE(Soon([&] { return LogLines("bob").last(); }, QString("<bob> gone?")));
    EXPECT_EQ(LogLines("#a"), QStringList{"<no log>"});
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// ngircd ends the connection of a client that sends a line over 512 bytes: a long notice goes as
// several and arrives whole. A room named before a command's text is the room it acts on. A
// password for the nickname service is on the wire only: on no screen and in no file.
TEST_F(CommandsE2E, LongNoticesRoomCommandsAndServicePasswordsOnARealServer) {
    ASSERT_NO_FATAL_FAILURE(Connect("#room"));
    ASSERT_TRUE(WaitFor([&] { return TabButton("#room") != nullptr; })) << ServerLog();
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"watcher", "NickServ"}));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("watcher", "#room"));
    form->OptionsForm()->Settings().SetSwitch("DebugOutChk", true); // outgoing lines are logged
    QLineEdit* input = form->RoomFrame1->InputArea;
    const auto type = [input](const QString& line) {
        input->setText(line);
        QTest::keyClick(input, Qt::Key_Return);
    };
    Click("#room");

    QString text;
    for (int i = 0; text.size() < 700; ++i)
        text += QString::fromUtf8("caf\xC3\xA9-%1 ").arg(i);
    text = text.left(700).trimmed();
    type("/notice watcher " + text);
    const std::string from = (PrefixOf("alice") + " NOTICE watcher :").toStdString();
    const auto arrived = [&] {
        QStringList parts;
        for (const std::string& line : Peer("watcher").Received().Lines()) {
            if (line.rfind(from, 0) == 0)
                parts << QString::fromStdString(line.substr(from.size()));
        }
        return parts.join(' ');
    };
    EXPECT_TRUE(Soon(arrived, text)) << ServerLog();

    type("/topic #room text");
    EXPECT_TRUE(PeerReceives("watcher", PrefixOf("alice") + " TOPIC #room :text"));
    EXPECT_TRUE(Soon([&] { return RoomPane().last(); }, QString("*** Topic (alice) text")));

    type("/msg NickServ IDENTIFY secret");
    EXPECT_TRUE(PeerReceives("NickServ", PrefixOf("alice") + " PRIVMSG NickServ :IDENTIFY secret"));
    EXPECT_EQ(PrivatePane(), QStringList{"<alice> IDENTIFY ****"});
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    form->Net().WriteWaitingLogs();
    for (const QStringList& screen : {PrivatePane(), StatusLines(), RoomPane()})
        EXPECT_FALSE(screen.join('\n').contains("secret"));
    QDirIterator files(folder.Path(), QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains("secret")) << file.fileName().toStdString();
        ++read;
    }
    EXPECT_GE(read, 3); // the room's log, the chat's log and the error log at least
    EXPECT_TRUE(ErrorLogMessages().contains("[Raw OUT]: PRIVMSG NickServ :IDENTIFY ****"));
}

// A room whose name the server has in Windows-1252 is joined from the rooms list, talked in,
// listed and left under that very name: bob, in the room, sees each of alice's lines.
TEST_F(CommandsE2E, ARoomNamedInWindows1252IsJoinedTalkedInAndLeftByItsOwnBytes) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob"}));
    ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#caf\xE9"));
    const QString cafe = QString::fromUtf8("#caf\xC3\xA9");
    const std::string alice = PrefixOf("alice").toStdString();

    dialogs.AnswerModal([this, cafe](QDialog&) {
        TRoomsForm& rooms = *form->RoomsForm;
        rooms.show(); // as the modal run shows it
        EXPECT_TRUE(ListingEnds()) << ngircd->Log();
        EXPECT_EQ(RoomRows(), QStringList{cafe + " |1 |"});
        rooms.RoomListView->selectRow(0);
        rooms.JoinBtn->click();
        return rooms.result();
    });
    form->GoRoomsBtnClick();
    ASSERT_TRUE(WaitFor([&] { return TabButton(cafe) != nullptr; })) << ngircd->Log();
    EXPECT_TRUE(PeerReceivesBytes("bob", alice + " JOIN :#caf\xE9"));

    // The names request reaches the same room: bob is listed beside alice.
    Click(cafe);
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"@bob", "alice"}));
    form->RoomFrame1->InputArea->setText(QString::fromUtf8("h\xC3\xA9llo bob"));
    form->RoomFrame1->SendBtn->click();
    EXPECT_TRUE(PeerReceivesBytes("bob", alice + " PRIVMSG #caf\xE9 :h\xC3\xA9llo bob"));
    Peer("bob").SendLine("PRIVMSG #caf\xE9 :hi alice");
    EXPECT_TRUE(Soon([&] { return RoomPane().last(); }, QString("<bob> hi alice")));

    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveBtn->click();
    EXPECT_TRUE(PeerReceivesBytes("bob", alice + " PART #caf\xE9 :Bye Bye."));
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

} // namespace
