// The Tools menu against a fake server: what each command asks, writes and shows.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "OptionsUnit.h"

#include <QAction>

namespace {

using norvale::test::FakeIrcServer;

class ToolsTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient());
        server.SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
        ASSERT_TRUE(WaitFor([&] { return form->CurrentNickname == "alice"; }));
    }
    // Lines the server received after registration.
    std::vector<std::string> Sent() const {
        auto lines = server.Received().Lines();
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
        return lines;
    }
    FakeIrcServer server;
};

TEST_F(ToolsTest, RawLinesAndNicknamesAreSentAsTypedAfterTheirChecks) {
    dialogs.AnswerInput("  LIST  ");
    form->SendRawServerMessage1->trigger();
    ASSERT_TRUE(WaitForWire(server, "LIST"));
    EXPECT_TRUE(StatusLines().contains("*** Sending Raw Server Message: LIST"));

    dialogs.AnswerInput("   "); // blanks only, as after a Cancel: nothing
    form->SendRawServerMessage1->trigger();
    dialogs.AnswerInput("ALICE"); // the same nickname in other letters: nothing
    form->ChangeUsernameNickname1->trigger();
    dialogs.AnswerInput("bad name");
    form->ChangeUsernameNickname1->trigger();
    dialogs.AnswerInput(" bob ");
    form->ChangeUsernameNickname1->trigger();
    ASSERT_TRUE(WaitForWire(server, "NICK bob"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LIST", "NICK bob"}));
    EXPECT_EQ(dialogs.Messages(), QStringList{"Usernames May Not Contain Spaces!"});
    EXPECT_TRUE(StatusLines().contains("*** Changing Username/Nickname To: bob"));
    EXPECT_EQ(form->CurrentNickname, "alice"); // until the server says so
    const auto& calls = dialogs.Calls();
    EXPECT_EQ(calls[calls.size() - 1].caption, "Change Username/Nickname");
    EXPECT_EQ(calls[calls.size() - 1].text, "Enter a new Username/Nickname");
}

TEST_F(ToolsTest, AwayAndBackFollowTheServersReplies) {
    form->OptionsForm()->Settings().SetText("AwayMessage", "Out to lunch");
    dialogs.AnswerInput("Out to lunch"); // Cancel returns the default, which is then sent
    form->Away1->trigger();
    ASSERT_TRUE(WaitForWire(server, "AWAY Out to lunch"));
    // Clicking moves no mark: only the server's reply does.
    EXPECT_TRUE(form->NotAway1->isChecked());
    EXPECT_FALSE(form->Away1->isChecked());

    server.SendLine(":irc.test 306 alice :You have been marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->Away1->isChecked(); }));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1 [AWAY]");
    form->Away1->trigger();
    form->NotAway1->trigger();
    ASSERT_TRUE(WaitForWire(server, "AWAY"));
    EXPECT_TRUE(form->Away1->isChecked());
    server.SendLine(":irc.test 305 alice :You are no longer marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->NotAway1->isChecked(); }));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1");
    form->NotAway1->trigger();
    EXPECT_EQ(dialogs.Messages(),
              (QStringList{"You Are Already Set As AWAY.", "You Are Already Set As NOT AWAY."}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AWAY Out to lunch", "AWAY"}));
}

TEST_F(ToolsTest, EveryCommandNeedsAConnection) {
    form->GoDisconnect();
    ASSERT_TRUE(WaitFor([&] { return !form->IdIRC1->Connected(); }));
    for (QAction* item : {form->SendRawServerMessage1, form->ChangeUsernameNickname1,
                          form->NotAway1, form->Away1}) {
        item->trigger();
    }
    EXPECT_EQ(dialogs.Messages(), QStringList(4, "You Are Not Connected To A Server!"));
}

} // namespace
