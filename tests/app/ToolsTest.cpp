// The Tools menu against a fake server: what each command asks, writes and shows.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "LoginUnit.h"
#include "OptionsUnit.h"

#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

namespace {

using norvale::test::FakeIrcServer;

// Each test starts connected to its own fake server and registered as alice.
class ToolsTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ConnectAndRegister(server);
    }
    // Lines the server received after registration.
    std::vector<std::string> Sent() const {
        // Registration ends with the USER line, so everything up to and including the first one is
        // dropped. With no USER line, the erase runs from begin to end and the result is empty.
        auto lines = server.Received().Lines();
        const auto user = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("USER ", 0) == 0;
        });
        lines.erase(lines.begin(), user == lines.end() ? user : user + 1);
        return lines;
    }
    FakeIrcServer server;
};

TEST_F(ToolsTest, RawLinesAndNicknamesAreSentAsTypedAfterTheirChecks) {
    // Blanks around the typed line are cut off, so the wire gets "LIST".
    dialogs.AnswerInput("  LIST  ");
    form->SendRawServerMessage1->trigger();
    ASSERT_TRUE(WaitForWire(server, "LIST"));
    EXPECT_TRUE(StatusLines().contains("*** Sending Raw Server Message: LIST"));

    dialogs.AnswerInput("   "); // blanks only, as after a Cancel: nothing
    form->SendRawServerMessage1->trigger();
    // Under the server's name comparison "ALICE" is the current nickname, so nothing is sent and
    // no message is shown.
    dialogs.AnswerInput("ALICE"); // the same nickname in other letters: nothing
    form->ChangeUsernameNickname1->trigger();
    // A nickname with a space inside is refused with a message. Only the outer blanks of " bob "
    // below are cut.
    dialogs.AnswerInput("bad name");
    form->ChangeUsernameNickname1->trigger();
    dialogs.AnswerInput(" bob ");
    form->ChangeUsernameNickname1->trigger();
    ASSERT_TRUE(WaitForWire(server, "NICK bob"));
    // Only two lines reached the server, so the blank line, the same nickname and the refused one
    // sent nothing.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"LIST", "NICK bob"}));
    EXPECT_EQ(dialogs.Messages(), QStringList{"Usernames May Not Contain Spaces!"});
    EXPECT_TRUE(StatusLines().contains("*** Changing Username/Nickname To: bob"));
    // The NICK line is only a request; the current nickname changes when the server confirms it.
    EXPECT_EQ(form->Net().CurrentNickname, "alice"); // until the server says so
    const auto& calls = dialogs.Calls();
    // The last prompt was the one for " bob ", so its caption and text are those of the nickname
    // prompt.
    EXPECT_EQ(calls[calls.size() - 1].caption, "Change Username/Nickname");
    EXPECT_EQ(calls[calls.size() - 1].text, "Enter a new Username/Nickname");
}

TEST_F(ToolsTest, AwayAndBackFollowTheServersReplies) {
    form->OptionsForm()->Settings().SetText("AwayMessage", "Out to lunch");
    // A cancelled prompt returns its default text, which is the away message from the options.
    dialogs.AnswerInputCancelled(); // Cancel returns the default, which is then sent
    form->Away1->trigger();
    ASSERT_TRUE(WaitForWire(server, "AWAY :Out to lunch"));
    // Clicking moves no mark: only the server's reply does.
    EXPECT_TRUE(form->NotAway1->isChecked());
    EXPECT_FALSE(form->Away1->isChecked());

    // 306 is the server's confirmation of AWAY, and only this reply checks Away1 and adds [AWAY]
    // to the title.
    server.SendLine(":irc.test 306 alice :You have been marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->Away1->isChecked(); }));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1 [AWAY]");
    // Already away, Away1 shows a message and sends nothing. NotAway1 sends a bare AWAY, and Away1
    // stays checked until 305 comes.
    form->Away1->trigger();
    form->NotAway1->trigger();
    ASSERT_TRUE(WaitForWire(server, "AWAY"));
    EXPECT_TRUE(form->Away1->isChecked());
    server.SendLine(":irc.test 305 alice :You are no longer marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->NotAway1->isChecked(); }));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1");
    // NotAway1 while not away only shows the message, as Sent() confirms below.
    form->NotAway1->trigger();
    EXPECT_EQ(dialogs.Messages(),
              (QStringList{"You Are Already Set As AWAY.", "You Are Already Set As NOT AWAY."}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AWAY :Out to lunch", "AWAY"}));
}

TEST_F(ToolsTest, SettingsChangedOutsideTheOptionsAreWrittenAtOnceAndOfferedNextTime) {
    // config.ini is read as text and split on CRLF, since its lines end that way.
    const auto config = [&] { return QString::fromUtf8(folder.Read("config.ini")).split("\r\n"); };
    const QString port = QString::number(server.Port());
    // The options were never opened: the connection made in SetUp wrote the file.
    EXPECT_TRUE(config().contains("LastServerHost=127.0.0.1"));
    EXPECT_TRUE(config().contains("LastServerPort=" + port));
    EXPECT_TRUE(config().contains("LastNickname=alice"));

    // Toggling a menu item writes config.ini at once. The other alert switches keep their value 1.
    form->ShowRoomAlerts1->trigger();
    EXPECT_TRUE(config().contains("ShowRoomAlerts1=0"));
    EXPECT_TRUE(config().contains("ShowPrivateChatAlerts1=1"));

    // A window started later on the folder shows and offers what was kept.
    form->GoDisconnect();
    // A second window on the same folder with the same dialog fakes reads only what was written to
    // config.ini.
    TMainForm next(folder.Path(), dialogs, sounds, desktop);
    next.CreateDialogs();
    EXPECT_FALSE(next.ShowRoomAlerts1->isChecked());
    EXPECT_TRUE(next.ShowConnectionAlerts1->isChecked());
    QStringList offered;
    // The callback reads the login fields while the dialog is open, then rejects it so no
    // connection is made.
    dialogs.AnswerModal([&](QDialog&) {
        offered = {next.LoginForm->ServerHost->text(), next.LoginForm->ServerPort->text(),
                   next.LoginForm->Username->text()};
        return int(QDialog::Rejected);
    });
    next.GoConnectBtnClick();
    EXPECT_EQ(offered, (QStringList{"127.0.0.1", port, "alice"}));

    // A default nickname is offered before the last one used.
    next.OptionsForm()->Settings().SetText("DefaultNickname", "dora");
    dialogs.AnswerModal([&](QDialog&) {
        offered = {next.LoginForm->Username->text()};
        return int(QDialog::Rejected);
    });
    next.GoConnectBtnClick();
    EXPECT_EQ(offered, QStringList{"dora"});
}

// The away message of the options is the prompt's default and what "/away" alone sends; going
// away with another text leaves it as it is, in the options and in config.ini.
TEST_F(ToolsTest, GoingAwayKeepsTheAwayMessageOfTheOptions) {
    const auto config = [&] { return QString::fromUtf8(folder.Read("config.ini")).split("\r\n"); };
    const TSettings& settings = form->OptionsForm()->Settings();
    const QString initial = TSettings::InitialText("AwayMessage");
    // The typed text is trimmed before it is sent and is not stored as the options' away message.
    dialogs.AnswerInput(" gone fishing ");
    form->Away1->trigger();
    ASSERT_TRUE(WaitForWire(server, "AWAY :gone fishing"));
    EXPECT_EQ(dialogs.Calls().last().caption, "Set Away Message");
    server.SendLine(":irc.test 306 alice :You have been marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->Away1->isChecked(); }));
    form->NotAway1->trigger();
    server.SendLine(":irc.test 305 alice :You are no longer marked as being away");
    ASSERT_TRUE(WaitFor([&] { return form->NotAway1->isChecked(); }));

    EXPECT_EQ(settings.Text("AwayMessage"), initial);
    EXPECT_TRUE(config().contains("AwayMessage=" + initial));
    // "/away" with no text in a private chat pane sends the away message from the options, which
    // is still the initial one.
    form->OpenConversationTab("bob");
    form->PrivateFrame1->InputArea->setText("/away");
    form->PrivateFrame1->SendBtn->click();
    EXPECT_TRUE(WaitForWire(server, "AWAY :" + initial.toStdString()));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AWAY :gone fishing", "AWAY",
                                                "AWAY :" + initial.toStdString()}));
}

TEST_F(ToolsTest, ARawLineThatFailsIsRepeatedWithoutItsPassword) {
    // The engine repeats every outbound line to its raw event before writing it: a failure
    // there is a failed send.
    form->Net().IdIRC1->OnRaw = [](TIdContext*, bool in, const std::string&) {
        if (!in) {
            throw std::runtime_error("Broken pipe");
        }
    };
    dialogs.AnswerInput("PRIVMSG NickServ :IDENTIFY hunter2");
    form->SendRawServerMessage1->trigger();
    // The status echo masks what follows IDENTIFY with "****".
    EXPECT_TRUE(
        StatusLines().contains("*** Sending Raw Server Message: PRIVMSG NickServ :IDENTIFY ****"));
    EXPECT_TRUE(StatusLines().contains("*** CONNECTION ERROR - Broken pipe"));
    // (The QUIT that ends the connection fails the same way and is logged after it.)
    EXPECT_TRUE(ErrorLogMessages().contains(
        "CONNECTION ERROR (Send Raw Message [PRIVMSG NickServ :IDENTIFY ****]) Broken pipe"));
    // The password is in neither the error log nor the status view.
    EXPECT_FALSE(ErrorLogMessages().join('\n').contains("hunter2"));
    EXPECT_FALSE(StatusLines().join('\n').contains("hunter2"));
    // A failed send ends the connection.
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
}

TEST_F(ToolsTest, EveryCommandNeedsAConnection) {
    // GoDisconnect may finish after it returns, so the test waits until the engine reports it is
    // no longer connected.
    form->GoDisconnect();
    ASSERT_TRUE(WaitFor([&] { return !form->Net().IdIRC1->Connected(); }));
    for (QAction* item : {form->SendRawServerMessage1, form->ChangeUsernameNickname1,
                          form->NotAway1, form->Away1}) {
        item->trigger();
    }
    // Each of the four items shows the same message and sends nothing.
    EXPECT_EQ(dialogs.Messages(), QStringList(4, "You Are Not Connected To A Server!"));
}

} // namespace

namespace {

TEST_F(ToolsTest, PanesSendWhatIsTypedAsOneLineThenEchoIt) {
    server.SendLine(":alice!u@h JOIN :#a");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#a") != nullptr; }));
    form->FindConversationTab("#a")->click();

    QLineEdit* input = form->RoomFrame1->InputArea;
    // A line of blanks only is left in the box as it was, and nothing is sent.
    input->setText("   ");
    form->RoomFrame1->SendBtn->click(); // blanks only: nothing happens
    EXPECT_EQ(input->text(), "   ");
    input->setText(" hello ");
    form->RoomFrame1->SendBtn->click();
    // Index 1 of MsgType sends the text as a CTCP ACTION. After a send, the box is cleared and the
    // type goes back to 0.
    form->RoomFrame1->MsgType->setCurrentIndex(1);
    input->setText("waves");
    form->RoomFrame1->SendBtn->click();
    EXPECT_EQ(form->RoomFrame1->MsgType->currentIndex(), 0);
    EXPECT_TRUE(input->text().isEmpty());
    // CR, LF and NUL each become a space, so "pasted\r\nQUIT" goes as "pasted  QUIT" with two
    // spaces, inside the one PRIVMSG, and no QUIT line is sent on its own.
    input->setText(QString("pasted\r\nQUIT :gone") + QChar(0) + "x");
    form->RoomFrame1->SendBtn->click();

    // The "@" sign is dropped from the partner's name, so the chat and its messages are for "bob".
    form->OpenConversationTab("@bob");
    form->PrivateFrame1->InputArea->setText("psst");
    form->PrivateFrame1->SendBtn->click();
    form->PrivateFrame1->MsgType->setCurrentIndex(1);
    form->PrivateFrame1->InputArea->setText("nods");
    form->PrivateFrame1->SendBtn->click();

    // The last line is awaited before Sent() is compared, so all five lines have been checked for.
    ASSERT_TRUE(WaitForWire(server, "PRIVMSG bob :\x01"
                                    "ACTION nods\x01"));
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"PRIVMSG #a :hello",
                                        "PRIVMSG #a :\x01"
                                        "ACTION waves\x01",
                                        "PRIVMSG #a :pasted  QUIT :gone x", "PRIVMSG bob :psst",
                                        "PRIVMSG bob :\x01"
                                        "ACTION nods\x01"}));
    form->FindConversationTab("#a")->click();
    const QStringList room = Lines(*form->RoomFrame1->OutputArea->document());
    // Each line sent is echoed in the pane with alice's own nickname, and the action is shown as
    // "* alice".
    EXPECT_EQ(room.mid(room.size() - 3),
              (QStringList{"<alice> hello", "* alice waves", "<alice> pasted  QUIT :gone x"}));
    form->FindConversationTab("bob")->click();
    EXPECT_EQ(Lines(*form->PrivateFrame1->OutputArea->document()),
              (QStringList{"<alice> psst", "* alice nods"}));
}

TEST_F(ToolsTest, LeavingARoomPartsWithItsReason) {
    server.SendLine(":alice!u@h JOIN :#a");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#a") != nullptr; }));
    form->FindConversationTab("#a")->click();
    // Leaving asks first; a yes sends PART with the reason "Bye Bye.", and the room's tab is
    // closed.
    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveBtn->click();
    ASSERT_TRUE(WaitForWire(server, "PART #a :Bye Bye."));
    EXPECT_EQ(form->FindConversationTab("#a"), nullptr);
}

} // namespace
