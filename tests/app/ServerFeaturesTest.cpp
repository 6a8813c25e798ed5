// A server that says what it supports (005): its status signs, room types, messages to a room's
// operators and its way of comparing names reach the user list, the rooms and the private chats.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "UserList.h"

#include <QFile>
#include <QLabel>

namespace {

using norvale::test::FakeIrcServer;

class ServerFeaturesTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ConnectAndRegister(server);
        server.SendLine(":irc.test 005 alice PREFIX=(qaohv)~&@%+ CHANTYPES=#& STATUSMSG=@+ "
                        "CASEMAPPING=rfc1459 :are supported by this server");
        // Waits until the 005 line has been run, so every test starts with the server's signs,
        // room types and name comparison in force rather than the defaults.
        ASSERT_TRUE(WaitFor([&] { return form->Net().ServerFeatures().HasCaseMapping(); }));
    }
    // Entries are read from RoomFrame1, so they reflect whichever room tab was last shown.
    QStringList UserList() const { return form->RoomFrame1->UserList->Entries(); }
    QStringList RoomLines() const { return Lines(*form->RoomFrame1->OutputArea->document()); }
    // Joins `room`, with the names the server gives with the join, and shows it.
    void JoinAndShow(const std::string& room, const std::string& names) {
        server.SendLine(":alice!u@h JOIN :" + room);
        server.SendLine(":irc.test 353 alice = " + room + " :" + names);
        server.SendLine(":irc.test 366 alice " + room + " :End of NAMES list");
        const QString name = QString::fromStdString(room);
        ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab(name) != nullptr; }));
        // UserList() and RoomLines() read the shared room frame, so the joined room's tab must be
        // the one shown for them to see this room.
        form->FindConversationTab(name)->click();
    }

    FakeIrcServer server;
};

TEST_F(ServerFeaturesTest, TheUserListFollowsTheServersSignsAndNames) {
    JoinAndShow("#room", "~&owner @+op %half +voice [bob] alice");
    // Names arrive asynchronously, so this waits for all six before the order is checked.
    ASSERT_TRUE(WaitFor([&] { return UserList().size() == 6; }));
    // Each name shows only its highest sign, ranked as in PREFIX (~ & @ % +), then unsigned names:
    // "~&owner" shows as "~owner". alice comes before [bob] because rfc1459 folds "[" to "{".
    EXPECT_EQ(UserList(), (QStringList{"~owner", "@op", "%half", "+voice", "alice", "[bob]"}));
    // The 005 line itself shows nothing in the status view.
    for (const QString& line : StatusLines()) {
        EXPECT_FALSE(line.contains("are supported")) << line.toStdString();
    }

    // Each step is a line from the server and the whole list expected after it. Trace: "-q owner"
    // takes away ~, so owner's next sign & shows; "-o op" leaves op's +, so "+op" moves among the
    // voiced.
    const struct {
        std::string line;
        QStringList list;
    } steps[] = {
        {":op!u@h MODE #room -q owner", {"&owner", "@op", "%half", "+voice", "alice", "[bob]"}},
        {":op!u@h MODE #room -o op", {"&owner", "%half", "+op", "+voice", "alice", "[bob]"}},
        {":op!u@h MODE #room +qv {BOB} [bob]",
         {"~[bob]", "&owner", "%half", "+op", "+voice", "alice"}},
        // "[" is "{" here, which sorts after the letters.
        {":op!u@h MODE #room -aq owner {bob}",
         {"%half", "+op", "+voice", "+[bob]", "alice", "owner"}},
        {":{BoB}!u@h PART #room", {"%half", "+op", "+voice", "alice", "owner"}},
        {":OWNER!u@h QUIT :bye", {"%half", "+op", "+voice", "alice"}},
    };
    // A failed step prints its line and the list as it stood, which tells which mode or name
    // comparison went wrong.
    for (const auto& step : steps) {
        server.SendLine(step.line);
        EXPECT_TRUE(WaitFor([&] { return UserList() == step.list; }))
            << step.line << ": " << UserList().join(' ').toStdString();
    }
    // The quit line uses the spelling from the QUIT message, "OWNER", not the list's "owner".
    EXPECT_EQ(RoomLines().last(), "*** OWNER has Quit. (bye)");
}

TEST_F(ServerFeaturesTest, AMessageToTheRoomsOperatorsShowsInTheRoom) {
    JoinAndShow("&local", "@op alice");
    ASSERT_TRUE(WaitFor([&] { return UserList().size() == 2; }));
    // STATUSMSG=@+ lets a sign stand before a room name; the message belongs to &local, a room
    // type that CHANTYPES=#& allows.
    server.SendLine(":op!u@h PRIVMSG @&local :ops only");
    // "+&LOCAL" still finds &local because rfc1459 names compare without letter case.
    server.SendLine(":op!u@h NOTICE +&LOCAL :voiced too");
    server.SendLine(":op!u@h PRIVMSG @&local :\x01"
                    "ACTION nods\x01");
    // At least one line comes before the three messages, and only the last three are compared, so
    // earlier lines don't matter.
    ASSERT_TRUE(WaitFor([&] { return RoomLines().size() >= 4; }));
    EXPECT_EQ(RoomLines().mid(RoomLines().size() - 3),
              (QStringList{"<op> [@&local] ops only", "[+&LOCAL] voiced too (u@h)",
                           "* op  [@&local] nods"}));
    // No private chat with the sender, and no room named with the sign.
    EXPECT_EQ(form->FindConversationTab("op"), nullptr);
    EXPECT_EQ(form->FindConversationTab("@&local"), nullptr);
    // Neither a chat window nor a chat log is made for the sender.
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("op")));
}

TEST_F(ServerFeaturesTest, NicknamesThatTheServerComparesAsEqualShareOneChat) {
    server.SendLine(":[bob]!u@h PRIVMSG alice :hi");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("[bob]") != nullptr; }));
    // Under rfc1459, "{BOB}" and "{bob}" equal "[bob]", so both lines go to the chat already open.
    server.SendLine(":{BOB}!u@h PRIVMSG alice :still me");
    server.SendLine(":{bob}!u@h NOTICE alice :and a notice");
    form->FindConversationTab("[bob]")->click();
    ASSERT_TRUE(
        WaitFor([&] { return Lines(*form->PrivateFrame1->OutputArea->document()).size() == 3; }));
    // Each line keeps the spelling its own sender used. The notice has no nickname before it, only
    // "(u@h)" after it.
    EXPECT_EQ(Lines(*form->PrivateFrame1->OutputArea->document()),
              (QStringList{"<[bob]> hi", "<{BOB}> still me", "and a notice (u@h)"}));
    // Counting captions that contain "bob" in any letter case finds any chat opened for another
    // spelling of the name.
    const auto bobTabs = [&] {
        int count = 0;
        for (const TConversationTab& tab : form->Net().Conversations().Tabs()) {
            count += tab.caption.contains("bob", Qt::CaseInsensitive) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(bobTabs(), 1);
    // No second log file is made under the other spelling.
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("{BOB}")));

    // A new spelling of the same name renames the chat, which keeps its lines.
    server.SendLine(":{bob}!u@h NICK :{BOB}");
    // FindConversationTab would match any equal spelling, so the caption's text is what shows the
    // rename took place.
    ASSERT_TRUE(WaitFor([&] {
        return form->FindConversationTab("{BOB}") != nullptr &&
               form->FindConversationTab("{BOB}")->text() == "{BOB}";
    }));
    EXPECT_EQ(bobTabs(), 1);
    // No log is left under the old spelling after the rename.
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("[bob]")));
    form->FindConversationTab("{BOB}")->click();
    EXPECT_EQ(Lines(*form->PrivateFrame1->OutputArea->document()).size(), 3);

    // The next server says its own: until then names compare as before.
    form->GoDisconnect();
    // Disconnecting drops the server's case mapping, so only the next server's 005 line sets it
    // again.
    EXPECT_FALSE(form->Net().ServerFeatures().HasCaseMapping());
    EXPECT_EQ(form->Net().Conversations().FindConversationTab("{bob}"), nullptr);
}

} // namespace
