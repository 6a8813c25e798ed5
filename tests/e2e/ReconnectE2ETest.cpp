// The main window on a real server (ngircd on loopback) that is stopped and started again on the
// same port: the window reconnects, goes back into its rooms, and a second client talks to it;
// a server that comes back with a certificate no longer trusted is asked about once.
#include "ConnectionFixture.h"

#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"
#include "TestCertificates.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <cstdlib>

namespace {

using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;
using norvale::test::ServerTls;
using norvale::test::TestCertificates;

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

TEST_F(ReconnectE2E, ACertificateNoLongerTrustedIsAskedAboutOnceAndStopsTheTries) {
    const TestCertificates& certificates = TestCertificates::Get();
    const auto trust = [](const std::string& file) {
        ASSERT_EQ(::setenv("SSL_CERT_FILE", file.c_str(), 1), 0);
    };
    const auto trustAgain =
        qScopeGuard([&] { ::setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1); });
    trust(certificates.caFile);
    NgircdServer::Options options;
    options.tls = ServerTls{certificates.server.certificate, certificates.server.key,
                            certificates.dhParameters};
    server = std::make_unique<NgircdServer>(options);
    ASSERT_TRUE(server->Start()) << server->Log();
    form->Net().SpeedUpConnectionTimers(10); // the waits of 2, 4, 8 ... s pass ten times faster
    dialogs.AnswerModal([&](QDialog&) {
        FillLogin("127.0.0.1", QString::number(server->TlsPort()), "#one", "alice");
        form->LoginForm->TlsChk->setChecked(true);
        form->LoginForm->GoBtnClick();
        return form->LoginForm->result();
    });
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForStatusLine("*** You have joined room #one")) << server->Log();

    // Down for two tries; back with a certificate the system no longer trusts.
    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Reconnecting in 4 s (try 2)...", 10000));
    trust(certificates.selfSigned.certificate);
    bool waitingWhileAsked = true;
    dialogs.AnswerYesNoWarning([&] {
        waitingWhileAsked = form->Net().WaitingToReconnect();
        return false;
    });
    ASSERT_TRUE(server->Start()) << server->Log();
    ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }, 15000))
        << StatusLines().join('\n').toStdString();
    EXPECT_FALSE(waitingWhileAsked);
    EXPECT_EQ(dialogs.Calls().back().caption, "Certificate Not Trusted");
    EXPECT_FALSE(form->Net().WaitingToReconnect());
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
}

} // namespace
