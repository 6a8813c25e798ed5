// The main window connecting to a real IRC server (ngircd on loopback), watched by a second client.
#include "ConnectionFixture.h"

#include "Loopback.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"

#include <QAction>

namespace {

using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

class ConnectE2E : public ConnectionTest {
protected:
    void StartServer() {
        if (!NgircdServer::Available())
            GTEST_SKIP() << "ngircd is not installed";
        server = std::make_unique<NgircdServer>();
        ASSERT_TRUE(server->Start()) << server->Log();
        port = QString::number(server->Port());
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        bob.reset();
        server.reset();
    }
    // Waits, with the window's events running, for a line the second client received.
    bool BobSees(const std::function<bool(const QString&)>& match) {
        return WaitFor([&] {
            for (const std::string& line : bob->Received().Lines()) {
                if (match(QString::fromStdString(line)))
                    return true;
            }
            return false;
        });
    }

    std::unique_ptr<NgircdServer> server;
    std::unique_ptr<RawIrcClient> bob;
    QString port;
};

TEST_F(ConnectE2E, ConnectJoinAndQuitSeenByAnotherClient) {
    StartServer();
    bob = std::make_unique<RawIrcClient>("127.0.0.1", server->Port());
    ASSERT_TRUE(bob->Register("bob"));
    bob->SendLine("JOIN #e2e");

    // A host name, so the name is resolved first. The dialog's own check wants a dot in the
    // name, and no dotted name leads to this machine, so the dialog is closed as it stands.
    AcceptConnectDialogAsIs("localhost", port, "#e2e");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })) << server->Log();
    // The status view takes its lines a slice of events at a time, perhaps a moment after the
    // button changed.
    ASSERT_TRUE(WaitForStatusLine("*** Auto Joining Room/Channel: #e2e"));
    const QStringList lines = StatusLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"*** Resolving hostname localhost.",
                                            "*** Connecting to 127.0.0.1.", "*** Connected."}));
    EXPECT_TRUE(lines.contains("*** Auto Joining Room/Channel: #e2e"));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - localhost");
    EXPECT_EQ(form->CurrentNickname, "alice");
    EXPECT_TRUE(BobSees([](const QString& line) {
        return line.startsWith(":alice!") && line.contains(" JOIN ") && line.endsWith("#e2e");
    }));

    form->GoConnectBtnClick();
    EXPECT_TRUE(BobSees([](const QString& line) {
        return line.startsWith(":alice!") && line.contains(" QUIT ") &&
               line.contains(TMainForm::QuitReason());
    }));
    // This server closes at once on QUIT. Whether the reader saw that close before the engine
    // stopped it decides the "Connect" tick and the blanks around the button's caption; the
    // view says "Disconnected." once either way.
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    QTest::qWait(100);
    EXPECT_EQ(StatusLines().count("*** Disconnected."), 1);
    EXPECT_EQ(form->GoConnectBtn->text().trimmed(), "Connect");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    EXPECT_FALSE(form->IdIRC1->Connected());
}

TEST_F(ConnectE2E, ServerGoingAwayLeavesTheConnectItemTicked) {
    StartServer();
    AnswerConnectDialog("127.0.0.1", port, "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })) << server->Log();
    EXPECT_TRUE(StatusLines().contains(
        "*** Click the 'Rooms' button for a list of available Rooms/Channels. "));
    sounds.played.clear();

    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    EXPECT_TRUE(form->Connect1->isChecked());
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    // The server's parting notice (its connection statistics) goes to a private chat that is
    // not shown, with that chat's sound; the disconnect then sounds its own.
    EXPECT_EQ(sounds.played, (QStringList{"button-pressed", "dialog-information"}));
}

TEST_F(ConnectE2E, ClosedPortGivesTheFailureNoticeAndLogEntry) {
    const QString closed = QString::number(norvale::test::FreeLoopbackPort());

    AnswerConnectDialog("127.0.0.1", closed, "");
    form->GoConnectBtnClick();
    const QString details =
        "Could not connect to 127.0.0.1 port " + closed + ": Connection refused";
    EXPECT_EQ(StatusLines(),
              QStringList({"*** Connecting to 127.0.0.1.",
                           "*** CONNECT FAILED: Connection to 127.0.0.1 Failed...", details}));
    ASSERT_FALSE(ErrorLogMessages().isEmpty());
    EXPECT_EQ(ErrorLogMessages().last(),
              "CONNECT FAILED: Host: 127.0.0.1 Port: " + closed + " Details: " + details);
    EXPECT_EQ(sounds.played, QStringList{"dialog-error"});
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_FALSE(form->Connect1->isChecked());
}

} // namespace
