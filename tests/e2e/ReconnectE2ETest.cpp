// The main window on a real server (ngircd on loopback) that is stopped and started again on the
// same port: the window reconnects, goes back into its rooms, and a second client talks to it.
#include "ConnectionFixture.h"

#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"

#include <QLabel>

namespace {

using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

class ReconnectE2E : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (!NgircdServer::Available())
            GTEST_SKIP() << "ngircd is not installed";
        server = std::make_unique<NgircdServer>();
        ASSERT_TRUE(server->Start()) << server->Log();
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        bob.reset();
        server.reset();
    }
    // alice in #one (the dialog's room) and #two (joined afterwards).
    void ConnectInTwoRooms() {
        AnswerConnectDialog("127.0.0.1", QString::number(server->Port()), "#one");
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #one")) << server->Log();
        form->JoinRoom("#two", "");
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #two")) << server->Log();
    }
    bool BobSees(const std::function<bool(const QString&)>& match, int ms = 5000) {
        return WaitFor(
            [&] {
                for (const std::string& line : bob->Received().Lines()) {
                    if (match(QString::fromStdString(line)))
                        return true;
                }
                return false;
            },
            ms);
    }
    QStringList RoomLines(const QString& room) {
        ShowConversation(room);
        return Lines(*form->RoomFrame1->OutputArea->document());
    }

    std::unique_ptr<NgircdServer> server;
    std::unique_ptr<RawIrcClient> bob;
};

TEST_F(ReconnectE2E, ARestartedServerGetsTheClientBackIntoBothRooms) {
    ConnectInTwoRooms();
    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    // The first try finds nobody listening; the wait before the next is longer.
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 4 s (try 2)...", 10000));
    EXPECT_TRUE(StatusLines().contains("*** Reconnecting to 127.0.0.1 (try 1)..."));

    // bob is back in both rooms before the window's next try, and sees alice come in.
    ASSERT_TRUE(server->Start()) << server->Log();
    bob = std::make_unique<RawIrcClient>("127.0.0.1", server->Port());
    ASSERT_TRUE(bob->Register("bob")) << server->Log();
    bob->SendLine("JOIN #one,#two");
    for (const QString room : {"#one", "#two"}) {
        SCOPED_TRACE(room.toStdString());
        EXPECT_TRUE(BobSees(
            [&](const QString& line) {
                return line.startsWith(":alice!") && line.contains(" JOIN ") && line.endsWith(room);
            },
            15000))
            << server->Log();
        EXPECT_TRUE(WaitFor([&] { return RoomLines(room).contains("*** Reconnected."); }));
    }
    EXPECT_FALSE(form->Net().WaitingToReconnect());

    // The two talk in the room again.
    bob->SendLine("PRIVMSG #one :welcome back");
    EXPECT_TRUE(WaitFor([&] {
        const QStringList lines = RoomLines("#one");
        return std::any_of(lines.cbegin(), lines.cend(),
                           [](const QString& line) { return line.contains("welcome back"); });
    }));
    form->RoomFrame1->InputArea->setText("glad to be back");
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
    EXPECT_TRUE(BobSees([](const QString& line) {
        return line.startsWith(":alice!") && line.endsWith("PRIVMSG #one :glad to be back");
    }));
}

TEST_F(ReconnectE2E, DisconnectWhileTheServerIsDownStopsTheTries) {
    ConnectInTwoRooms();
    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 2 s (try 1)..."));
    form->GoConnectBtnClick();
    EXPECT_FALSE(form->Net().WaitingToReconnect());
    EXPECT_EQ(form->GoConnectBtn->text(), "Connect");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
    ASSERT_TRUE(server->Start()) << server->Log();
    EXPECT_FALSE(form->Net().WaitingToReconnect());
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
}

} // namespace
