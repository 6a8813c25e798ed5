// Requests other clients frame in 0x01 marks: the answers on the wire, their limit, the requests
// that are only shown, and the quit message of the settings.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "OptionsUnit.h"

#include <QRegularExpression>

namespace {

using norvale::test::FakeIrcServer;

class CtcpTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // Answers take their turn in the send queue; its pace is set short.
        form->OptionsForm()->Settings().SetNumber("SendIntervalMs", 40);
        ConnectAndRegister(server);
    }
    // What the server received after registration: the NOTICE lines.
    std::vector<std::string> Notices() const {
        std::vector<std::string> notices;
        for (const std::string& line : server.Received().Lines()) {
            if (line.rfind("NOTICE ", 0) == 0) {
                notices.push_back(line);
            }
        }
        return notices;
    }
    // Every line the server sent before now has been handled, and what the handlers wrote has
    // reached the server.
    bool Settle(const std::string& marker) {
        server.SendLine(":irc.test NOTICE AUTH :" + marker);
        if (!WaitForStatusLine(QString::fromStdString(marker))) {
            return false;
        }
        form->Net().IdIRC1->SendLine("MARK " + marker);
        return WaitForWire(server, "MARK " + marker);
    }
    QStringList ConversationTabs() const {
        QStringList captions;
        for (const TConversationTab& tab : form->Net().Conversations().Tabs()) {
            captions << tab.caption;
        }
        return captions;
    }

    FakeIrcServer server;
};

TEST_F(CtcpTest, FourRequestsAreAnsweredAndOthersAreOnlyShown) {
    server.SendLine(":bob!u@h PRIVMSG alice :\x01VERSION\x01");
    ASSERT_TRUE(WaitForWire(server, "NOTICE bob :\x01VERSION Norvale IRC " NORVALE_VERSION "\x01"));
    server.SendLine(":carol!u@h PRIVMSG alice :\x01PING 1718 42\x01");
    ASSERT_TRUE(WaitForWire(server, "NOTICE carol :\x01PING 1718 42\x01"));
    server.SendLine(":dave!u@h PRIVMSG #room :\x01"
                    "CLIENTINFO\x01"); // asked in a room: answered to the sender
    ASSERT_TRUE(WaitForWire(server, "NOTICE dave :\x01"
                                    "CLIENTINFO ACTION CLIENTINFO PING TIME VERSION\x01"));
    server.SendLine(":erin!u@h PRIVMSG alice :\x01TIME\x01");
    ASSERT_TRUE(WaitFor([&] { return Notices().size() == 4; }));
    EXPECT_TRUE(QString::fromStdString(Notices().back())
                    .contains(QRegularExpression("^NOTICE erin :\x01TIME \\w{3} \\w{3} \\d+ "
                                                 "\\d\\d:\\d\\d:\\d\\d \\d{4}\x01$")))
        << Notices().back();

    server.SendLine(":frank!u@h PRIVMSG alice :\x01"
                    "FINGER\x01");
    server.SendLine(":frank!u@h PRIVMSG alice :\x01"
                    "DCC SEND file 1 2 3\x01");
    // A reply to a request of ours is shown without its marks.
    server.SendLine(":gina!u@h NOTICE alice :\x01VERSION Other 2.0\x01");
    ASSERT_TRUE(Settle("settled"));
    EXPECT_EQ(Notices().size(), 4u);
    const QStringList status = StatusLines();
    EXPECT_TRUE(status.contains("frank asked for FINGER"));
    EXPECT_TRUE(status.contains("frank asked for DCC"));
    EXPECT_TRUE(status.contains("gina answered VERSION: Other 2.0"));
    for (const QString& line : status) {
        EXPECT_FALSE(line.contains(QChar(0x01))) << line.toStdString();
    }
    // Nobody got a tab or a log for a request; an action still reaches its chat.
    EXPECT_EQ(ConversationTabs(), QStringList{"Status"});
    server.SendLine(":bob!u@h PRIVMSG alice :\x01"
                    "ACTION waves\x01");
    ASSERT_TRUE(WaitFor([&] { return ConversationTabs().contains("bob"); }));
}

TEST_F(CtcpTest, AnswersAreFewWhateverTheSenders) {
    // One person asking again at once, then a dozen people: ten answers in the minute in all.
    server.SendLine(":bob!u@h PRIVMSG alice :\x01VERSION\x01");
    server.SendLine(":bob!u@h PRIVMSG alice :\x01PING 1\x01");
    for (int i = 0; i < 12; ++i) {
        server.SendLine(":user" + std::to_string(i) + "!u@h PRIVMSG alice :\x01PING " +
                        std::to_string(i) + "\x01");
    }
    ASSERT_TRUE(WaitFor([&] { return Notices().size() == TCtcpLimiter::kMostAnswers; }));
    ASSERT_TRUE(Settle("settled"));
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), TCtcpLimiter::kMostAnswers);
    EXPECT_EQ(notices.front(), "NOTICE bob :\x01VERSION Norvale IRC " NORVALE_VERSION "\x01");
    EXPECT_EQ(notices.back(), "NOTICE user8 :\x01PING 8\x01");
}

TEST_F(CtcpTest, TheQuitMessageComesFromTheSettings) {
    TSettings& settings = form->OptionsForm()->Settings();
    EXPECT_EQ(settings.Text("QuitMessage"), TMainForm::QuitReason());
    settings.SetText("QuitMessage", " Gone fishing ");
    form->GoDisconnect();
    ASSERT_TRUE(WaitForWire(server, "QUIT :Gone fishing"));

    // Left empty, the message the settings start with is sent.
    settings.SetText("QuitMessage", "");
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(server.WaitForClient(2));
    form->GoDisconnect();
    ASSERT_TRUE(WaitForWire(server, "QUIT :" + TMainForm::QuitReason().toStdString()));
}

} // namespace
