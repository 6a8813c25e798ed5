// Registering with the server: refused nicknames and a server that never welcomes us.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace {

using norvale::test::FakeIrcServer;

// Fixture for registration tests. Each test calls Connect first, so the client is attached to the
// member server before Refuse or NickLines read that server's traffic.
class RegistrationTest : public ConnectionTest {
protected:
    // `alternative`: the options' alternative nickname; none to keep the one they ship with.
    void Connect(const std::optional<QString>& alternative) {
        // Only a given value is written. std::nullopt leaves the nickname settings as shipped, and
        // the alternative then becomes the wanted nickname with underscores added.
        if (alternative)
            form->OptionsForm()->Settings().SetText("AltNickname", *alternative);
        // The connect dialog's answer is scripted before the click that opens it, so the click
        // does not block.
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        // A fatal failure here ends only this helper. Callers that must stop on it wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(server.WaitForClient());
    }
    // The server refuses `nickname` once the window has offered it.
    void Refuse(const std::string& nickname) {
        // The 433 is sent only after this NICK arrives, so the refusal answers this offer and not
        // an earlier one.
        ASSERT_TRUE(WaitForWire(server, "NICK " + nickname)) << nickname;
        // The target is "*" because no nickname has been accepted yet.
        server.SendLine(":irc.test 433 * " + nickname + " :Nickname is already in use");
    }
    std::vector<std::string> NickLines() const {
        std::vector<std::string> nicks;
        for (const std::string& line : server.Received().Lines()) {
            // rfind from position 0 is a prefix test. Lines keep the order the server received
            // them.
            if (line.rfind("NICK ", 0) == 0)
                nicks.push_back(line);
        }
        return nicks;
    }
    FakeIrcServer server;
};

TEST_F(RegistrationTest, ATakenNicknameTriesTheAlternativeAndTheWelcomeNamesTheOneAccepted) {
    Connect("alicia");
    // Refusing "alice" makes the client offer the alternative "alicia" next.
    ASSERT_NO_FATAL_FAILURE(Refuse("alice"));
    ASSERT_TRUE(WaitForWire(server, "NICK alicia"));
    // Not registered yet: a message would be dropped by the server, so it is not sent.
    form->OpenConversationTab("bob");
    form->PrivateFrame1->InputArea->setText("too soon");
    form->PrivateFrame1->SendBtn->click();
    // The text stays in the input box because the send was refused.
    EXPECT_EQ(form->PrivateFrame1->InputArea->text(), "too soon");
    server.SendLine(":irc.test 001 alicia :Welcome to the test net alicia");
    server.SendLine(":irc.test 004 alicia irc.test v1 iosw biklmnopstv");
    // GoRoomsBtn becomes enabled only once 001 and 004 have arrived, so waiting on it waits for
    // registration.
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); }));
    ASSERT_TRUE(WaitForStatusLine("*** Welcome to the test net alicia"));

    EXPECT_EQ(form->Net().CurrentNickname, "alicia");
    EXPECT_FALSE(form->Net().WaitingForWelcome());
    const QStringList lines = StatusLines();
    // The three lines after "*** Connected." must be the refusal, the retry and the welcome, in
    // that order.
    EXPECT_EQ(lines.mid(lines.indexOf("*** Connected.") + 1, 3),
              (QStringList{"*** Nickname is already in use", "*** Trying Nickname: alicia",
                           "*** Welcome to the test net alicia"}));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());

    // Own lines are known by the nickname the server accepted.
    server.SendLine(":alicia!u@h JOIN :#a");
    ASSERT_TRUE(WaitForStatusLine("*** You have joined room #a"));
    // The same click now sends the kept text. The pane then holds the earlier "Not Connected" line
    // and the message under the accepted nickname.
    form->PrivateFrame1->SendBtn->click();
    ASSERT_TRUE(WaitForWire(server, "PRIVMSG bob :too soon"));
    EXPECT_EQ(Lines(*form->PrivateFrame1->OutputArea->document()),
              (QStringList{"*** You Are Not Connected", "<alicia> too soon"}));
}

// Without an alternative of the user's own, the nickname wanted is tried with "_" added.
TEST_F(RegistrationTest, AfterThreeTriesTheConnectionEndsWithTheError) {
    Connect(std::nullopt);
    // Four refusals: the first three each lead to a retry with one more underscore, and the fourth
    // ends the connection.
    for (const std::string nickname : {"alice", "alice_", "alice__", "alice___"}) {
        ASSERT_NO_FATAL_FAILURE(Refuse(nickname));
    }
    ASSERT_TRUE(WaitForWire(server, "QUIT :" + TMainForm::QuitReason().toStdString()));
    ASSERT_TRUE(WaitForStatusLine("*** ERROR 433 * alice___ :Nickname is already in use"));
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(NickLines(), (std::vector<std::string>{"NICK alice", "NICK alice_", "NICK alice__",
                                                     "NICK alice___"}));
    const QStringList lines = StatusLines();
    // Only three "in use" lines appear, because the fourth refusal is shown as the ERROR line
    // instead.
    EXPECT_EQ(lines.count("*** Nickname is already in use"), 3);
    for (const QString nickname : {"alice_", "alice__", "alice___"})
        EXPECT_TRUE(lines.contains("*** Trying Nickname: " + nickname)) << nickname.toStdString();
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
}

TEST_F(RegistrationTest, ARefusedChangeAfterTheWelcomeKeepsTheConnectionAndTheNickname) {
    Connect("alicia");
    // The welcome names "alice", so the alternative "alicia" is never used.
    server.SendLine(":irc.test 001 alice :Welcome");
    server.SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alice"; }));
    // In answer to a change, each nickname error is shown and nothing more.
    const char* refusals[] = {"433 alice bob :Nickname is already in use",
                              "432 alice b@d :Erroneous Nickname",
                              "437 alice carol :Nick/channel is temporarily unavailable"};
    for (const char* refusal : refusals) {
        server.SendLine(":irc.test " + std::string(refusal));
    }
    // These lines arrive in order, so once the last refusal shows, the two before it are already
    // in the status view.
    ASSERT_TRUE(WaitForStatusLine("*** Nick/channel is temporarily unavailable"));
    const QStringList lines = StatusLines();
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{"*** Nickname is already in use", "*** Erroneous Nickname",
                           "*** Nick/channel is temporarily unavailable"}));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(form->Net().CurrentNickname, "alice");
    // A refusal after the welcome starts no retry, so only the first NICK line was sent.
    EXPECT_EQ(NickLines(), std::vector<std::string>{"NICK alice"}); // no alternative tried
}

TEST_F(RegistrationTest, AServerThatNeverWelcomesUsIsLeftAfterTheTimeLimit) {
    // Both limits are 100 ms. The error log below reports 200 ms, the connect timeout plus the
    // grace period.
    form->Net().IdIRC1->SetConnectTimeout(100);
    form->Net().RegistrationGraceMs = 100;
    Connect("");
    ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    EXPECT_TRUE(form->Net().WaitingForWelcome());
    ASSERT_TRUE(WaitForStatusLine("*** The server did not welcome us in time. Disconnecting."));
    ASSERT_TRUE(WaitForWire(server, "QUIT :" + TMainForm::QuitReason().toStdString()));
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    // The button's label returns to Connect, with its padding spaces.
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(ErrorLogMessages().last(),
              "REGISTRATION TIMED OUT: Host: 127.0.0.1 Port: " + QString::number(server.Port()) +
                  " Details: No welcome within 200 ms");
    EXPECT_TRUE(sounds.played.contains("dialog-error"));
}

} // namespace
