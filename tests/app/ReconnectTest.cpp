// Staying connected in the main window: a lost connection is tried again and comes back into its
// rooms, ends that are meant are not tried again, and a connection gone silent is found out.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "LoginUnit.h"
#include "OptionsUnit.h"
#include "RoomFrameUnit.h"
#include "TcpProxy.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

using norvale::test::FakeIrcServer;
using norvale::test::TcpProxy;

const std::string kWelcome = ":irc.test 004 alice irc.test v1 iosw biklmnopstv";

class ReconnectTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // The waits of 2, 4, 8 ... s pass ten times faster; the lines still tell them in full.
        form->Net().SpeedUpConnectionTimers(10);
    }
    // Connects as alice; the server welcomes each client as soon as it is accepted.
    void ConnectWelcomed(std::uint16_t port) {
        server.SetGreeting({kWelcome});
        AnswerConnectDialog("127.0.0.1", QString::number(port), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })); // welcomed
    }
    void JoinedByServer(const std::string& room) {
        server.SendLine(":alice!a@127.0.0.1 JOIN " + room);
    }
    std::size_t WireCount(const std::string& line) const {
        const auto lines = server.Received().Lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool StatusLineStarts(const QString& start) const {
        const QStringList lines = StatusLines();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString& line) { return line.startsWith(start); });
    }
    // A room's lines, as its pane shows them.
    QStringList RoomLines(const QString& room) {
        form->FindConversationTab(room)->click();
        return Lines(*form->RoomFrame1->OutputArea->document());
    }
    QString ConnectionPanel() const { return form->StatusPanels[1]->text(); }

    FakeIrcServer server;
};

TEST_F(ReconnectTest, ALostConnectionIsTriedAgainWithGrowingWaitsAndComesBackIntoItsRooms) {
    ConnectWelcomed(server.Port());
    form->JoinRoom("#one", "");
    form->JoinRoom("#two", "sekrit");
    ASSERT_TRUE(WaitForWire(server, "JOIN #two sekrit"));
    JoinedByServer("#one");
    JoinedByServer("#two");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#two") != nullptr; }));
    form->SetAway("gone fishing");
    ASSERT_TRUE(WaitForWire(server, "AWAY :gone fishing"));
    server.SendLine(":irc.test 306 alice :You have been marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->windowTitle().endsWith(" [AWAY]"); }));

    // The server goes; the first try is accepted and closed again before any welcome.
    server.SetGreeting({});
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");
    EXPECT_TRUE(ConnectionPanel().startsWith("Reconnecting in "))
        << ConnectionPanel().toStdString();
    ASSERT_TRUE(WaitFor([&] { return WireCount("NICK alice") == 2; }));
    EXPECT_TRUE(StatusLines().contains("*** Reconnecting to 127.0.0.1 (try 1)..."));
    server.SetGreeting({kWelcome});
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 4 s (try 2)..."));

    // The third connection is welcomed: keyed rooms first, one JOIN, and away again.
    ASSERT_TRUE(WaitForWire(server, "JOIN #two,#one sekrit"));
    ASSERT_TRUE(WaitFor([&] { return WireCount("AWAY :gone fishing") == 2; }));
    EXPECT_EQ(WireCount("NICK alice"), 3u);
    EXPECT_FALSE(form->Net().WaitingToReconnect());
    JoinedByServer("#two");
    JoinedByServer("#one");
    for (const QString room : {"#one", "#two"}) {
        SCOPED_TRACE(room.toStdString());
        ASSERT_TRUE(WaitFor([&] { return RoomLines(room).contains("*** Reconnected."); }));
        const QStringList lines = RoomLines(room);
        EXPECT_EQ(lines.count("*** Reconnected."), 1);
        EXPECT_EQ(lines.count("*** Disconnected from the server."), 1);
        EXPECT_LT(lines.indexOf("*** Disconnected from the server."),
                  lines.indexOf("*** Reconnected."));
    }
    // The status view kept the whole story.
    const QStringList status = StatusLines();
    EXPECT_LT(status.indexOf("*** Reconnecting in 2 s (try 1)..."),
              status.indexOf("*** Reconnecting in 4 s (try 2)..."));
    EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");
}

// A server that welcomes with 001 alone, without 004: the dialog's room is joined, the keep-alive
// runs, and a lost connection is tried again.
TEST_F(ReconnectTest, AWelcomeWithoutItsServerInfoStillJoinsKeepsAliveAndReconnects) {
    form->Net().SetKeepAliveLimits(200, 60000);
    server.SetGreeting({":irc.test 001 alice :Welcome to the test network"});
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "#room");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForWire(server, "JOIN #room"));
    EXPECT_TRUE(form->GoRoomsBtn->isEnabled());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-1"));
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    ASSERT_TRUE(WaitFor([&] { return WireCount("NICK alice") == 2; }));
    EXPECT_EQ(WireCount("JOIN #room"), 1u);
}

// A reconnect asks for the nickname the user changed to, not the connect dialog's; a change the
// server made on its own is no choice of the user's.
TEST_F(ReconnectTest, AReconnectAsksForTheNicknameTheUserChoseLast) {
    ConnectWelcomed(server.Port());
    form->ChangeNickname("alicia");
    ASSERT_TRUE(WaitForWire(server, "NICK alicia"));
    server.SendLine(":alice!a@127.0.0.1 NICK :alicia");
    server.SendLine(":alicia!a@127.0.0.1 NICK :Guest42");
    ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "Guest42"; }));

    server.CloseClient();
    ASSERT_TRUE(WaitFor([&] { return WireCount("NICK alicia") == 2; }));
    ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alicia"; }));
    EXPECT_EQ(WireCount("NICK alice"), 1u);
    EXPECT_EQ(WireCount("NICK Guest42"), 0u);
    EXPECT_EQ(form->LoginForm->Username->text(), "alice"); // the dialog as the user left it
}

TEST_F(ReconnectTest, DisconnectWhileWaitingStopsTheTries) {
    form->Net().SpeedUpConnectionTimers(1); // a wait long enough to press the button in
    ConnectWelcomed(server.Port());
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    ASSERT_TRUE(form->Net().WaitingToReconnect());

    form->GoConnectBtnClick();
    EXPECT_FALSE(form->Net().WaitingToReconnect());
    EXPECT_EQ(form->GoConnectBtn->text(), "Connect");
    EXPECT_EQ(ConnectImage(), 0);
    EXPECT_EQ(ConnectionPanel(), "Disconnected");
    EXPECT_EQ(server.ClientCount(), 1u);
    EXPECT_TRUE(form->LagPanel->text().isEmpty());
}

TEST_F(ReconnectTest, EndsThatAreMeantAreNotTriedAgain) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"banned",
         [&] {
             server.SendLine(":irc.test 465 alice :You are banned from this server");
             server.CloseClient();
         }},
        {"wrong server password",
         [&] {
             server.SendLine(":irc.test 464 alice :Password incorrect");
             server.CloseClient();
         }},
        {"killed",
         [&] {
             server.SendLine(":oper!o@127.0.0.1 KILL alice :Flooding");
             server.SendLine("ERROR :Closing connection: alice (Killed by oper)");
             server.CloseClient();
         }},
        {"a typed /quit",
         [&] {
             form->RoomFrame1->InputArea->setText("/quit see you");
             QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
         }},
        {"a raw QUIT",
         [&] {
             form->Net().SendRawLine("QUIT :bye");
             ASSERT_TRUE(WaitForWire(server, "QUIT :bye"));
             server.CloseClient();
         }},
        {"reconnecting switched off",
         [&] {
             form->OptionsForm()->Settings().SetSwitch("ReconnectChk", false);
             server.CloseClient();
         }},
    };
    std::size_t clients = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->OptionsForm()->Settings().SetSwitch("ReconnectChk", true);
        ASSERT_TRUE(server.WaitForClientGone());
        ConnectWelcomed(server.Port());
        ++clients;
        form->JoinRoom("#one", "");
        JoinedByServer("#one");
        ASSERT_TRUE(WaitFor([&] { return form->RoomFrame1->Username->text() == "#one"; }));

        c.end();
        ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
        EXPECT_FALSE(StatusLineStarts("*** Reconnecting"));
        EXPECT_FALSE(form->Net().WaitingToReconnect());
        EXPECT_EQ(ConnectImage(), 0);
        EXPECT_EQ(server.ClientCount(), clients);
    }
}

TEST_F(ReconnectTest, OurPongIsShownAsTheLagAndNowhereElse) {
    form->Net().SpeedUpConnectionTimers(1);
    form->Net().SetKeepAliveLimits(200, 60000);
    server.AddReply("PING :norvale-1", {":irc.test PONG irc.test :norvale-1"});
    ConnectWelcomed(server.Port());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-1"));
    const QRegularExpression lag("^Lag \\d+\\.\\d\\d s$");
    ASSERT_TRUE(WaitFor([&] { return lag.match(form->LagPanel->text()).hasMatch(); }))
        << form->LagPanel->text().toStdString();
    EXPECT_EQ(form->LagPanel->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_TRUE(form->LagPanel->isVisible());
    for (const QString& line : StatusLines()) {
        EXPECT_FALSE(line.contains("PONG") || line.contains("norvale-1")) << line.toStdString();
    }

    form->GoDisconnect();
    EXPECT_TRUE(form->LagPanel->text().isEmpty());
    EXPECT_FALSE(form->LagPanel->isVisible());
}

TEST_F(ReconnectTest, AnAnswerLaterThanFiveSecondsShowsTheLagInOrange) {
    form->Net().SpeedUpConnectionTimers(100); // five seconds pass in 50 ms
    form->Net().SetKeepAliveLimits(1000, 600000);
    ConnectWelcomed(server.Port());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-1"));
    // Unanswered, the lag shown grows with the wait.
    ASSERT_TRUE(WaitFor([&] {
        return form->LagPanel->palette().color(QPalette::WindowText) == QColor(255, 140, 0);
    }));
    EXPECT_TRUE(form->LagPanel->text().startsWith("Lag ")) << form->LagPanel->text().toStdString();
}

TEST_F(ReconnectTest, AConnectionThatGoesSilentIsEndedAndTriedAgain) {
    form->Net().SetKeepAliveLimits(2000, 3000);
    ConnectWelcomed(server.Port());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-1"));
    ASSERT_TRUE(
        WaitForStatusLine("*** No answer from the server for 3 s: the connection is lost."));
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return WireCount("NICK alice") == 2; }));
    EXPECT_TRUE(ErrorLogMessages().contains(
        "CONNECTION LOST: Host: 127.0.0.1 Port: " + QString::number(server.Port()) +
        " Details: No answer for 3 s"));
}

// The answer to our PING has reached the client, but the window has not run it when the
// answer's time is up (its events wait behind a flood, or the timer runs before the queued
// answer): the connection is alive, and the keep-alive goes on to its next PING.
TEST_F(ReconnectTest, AnAnswerTheWindowHasNotRunYetKeepsTheConnection) {
    form->Net().SpeedUpConnectionTimers(1);
    form->Net().SetKeepAliveLimits(500, 2000);
    server.AddReply("PING :norvale-1", {":irc.test PONG irc.test :norvale-1"});
    // The reader hands the answer over only once the next PING has gone out, well after the
    // answer's time: the window runs nothing of the server's in between.
    const TIdRawEvent handOver = form->Net().IdIRC1->OnRaw;
    form->Net().IdIRC1->OnRaw = [this, handOver](TIdContext* context, bool in,
                                                 const std::string& line) {
        if (in && line.find("norvale-1") != std::string::npos) {
            server.Received().WaitForLine("PING :norvale-2", std::chrono::milliseconds(20000));
        }
        handOver(context, in, line);
    };
    ConnectWelcomed(server.Port());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-2", 20000));
    EXPECT_FALSE(StatusLineStarts("*** No answer"));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(server.ClientCount(), 1u);
}

// A connection whose path goes dead without a close: the keep-alive notices the silence and the
// client comes back through the same path once it carries bytes again.
TEST_F(ReconnectTest, AHalfOpenConnectionIsFoundOutAndReconnectedThroughTheProxy) {
    TcpProxy proxy(server.Port());
    form->Net().SetKeepAliveLimits(2000, 3000);
    // Any line counts as alive, not only the answer to our PING.
    server.AddReply("PING :", {":irc.test NOTICE alice :still here"});
    ConnectWelcomed(proxy.Port());
    ASSERT_TRUE(WaitForWire(server, "PING :norvale-2")); // a first PING came through fine
    EXPECT_FALSE(StatusLineStarts("*** No answer"));

    proxy.SetForwarding(false);
    ASSERT_TRUE(
        WaitForStatusLine("*** No answer from the server for 3 s: the connection is lost."));
    proxy.SetForwarding(true);
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return WireCount("NICK alice") == 2; }));
    EXPECT_EQ(proxy.Accepted(), 2u);
    EXPECT_EQ(form->Net().CurrentNickname, "alice");
}

} // namespace
