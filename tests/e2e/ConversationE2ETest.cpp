// Conversations in the main window on real IRC servers (ngircd and InspIRCd on loopback): scripted
// clients talk in two rooms and to the window, change nicknames and modes, kick, part and quit,
// and the test reads what the window shows and what it wrote to disk.
#include "ConversationFixture.h"

#include "IdIRC.h"
#include "InspircdServer.h"
#include "LoginUnit.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <map>

namespace {

using norvale::test::InspircdServer;
using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

// How a server writes the parts of its lines that differ between servers.
struct Framing {
    // Before the user name of a client no ident server answered for: ngircd marks it with "~".
    QString unverifiedUser;
    // The quit reason as others see it: ngircd quotes it, InspIRCd (as configured here) puts
    // "Quit: " before it.
    QString (*quitReason)(const QString& reason);
};

const Framing kNgircd = {"~", [](const QString& reason) { return "\"" + reason + "\""; }};
const Framing kInspircd = {"", [](const QString& reason) { return "Quit: " + reason; }};

class ConversationE2E : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        // A flashing tab's picture alternates on this timer; stopped, the tab keeps the picture
        // it was given, and its flashing flag still says it flashes.
        form->PrivateFlashTimer->stop();
    }
    void TearDown() override {
        form->GoDisconnect();
        peers.clear();
        ngircd.reset();
        inspircd.reset();
        ConversationTest::TearDown();
    }

    void StartNgircd() {
        if (!NgircdServer::Available())
            GTEST_SKIP() << "ngircd is not installed";
        ngircd = std::make_unique<NgircdServer>();
        ASSERT_TRUE(ngircd->Start()) << ngircd->Log();
        port = ngircd->Port();
    }
    void StartInspircd() {
        if (!InspircdServer::Available())
            GTEST_SKIP() << "inspircd is not installed";
        inspircd = std::make_unique<InspircdServer>();
        ASSERT_TRUE(inspircd->Start()) << inspircd->Log();
        port = inspircd->Port();
    }
    std::string ServerLog() const {
        return ngircd ? ngircd->Log() : inspircd ? inspircd->Log() : std::string();
    }

    RawIrcClient& Peer(const std::string& nickname) { return *peers.at(nickname); }
    // Registers the scripted clients together: InspIRCd answers a registration only on its
    // next one-second tick, so one after the other would cost a second each.
    void RegisterPeers(const std::vector<std::string>& nicknames) {
        for (const std::string& nickname : nicknames) {
            peers[nickname] = std::make_unique<RawIrcClient>("127.0.0.1", port);
            peers[nickname]->BeginRegister(nickname);
        }
        for (const std::string& nickname : nicknames) {
            ASSERT_TRUE(Peer(nickname).WaitForWelcome()) << nickname << "\n" << ServerLog();
        }
    }
    // Joins a room and waits for the end of its names, so that the joins happen in this order.
    void PeerJoins(const std::string& nickname, const std::string& room) {
        Peer(nickname).SendLine("JOIN " + room);
        const std::string endOfNames = " 366 " + nickname + " " + room + " ";
        ASSERT_TRUE(Peer(nickname)
                        .Received()
                        .WaitFor([&](const std::string& line) {
                            return line.find(endOfNames) != std::string::npos;
                        })
                        .has_value())
            << nickname << " " << room << "\n"
            << ServerLog();
    }

    // The room pane shows `room` with these lines, and the room's log holds the same lines.
    ::testing::AssertionResult RoomShows(const QString& room, const QStringList& lines) {
        if (form->RoomFrame1->isHidden() || form->RoomFrame1->Username->text() != room) {
            return ::testing::AssertionFailure()
                   << "the room pane does not show " << room.toStdString();
        }
        if (::testing::AssertionResult pane = Soon([&] { return RoomPane(); }, lines); !pane) {
            return pane << "\n(in the pane)";
        }
        if (::testing::AssertionResult log = Soon([&] { return LogLines(room); }, lines); !log) {
            return log << "\n(in the log)";
        }
        return ::testing::AssertionSuccess();
    }

    // The window connects as alice through the connect dialog, whose room field has it join #a
    // after the welcome; the test then has the engine join #b as a server's forced join would.
    // bob opened #a before anyone else and is its operator; carol is in #a and #b, dave in #a.
    // The window then shows #a.
    void MeetInTwoRooms() {
        ASSERT_NO_FATAL_FAILURE(RegisterPeers({"bob", "carol", "dave"}));
        ASSERT_NO_FATAL_FAILURE(PeerJoins("bob", "#a"));
        ASSERT_NO_FATAL_FAILURE(PeerJoins("carol", "#a"));
        ASSERT_NO_FATAL_FAILURE(PeerJoins("carol", "#b"));
        ASSERT_NO_FATAL_FAILURE(PeerJoins("dave", "#a"));

        dialogs.AnswerModal([this](QDialog&) {
            form->LoginForm->ServerHost->setText("127.0.0.1");
            form->LoginForm->ServerPort->setText(QString::number(port));
            form->LoginForm->Channel->setText("#a");
            form->LoginForm->Username->setText("alice");
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return TabButton("#a") != nullptr; })) << ServerLog();
        EXPECT_EQ(form->Net().CurrentNickname, "alice");
        // The room the user asked for at connecting is shown at once.
        EXPECT_TRUE(form->RoomFrame1->isVisible());
        EXPECT_EQ(form->RoomFrame1->Username->text(), "#a");
        EXPECT_TRUE(TabButton("#a")->isChecked());
        form->Net().IdIRC1->JoinChannel("#b");
        ASSERT_TRUE(WaitFor([&] { return TabButton("#b") != nullptr; })) << ServerLog();
        EXPECT_EQ(TabRow(),
                  (std::vector<Tab>{{"#b", 1, false}, {"#a", 1, false}, {"Status", 0, false}}));
        // A join the user did not ask for opens a tab without showing it.
        EXPECT_EQ(form->RoomFrame1->Username->text(), "#a");
        EXPECT_FALSE(TabButton("#b")->isChecked());

        Click("#a");
        EXPECT_TRUE(form->RoomFrame1->isVisible());
        EXPECT_TRUE(RoomShows("#a", {"*** You have joined room #a"}));
        // Emptied by the switch, filled by the server's reply to the names request.
        EXPECT_TRUE(
            Soon([&] { return UserList(); }, QStringList{"@bob", "alice", "carol", "dave"}));
    }

    // What both servers see alike: bob talks in the shown room #a, carol in #b; carol writes to
    // the window in private and then renames herself to carla.
    void TalkInRoomsAndInPrivate(const Framing& framing, QStringList& roomA) {
        Peer("bob").SendLine("PRIVMSG #a :hello from bob");
        roomA << "<bob> hello from bob";
        EXPECT_TRUE(RoomShows("#a", roomA));

        // Not shown: the line goes to the room's log only.
        Peer("carol").SendLine("PRIVMSG #b :over here in b");
        EXPECT_TRUE(Soon([&] { return LogLines("#b"); },
                         QStringList{"*** You have joined room #b", "<carol> over here in b"}));
        EXPECT_EQ(RoomPane(), roomA);

        // A private message opens a flashing tab at the left end; the room stays shown.
        Peer("carol").SendLine("PRIVMSG alice :psst, alice");
        QStringList privateChat = {"<carol> psst, alice"};
        EXPECT_TRUE(Soon([&] { return LogLines("carol"); }, privateChat));
        EXPECT_EQ(
            TabRow(),
            (std::vector<Tab>{
                {"carol", 3, true}, {"#b", 1, false}, {"#a", 1, false}, {"Status", 0, false}}));
        ASSERT_NE(TabButton("carol"), nullptr);
        EXPECT_EQ(TabButton("carol")->toolTip(), "Switch to carol");
        EXPECT_TRUE(form->RoomFrame1->isVisible());
        EXPECT_EQ(RoomPane(), roomA);

        // A private notice carries the sender's user and host.
        Peer("carol").SendLine("NOTICE alice :are you there?");
        privateChat << "are you there? (" + framing.unverifiedUser + "carol@127.0.0.1)";
        EXPECT_TRUE(Soon([&] { return LogLines("carol"); }, privateChat));
        EXPECT_EQ(TabRow().front(), (Tab{"carol", 3, true}));

        // The room's list and text follow the new nickname; so do the private tab and its log.
        Peer("carol").SendLine("NICK carla");
        roomA << "*** carol is now known as carla";
        EXPECT_TRUE(RoomShows("#a", roomA));
        EXPECT_EQ(UserList(), (QStringList{"@bob", "alice", "carla", "dave"}));
        EXPECT_TRUE(StatusLines().contains("*** carol is now known as carla"));
        EXPECT_EQ(TabRow().front(), (Tab{"carla", 3, true}));
        ASSERT_NE(TabButton("carla"), nullptr);
        EXPECT_EQ(TabButton("carla")->toolTip(), "Switch to: carla");
        EXPECT_EQ(TabButton("carol"), nullptr);
        EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("carol")));
        EXPECT_TRUE(Soon([&] { return LogLines("carla"); }, privateChat));

        // The private chat shows the renamed log and loses its attention; back in the room, the
        // server's names fill the list again.
        Click("carla");
        EXPECT_TRUE(form->PrivateFrame1->isVisible());
        EXPECT_EQ(PrivatePane(), privateChat);
        EXPECT_EQ(TabRow().front(), (Tab{"carla", 4, false}));
        Click("#a");
        EXPECT_TRUE(RoomShows("#a", roomA));
        EXPECT_TRUE(
            Soon([&] { return UserList(); }, QStringList{"@bob", "alice", "carla", "dave"}));
    }

    std::unique_ptr<NgircdServer> ngircd;
    std::unique_ptr<InspircdServer> inspircd;
    std::uint16_t port = 0;
    std::map<std::string, std::unique_ptr<RawIrcClient>> peers;
};

TEST_F(ConversationE2E, TwoRoomsAndAPrivateChatOnNgircd) {
    ASSERT_NO_FATAL_FAILURE(StartNgircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());
    QStringList roomA = {"*** You have joined room #a"};
    ASSERT_NO_FATAL_FAILURE(TalkInRoomsAndInPrivate(kNgircd, roomA));

    // An action arrives framed as a CTCP request.
    Peer("bob").SendLine("PRIVMSG #a :\x01"
                         "ACTION waves\x01");
    roomA << "* bob  waves";
    EXPECT_TRUE(RoomShows("#a", roomA));

    // Each mode line gives carla one sign: voice, then operator.
    Peer("bob").SendLine("MODE #a +v carla");
    roomA << "*** Mode changed for carla +v";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "+carla", "alice", "dave"}));
    Peer("bob").SendLine("MODE #a +o carla");
    roomA << "*** Mode changed for carla +o";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "@carla", "alice", "dave"}));

    // A kick is written to the room and the status, and the kicked user leaves the list.
    Peer("bob").SendLine("KICK #a dave :behave");
    roomA << "*** dave was Kicked by bob (behave)";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_TRUE(StatusLines().contains("*** dave was Kicked from room #a by bob (behave)"));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "@carla", "alice"}));

    Peer("carol").SendLine("PART #a :bye all");
    roomA << "*** carla has left the room.";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "alice"}));

    // An operator's quit keeps the sign in the line.
    Peer("bob").SendLine("QUIT :gone now");
    roomA << "*** @bob has Quit. (" + kNgircd.quitReason("gone now") + ")";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), QStringList{"alice"});

    EXPECT_TRUE(Soon([&] { return LogLines("#b"); },
                     QStringList{"*** You have joined room #b", "<carol> over here in b"}));
    EXPECT_EQ(TabRow(),
              (std::vector<Tab>{
                  {"carla", 4, false}, {"#b", 1, false}, {"#a", 1, false}, {"Status", 0, false}}));
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// A room line that names alice flashes its tab; a CTCP VERSION request gets its answer.
TEST_F(ConversationE2E, AMentionFlashesItsTabAndAVersionRequestIsAnsweredOnNgircd) {
    ASSERT_NO_FATAL_FAILURE(StartNgircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());

    Peer("carol").SendLine("PRIVMSG #b :Alice: over here");
    EXPECT_TRUE(Soon([&] { return TabRow().front(); }, Tab{"#b", tabimage::RoomAttention, true}));
    EXPECT_EQ(TabButton("#b")->text(), "#b (2)"); // the join line and carol's
    Click("#b");
    EXPECT_TRUE(RoomShows("#b", {"*** You have joined room #b", "<carol> Alice: over here"}));
    EXPECT_EQ(TabRow().front(), (Tab{"#b", tabimage::Room, false}));
    EXPECT_EQ(Colours(*form->RoomFrame1->OutputArea->document(), 1).last(),
              Setting("ColMentionMsg"));

    Peer("bob").SendLine("PRIVMSG alice :\x01VERSION\x01");
    const auto answered = [&] {
        for (const std::string& line : Peer("bob").Received().Lines()) {
            if (line.find(" NOTICE bob :\x01VERSION Norvale IRC ") != std::string::npos &&
                line.back() == '\x01') {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(answered)) << ServerLog();
    EXPECT_EQ(TabButton("bob"), nullptr); // a request opens no chat
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// An ignored user's lines, private chats, notices and CTCP requests reach nothing and get no
// answer; the others' lines show as before, and so do his once he is taken off the list.
TEST_F(ConversationE2E, AnIgnoredUsersLinesNeverShowOnNgircd) {
    ASSERT_NO_FATAL_FAILURE(StartNgircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());
    form->RoomFrame1->InputArea->setText("/ignore bob");
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
    QStringList roomA = {"*** You have joined room #a", "*** Ignoring bob!*@* (all)"};
    EXPECT_TRUE(RoomShows("#a", roomA));

    for (const char* line :
         {"PRIVMSG #a :spam in the room", "PRIVMSG alice :psst", "NOTICE alice :a notice",
          "PRIVMSG alice :\x01VERSION\x01", "PART #a", "JOIN #a", "PRIVMSG dave :done"}) {
        Peer("bob").SendLine(line);
    }
    // Everything bob sent has passed the server once dave has his last line.
    ASSERT_TRUE(Peer("dave").Received().WaitFor([](const std::string& line) {
        return line.find("PRIVMSG dave :done") != std::string::npos;
    }));
    Peer("dave").SendLine("PRIVMSG #a :hello from dave");
    roomA << "<dave> hello from dave";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(TabButton("bob"), nullptr);
    EXPECT_FALSE(StatusLines().join('\n').contains("a notice"));
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"alice", "bob", "carol", "dave"}));

    form->RoomFrame1->InputArea->setText("/unignore bob");
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
    Peer("bob").SendLine("PRIVMSG #a :heard again");
    roomA << "*** No longer ignoring bob!*@*"
          << "<bob> heard again";
    EXPECT_TRUE(RoomShows("#a", roomA));
    // The VERSION request above got no answer.
    for (const std::string& line : Peer("bob").Received().Lines()) {
        EXPECT_EQ(line.find("NOTICE bob"), std::string::npos) << line;
    }
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// ngircd's owner and admin signs ("~" and "&"): the list shows the highest a user holds, the
// next one when it is taken back, and a user leaves the list with any of them.
TEST_F(ConversationE2E, OwnersAndAdminsKeepTheirSignsUntilTheyLeaveOnNgircd) {
    ASSERT_NO_FATAL_FAILURE(StartNgircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());
    Peer("bob").SendLine(std::string("OPER ") + NgircdServer::kOperatorName + " " +
                         NgircdServer::kOperatorPassword);
    ASSERT_TRUE(Peer("bob")
                    .Received()
                    .WaitFor([](const std::string& line) {
                        return line.find(" 381 bob ") != std::string::npos;
                    })
                    .has_value())
        << ServerLog();

    const struct {
        std::string line;
        QStringList list;
    } steps[] = {
        {"MODE #a +qao carol carol carol", {"~carol", "@bob", "alice", "dave"}},
        {"MODE #a +qa dave dave", {"~carol", "~dave", "@bob", "alice"}},
        {"MODE #a -q carol", {"~dave", "&carol", "@bob", "alice"}},
        {"MODE #a -a carol", {"~dave", "@bob", "@carol", "alice"}},
        {"MODE #a +q carol", {"~carol", "~dave", "@bob", "alice"}},
    };
    for (const auto& step : steps) {
        Peer("bob").SendLine(step.line);
        EXPECT_TRUE(Soon([&] { return UserList(); }, step.list)) << step.line;
    }
    // The server's own names of the room give the same list.
    Click("#b");
    Click("#a");
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"~carol", "~dave", "@bob", "alice"}));
    Peer("dave").SendLine("PART #a :later");
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"~carol", "@bob", "alice"}));
    EXPECT_TRUE(Soon([&] { return RoomPane().last(); }, QString("*** dave has left the room.")));
    Peer("carol").SendLine("QUIT :bye");
    EXPECT_TRUE(Soon([&] { return UserList(); }, QStringList{"@bob", "alice"}));
    EXPECT_TRUE(Soon([&] { return RoomPane().last(); },
                     "*** carol has Quit. (" + kNgircd.quitReason("bye") + ")"));
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

TEST_F(ConversationE2E, TwoRoomsAndAPrivateChatOnInspircd) {
    ASSERT_NO_FATAL_FAILURE(StartInspircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());
    QStringList roomA = {"*** You have joined room #a"};
    ASSERT_NO_FATAL_FAILURE(TalkInRoomsAndInPrivate(kInspircd, roomA));

    Peer("carol").SendLine("PART #a :bye all");
    roomA << "*** carla has left the room.";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "alice", "dave"}));

    Peer("bob").SendLine("QUIT :gone now");
    roomA << "*** @bob has Quit. (" + kInspircd.quitReason("gone now") + ")";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"alice", "dave"}));
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

// InspIRCd writes the nickname of a mode line as the last parameter, after a ":"
// ("MODE #a +o :carol"); the list entry and the room's line still name carol.
TEST_F(ConversationE2E, ModeLinesWithAColonBeforeTheNicknameOnInspircd) {
    ASSERT_NO_FATAL_FAILURE(StartInspircd());
    ASSERT_NO_FATAL_FAILURE(MeetInTwoRooms());
    QStringList roomA = {"*** You have joined room #a"};

    Peer("bob").SendLine("MODE #a +v carol");
    roomA << "*** Mode changed for carol +v";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "+carol", "alice", "dave"}));
    Peer("bob").SendLine("MODE #a +o carol");
    roomA << "*** Mode changed for carol +o";
    EXPECT_TRUE(RoomShows("#a", roomA));
    EXPECT_EQ(UserList(), (QStringList{"@bob", "@carol", "alice", "dave"}));
}

} // namespace
