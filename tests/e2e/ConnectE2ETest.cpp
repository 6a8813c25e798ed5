// The main window connecting to a real IRC server (ngircd on loopback), watched by a second client.
#include "ConnectionFixture.h"

#include "InspircdServer.h"
#include "Loopback.h"
#include "NgircdServer.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"
#include "TestCertificates.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace {

using norvale::test::InspircdServer;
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
    void StartInspircd() {
        if (!InspircdServer::Available())
            GTEST_SKIP() << "inspircd is not installed";
        inspircd = std::make_unique<InspircdServer>();
        ASSERT_TRUE(inspircd->Start()) << inspircd->Log();
        port = QString::number(inspircd->Port());
    }
    std::string ServerLog() const {
        return server ? server->Log() : inspircd ? inspircd->Log() : std::string();
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        bob.reset();
        server.reset();
        inspircd.reset();
    }
    // bob holds "alice" and waits in #e2e; the window connects as alice with the alternative
    // nickname "alicia" and joins #e2e.
    void TakenNicknameGivesWayToTheAlternative() {
        bob = std::make_unique<RawIrcClient>("127.0.0.1", port.toUShort());
        ASSERT_TRUE(bob->Register("alice")) << ServerLog();
        bob->SendLine("JOIN #e2e");
        ASSERT_TRUE(BobSees([](const QString& line) { return line.contains(" 366 alice #e2e "); }))
            << ServerLog();
        form->OptionsForm()->Settings().SetText("AltNickname", "alicia");
        AnswerConnectDialog("127.0.0.1", port, "#e2e");
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #e2e")) << ServerLog();
        EXPECT_EQ(form->Net().CurrentNickname, "alicia");
        EXPECT_TRUE(StatusLines().contains("*** Trying Nickname: alicia"));
        EXPECT_TRUE(form->Net().IdIRC1->Connected());
        EXPECT_TRUE(BobSees([](const QString& line) {
            return line.startsWith(":alicia!") && line.contains(" JOIN ") && line.endsWith("#e2e");
        }));
    }
    QStringList PaneOf(const QString& name) {
        ShowConversation(name);
        return Lines(
            *(name.startsWith('#') ? form->RoomFrame1->OutputArea : form->PrivateFrame1->OutputArea)
                 ->document());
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
    std::unique_ptr<InspircdServer> inspircd;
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
    EXPECT_EQ(form->Net().CurrentNickname, "alice");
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
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
}

// Through the connect dialog with its TLS box, to ngircd's TLS port: the window talks in a room
// with bob on the plain port, bob's WHOIS says the server saw a secure connection, and the
// padlock shows until the user disconnects.
TEST_F(ConnectE2E, ASecureConnectionThroughTheDialogTalksWithAnotherClient) {
    if (!NgircdServer::Available())
        GTEST_SKIP() << "ngircd is not installed";
    const auto& certificates = norvale::test::TestCertificates::Get();
    ASSERT_EQ(::setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1), 0);
    NgircdServer::Options options;
    options.tls = norvale::test::ServerTls{certificates.server.certificate, certificates.server.key,
                                           certificates.dhParameters};
    server = std::make_unique<NgircdServer>(options);
    ASSERT_TRUE(server->Start()) << server->Log();
    bob = std::make_unique<RawIrcClient>("127.0.0.1", server->Port());
    ASSERT_TRUE(bob->Register("bob"));
    bob->SendLine("JOIN #tls");
    ASSERT_TRUE(BobSees([](const QString& line) { return line.contains(" 366 bob #tls "); }));

    dialogs.AnswerModal([&](QDialog&) {
        FillLogin("127.0.0.1", QString::number(server->TlsPort()), "#tls", "alice");
        form->LoginForm->TlsChk->setChecked(true);
        form->LoginForm->GoBtnClick();
        return form->LoginForm->result();
    });
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForStatusLine("*** You have joined room #tls")) << server->Log();
    EXPECT_FALSE(form->SecurePanel->isHidden());
    EXPECT_TRUE(form->SecureProtocol->text().startsWith("TLSv1."))
        << form->SecureProtocol->text().toStdString();

    bob->SendLine("PRIVMSG #tls :hello over plain \xc3\xa9");
    EXPECT_TRUE(WaitFor([&] { return PaneOf("#tls").contains("<bob> hello over plain \u00e9"); }));
    form->RoomFrame1->InputArea->setText("hello over TLS");
    form->RoomFrame1->SendBtn->click();
    EXPECT_TRUE(BobSees([](const QString& line) {
        return line.startsWith(":alice!") && line.endsWith(" PRIVMSG #tls :hello over TLS");
    }));
    bob->SendLine("WHOIS alice");
    EXPECT_TRUE(BobSees([](const QString& line) { return line.contains(" 275 bob alice "); }));

    form->GoConnectBtnClick();
    EXPECT_TRUE(BobSees(
        [](const QString& line) { return line.startsWith(":alice!") && line.contains(" QUIT "); }));
    EXPECT_TRUE(WaitFor([&] { return form->SecurePanel->isHidden(); }));
}

TEST_F(ConnectE2E, ServerGoingAwayResetsTheControls) {
    StartServer();
    // Not tried again, the end shows the disconnected state at once.
    form->OptionsForm()->Settings().SetSwitch("ReconnectChk", false);
    AnswerConnectDialog("127.0.0.1", port, "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })) << server->Log();
    EXPECT_TRUE(StatusLines().contains(
        "*** Click the 'Rooms' button for a list of available Rooms/Channels. "));
    sounds.played.clear();

    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    EXPECT_EQ(form->Connect1->text(), "&Connect");
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    // The server's parting notice (its connection statistics) goes to a private chat that is
    // not shown, with that chat's sound; the disconnect then sounds its own.
    EXPECT_EQ(sounds.played, (QStringList{"button-pressed", "dialog-information"}));
}

TEST_F(ConnectE2E, ATakenNicknameWhileRegisteringGivesWayToTheAlternativeOnNgircd) {
    StartServer();
    TakenNicknameGivesWayToTheAlternative();
}

TEST_F(ConnectE2E, ATakenNicknameWhileRegisteringGivesWayToTheAlternativeOnInspircd) {
    StartInspircd();
    TakenNicknameGivesWayToTheAlternative();
}

TEST_F(ConnectE2E, AServerThatGoesDownIsToldInEveryPaneAndTakesNoMoreLines) {
    StartServer();
    bob = std::make_unique<RawIrcClient>("127.0.0.1", server->Port());
    ASSERT_TRUE(bob->Register("bob"));
    AnswerConnectDialog("127.0.0.1", port, "#e2e");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#e2e") != nullptr; }))
        << server->Log();
    bob->SendLine("PRIVMSG alice :hi");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("bob") != nullptr; }));

    server->Stop();
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    for (const QString name : {"#e2e", "bob"})
        EXPECT_EQ(PaneOf(name).count("*** Disconnected from the server."), 1) << name.toStdString();
    form->RoomFrame1->InputArea->setText("anyone?");
    PaneOf("#e2e");
    form->RoomFrame1->SendBtn->click();
    EXPECT_EQ(PaneOf("#e2e").last(), "*** You Are Not Connected");
    EXPECT_EQ(form->RoomFrame1->InputArea->text(), "anyone?");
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
    EXPECT_EQ(form->Connect1->text(), "&Connect");
}

} // namespace
