/*
 * These tests drive the main window through whole connections against a local fake IRC server,
 * with the connect dialog, message boxes and questions answered by the fixture's script. They
 * check what the user sees: status lines, button and menu texts, the title, sounds, and panes;
 * they also check exactly which lines reach the server. The server's sends (welcome, JOINs, PING,
 * closing) are each followed by a wait that runs the window's events until the effect shows; PING
 * and PONG serve as barriers before the full received list is compared. Other tests cover paths
 * with no usable server: a cancelled dialog, bad ports, a stalled listener, a refused certificate,
 * and links handed over from a second start of the program.
 */
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "Loopback.h"
#include "NewServerUnit.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "ProgramInstance.h"
#include "RoomFrameUnit.h"
#include "ServersUnit.h"
#include "TestCertificates.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>

namespace {

using norvale::test::FakeIrcServer;

// This is the QUIT line the user's disconnect must send. It is built from the window's own quit
// reason, so the test follows any change to it.
const QString kQuit = QStringLiteral("QUIT :") + TMainForm::QuitReason();

TEST_F(ConnectionTest, ConnectRegistersJoinsAndDisconnectsWithTheQuitReason) {
    FakeIrcServer server;
    const QString port = QString::number(server.Port());
    AnswerConnectDialog("127.0.0.1", port, "#room");
    form->GoConnectBtnClick();

    // CAP LS, NICK and USER arrive in that order, so waiting for USER means all three are in.
    ASSERT_TRUE(server.Received().WaitForLine("USER alice 0 * :user@norvale-software.example"));
    EXPECT_EQ(server.Received().Lines(),
              (std::vector<std::string>{"CAP LS 302", "NICK alice",
                                        "USER alice 0 * :user@norvale-software.example"}));
    ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    EXPECT_EQ(StatusLines(), QStringList({"*** Connecting to 127.0.0.1.", "*** Connected."}));
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - 127.0.0.1");
    EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");
    // The connect button's image index is 1 while connected and 0 when not.
    EXPECT_EQ(ConnectImage(), 1);
    EXPECT_EQ(form->Connect1->text(), "&Disconnect"); // the menu says what it will do
    EXPECT_FALSE(form->Connect1->isCheckable());
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    EXPECT_EQ(form->StatusPanels[1]->text(), "Connected.");
    EXPECT_EQ(sounds.played, QStringList{"dialog-warning"});

    ASSERT_TRUE(server.WaitForClient());
    // The 004 line alone stands for the welcome here, and it triggers the auto-join of the
    // dialog's channel.
    server.SendLine(":irc.test.local 004 alice irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForWire(server, "JOIN #room"));
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); }));
    EXPECT_EQ(form->Net().CurrentNickname, "alice");
    // The auto-join line is drawn in the remote status colour from the settings.
    EXPECT_EQ(StatusLineColour("*** Auto Joining Room/Channel: #room"),
              form->OptionsForm()->Settings().Colour("ColRemoteStatus"));
    // The room joined at the welcome is shown, spelt as the server spells it; a room the server
    // puts us in afterwards is not.
    server.SendLine(":alice!u@h JOIN #Room");
    ASSERT_TRUE(WaitFor([&] { return form->RoomFrame1->isVisible(); }));
    // The frame shows the server's spelling "#Room", not the "#room" typed in the dialog.
    EXPECT_EQ(form->RoomFrame1->Username->text(), "#Room");
    EXPECT_TRUE(form->FindConversationTab("#Room")->isChecked());
    server.SendLine(":alice!u@h JOIN #forced");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#forced") != nullptr; }));
    EXPECT_EQ(form->RoomFrame1->Username->text(), "#Room");
    // The forced room gets a tab, but the shown room and the checked tab stay on #Room.
    EXPECT_FALSE(form->FindConversationTab("#forced")->isChecked());

    sounds.played.clear();
    form->Connect1->trigger();
    ASSERT_TRUE(server.Received().WaitForLine(kQuit.toStdString()));
    EXPECT_EQ(StatusLines().mid(StatusLines().indexOf("*** Disconnecting.")),
              QStringList({"*** Disconnecting.", "*** Disconnected."}));
    EXPECT_EQ(sounds.played, QStringList({"dialog-information", "dialog-information"}));
    EXPECT_EQ(form->GoConnectBtn->text(), "Connect");
    EXPECT_EQ(ConnectImage(), 0);
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
    EXPECT_EQ(form->Connect1->text(), "&Connect");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
}

// The nickname setting is trimmed of its spaces before it fills the dialog.
TEST_F(ConnectionTest, CancelledDialogChangesNothingButTheNickname) {
    form->OptionsForm()->Settings().SetText("DefaultNickname", "  bob ");
    const QStringList before = StatusLines();
    dialogs.AnswerModal([](QDialog&) { return int(QDialog::Rejected); });
    form->GoConnectBtnClick();
    EXPECT_EQ(form->LoginForm->Username->text(), "bob");
    EXPECT_EQ(StatusLines(), before);
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC");
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    EXPECT_TRUE(sounds.played.isEmpty());
}

TEST_F(ConnectionTest, WelcomeWithoutChannelOrWithABadOnePointsToRooms) {
    FakeIrcServer server;
    // The dialog lets no channel without "#" through; one that gets there is announced, not sent.
    AcceptConnectDialogAsIs("127.0.0.1", QString::number(server.Port()), "room");
    form->GoConnectBtnClick();
    ASSERT_TRUE(server.WaitForClient());
    server.SendLine(":irc.test.local 004 alice irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForStatusLine("*** Auto Joining Room/Channel: room"));
    // This PING is a barrier: after "PONG sync" every earlier line is in Received. rfind(..., 0)
    // == 0 means the line starts with "JOIN", and no line may.
    server.SendLine("PING :sync");
    ASSERT_TRUE(WaitForWire(server, "PONG sync"));
    for (const std::string& line : server.Received().Lines())
        EXPECT_NE(line.rfind("JOIN", 0), 0u) << line;

    // Without a channel the next connection's welcome points to the Rooms button.
    form->GoDisconnect();
    AcceptConnectDialogAsIs("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    // The argument 2 waits for the second client connection, the one the reconnect opens.
    ASSERT_TRUE(server.WaitForClient(2));
    server.SendLine(":irc.test.local 004 alice irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(
        WaitForStatusLine("*** Click the 'Rooms' button for a list of available Rooms/Channels. "));
}

TEST_F(ConnectionTest, ServerClosingIsToldOnceAndResetsTheControls) {
    FakeIrcServer server;
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    sounds.played.clear();
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    // The short wait gives a late second disconnect event time to show before the count.
    QTest::qWait(50);
    EXPECT_EQ(StatusLines().count("*** Disconnected."), 1);
    EXPECT_EQ(sounds.played, QStringList{"dialog-information"});
    EXPECT_EQ(form->Connect1->text(), "&Connect");
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");

    // Disconnecting again writes nothing and only resets the controls.
    form->GoDisconnect();
    form->GoDisconnect();
    // Three lines in all means no QUIT was sent after the server had closed, nor by either extra
    // disconnect.
    EXPECT_EQ(server.Received().Lines().size(), 3u); // CAP LS, NICK and USER
}

// What a pane shows, after a click on its tab.
QStringList PaneOf(TMainForm& form, const QString& name) {
    form.FindConversationTab(name)->click();
    const QTextEdit* output =
        name.startsWith('#') ? form.RoomFrame1->OutputArea : form.PrivateFrame1->OutputArea;
    QStringList lines;
    for (QTextBlock block = output->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

TEST_F(ConnectionTest, RoomsAndPrivateChatsKnowWhenTheirLinesCanNoLongerBeSent) {
    const QString ended = "*** Disconnected from the server.";
    const QString notInRoom = "*** You are not in this room. Join it again from Rooms.";
    form->OptionsForm()->Settings().SetSwitch("ReconnectChk", false); // the user connects again
    FakeIrcServer server;
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(server.WaitForClient());
    // Order matters here. #a ends kicked, and #b is left and joined again, so #b is the only room
    // the user is still in.
    for (const char* line :
         {":irc.test 001 alice :Welcome", ":alice!u@h JOIN :#a", ":alice!u@h JOIN :#b",
          ":bob!u@h PRIVMSG alice :hi",
          // kicked from #a; out of #b and back in
          ":op!u@h KICK #a alice :bye", ":alice!u@h PART #b", ":alice!u@h JOIN :#b"}) {
        server.SendLine(line);
    }
    // The second "joined #b" line comes from the last line sent, so once it shows, the KICK and
    // PART before it have been handled.
    ASSERT_TRUE(WaitFor([&] { return StatusLines().count("*** You have joined room #b") == 2; }));
    const auto send = [this](const QString& name, const QString& text) {
        form->FindConversationTab(name)->click();
        QLineEdit* input =
            name.startsWith('#') ? form->RoomFrame1->InputArea : form->PrivateFrame1->InputArea;
        input->setText(text);
        QTest::keyClick(input, Qt::Key_Return);
    };
    send("#a", "anyone?");
    // The text typed in a room the user is not in stays in the input instead of being lost.
    EXPECT_EQ(PaneOf(*form, "#a").last(), notInRoom);
    EXPECT_EQ(form->RoomFrame1->InputArea->text(), "anyone?");
    send("#b", "hello");
    ASSERT_TRUE(WaitForWire(server, "PRIVMSG #b :hello"));
    EXPECT_EQ(PaneOf(*form, "#b").last(), "<alice> hello");

    // The server goes: every pane is told once, without the panes' sounds.
    sounds.played.clear();
    server.CloseClient();
    ASSERT_TRUE(WaitForStatusLine("*** Disconnected."));
    // After the server has gone, this disconnect must not add a second "ended" line to any pane.
    form->GoDisconnect();
    for (const QString name : {"#a", "#b", "bob"})
        EXPECT_EQ(PaneOf(*form, name).count(ended), 1) << name.toStdString();
    EXPECT_EQ(sounds.played, QStringList{"dialog-information"});
    send("#b", "still there?");
    send("bob", "hello?");
    // Once not connected, both rooms and private chats refuse to send.
    EXPECT_EQ(PaneOf(*form, "#b").last(), "*** You Are Not Connected");
    EXPECT_EQ(PaneOf(*form, "bob").last(), "*** You Are Not Connected");

    // Connected again, the rooms are joined no more until the server says so; the user's own
    // disconnect is told once too.
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(server.WaitForClient(2));
    server.SendLine(":irc.test 001 alice :Welcome");
    // The welcome has been handled, yet #b is not joined again until the server sends a JOIN.
    ASSERT_TRUE(WaitFor([&] { return !form->Net().WaitingForWelcome(); }));
    send("#b", "back");
    EXPECT_EQ(PaneOf(*form, "#b").last(), notInRoom);
    form->Connect1->trigger();
    ASSERT_TRUE(WaitFor([&] { return !form->Net().IdIRC1->Connected(); }));
    // The user's own disconnect adds one more "ended" line to each pane, two in all.
    EXPECT_EQ(PaneOf(*form, "#b").count(ended), 2);
    EXPECT_EQ(PaneOf(*form, "bob").count(ended), 2);
    std::vector<std::string> sent;
    for (const std::string& line : server.Received().Lines()) {
        if (line.rfind("PRIVMSG", 0) == 0)
            sent.push_back(line);
    }
    // Only the first hello reached the server. Every refused send stayed local.
    EXPECT_EQ(sent, std::vector<std::string>{"PRIVMSG #b :hello"});
}

TEST_F(ConnectionTest, PortAbove65535NeverReachesTheEngine) {
    const std::uint16_t portBefore = form->Net().IdIRC1->Port();
    dialogs.AnswerModal([this](QDialog&) {
        FillLogin("127.0.0.1", "70000", "", "alice");
        form->LoginForm->GoBtnClick();
        // With the check refusing, result() is not Accepted, so the window takes the dialog as
        // closed without a connect.
        return form->LoginForm->result(); // the check refused: the dialog would stay open
    });
    form->GoConnectBtnClick();
    EXPECT_EQ(dialogs.Messages(),
              QStringList{"You must enter a valid Server TCP/IP Port Number (1024-65536)\nE.g. "
                          "6667 (Default)"});
    EXPECT_EQ(form->Net().IdIRC1->Port(), portBefore);
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    // The status view is either empty or does not begin with a connect attempt.
    EXPECT_TRUE(StatusLines().isEmpty() || !StatusLines().first().startsWith("*** Connecting"));
}

TEST_F(ConnectionTest, PortThatIsNoNumberConnectsToTheDefaultPort) {
    // The dialog's checks are bypassed. The short timeout only keeps the failed connect attempt to
    // the default port brief.
    AcceptConnectDialogAsIs("127.0.0.1", "abc", "");
    form->Net().IdIRC1->SetConnectTimeout(500);
    form->GoConnectBtnClick();
    EXPECT_EQ(form->Net().IdIRC1->Port(), 6667);
}

TEST_F(ConnectionTest, WindowStaysResponsiveWhileAConnectWaits) {
    const norvale::test::StalledListener listener;
    // The connect click returns only when the 1500 ms timeout ends. A timer ticking every 50 ms
    // during that wait shows whether events ran meanwhile.
    form->Net().IdIRC1->SetConnectTimeout(1500);
    AnswerConnectDialog("127.0.0.1", QString::number(listener.Port()), "");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    form->GoConnectBtnClick();
    timer.stop();

    EXPECT_GE(ticks, 10); // the window's events ran all through the wait
    const QStringList lines = StatusLines();
    // The three lines are the connect line, the failure, and the timeout detail.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "*** CONNECT FAILED: Connection to 127.0.0.1 Failed...");
    EXPECT_EQ(lines[2],
              "Connect to 127.0.0.1 port " + QString::number(listener.Port()) + " timed out.");
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
    EXPECT_EQ(sounds.played, QStringList{"dialog-error"});
}

// A refused certificate reads as plain words in the status view; the log names the certificate.
TEST_F(ConnectionTest, ARefusedCertificateIsToldPlainlyAndLoggedInFull) {
    const auto& certificates = norvale::test::TestCertificates::Get();
    // SSL_CERT_FILE is set to the test certificates' CA file before the server starts, so the
    // client checks the server against that file and not the machine's own CAs.
    ASSERT_EQ(::setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1), 0);
    FakeIrcServer server({certificates.selfSigned.certificate, certificates.selfSigned.key});
    dialogs.AnswerModal([&](QDialog&) {
        FillLogin("127.0.0.1", QString::number(server.Port()), "", "alice");
        form->LoginForm->TlsChk->setChecked(true);
        form->LoginForm->GoBtnClick();
        return form->LoginForm->result();
    });
    dialogs.AnswerYesNoWarning(false); // not trusted on the user's word either
    form->GoConnectBtnClick();

    const QString reason = "The server's certificate is not trusted: self-signed certificate";
    EXPECT_EQ(StatusLines().mid(1), QStringList({"*** CONNECT FAILED: Connection to 127.0.0.1 "
                                                 "Failed...",
                                                 reason}));
    const QStringList log = ErrorLogMessages().filter("CONNECT FAILED");
    ASSERT_EQ(log.size(), 1);
    // The log line carries host, port and the same plain reason, followed by details in
    // parentheses that include the certificate's fingerprint.
    EXPECT_TRUE(log[0].startsWith("CONNECT FAILED: Host: 127.0.0.1 Port: " +
                                  QString::number(server.Port()) + " Details: " + reason + " ("))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QString::fromStdString(certificates.selfSigned.fingerprint)));
    // The handshake failed, so no IRC line reached the server.
    EXPECT_TRUE(server.Received().Lines().empty());
}

TEST_F(ConnectionTest, FavouritesChosenFromTheWindowFillTheDialogAndKeepTheConnection) {
    FakeIrcServer server;
    // A favourites line holds host, port, room and name, separated by spaces and ending in CRLF.
    folder.Write("faves.ini", "irc.fav.net 7000 #fav Favourite\r\n");
    form->OptionsForm()->Settings().SetText("DefaultNickname", "carol");
    // The servers dialog is scripted to pick the first row and press Go. Its answer is queued
    // before the connect dialog's, since ToolButton2Click shows them in that order.
    const auto chooseFirstRow = [this] {
        dialogs.AnswerModal([this](QDialog&) {
            form->ServersForm->ServerListView->topLevelItem(0)->setSelected(true);
            form->ServersForm->GoBtnClick();
            return form->ServersForm->result();
        });
    };
    chooseFirstRow();
    QString hostShown;
    QString nicknameShown;
    dialogs.AnswerModal([&](QDialog&) {
        hostShown = form->LoginForm->ServerHost->text();
        nicknameShown = form->LoginForm->Username->text();
        return int(QDialog::Rejected);
    });
    // The favourite's host fills the dialog, and the nickname comes from the default setting.
    form->ToolButton2Click();
    EXPECT_EQ(hostShown, "irc.fav.net");
    EXPECT_EQ(nicknameShown, "carol");

    // While connected, a favourite is offered in the connect dialog as a network of its own:
    // the connection stays, whatever the answer.
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    chooseFirstRow();
    dialogs.AnswerModal([&](QDialog&) {
        hostShown = form->LoginForm->ServerHost->text();
        return int(QDialog::Rejected);
    });
    form->ToolButton2Click();
    EXPECT_EQ(hostShown, "irc.fav.net");
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    // The rejected dialog adds no network beside the connected one.
    EXPECT_EQ(form->Networks().size(), 1u);
    // The favourite's port stays in the dialog after it is rejected.
    EXPECT_EQ(form->LoginForm->ServerPort->text(), "7000");
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(ConnectionTest, AddToFavoritesProposesTheConnectionAndItsRoom) {
    FakeIrcServer server;
    AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    // A room name starting with '#' is proposed as the channel. "Status" is proposed as an empty
    // channel.
    for (const QString& shownRoom : {QString("#fish"), QString("Status")}) {
        form->RoomFrame1->Username->setText(shownRoom);
        QString proposedChannel;
        dialogs.AnswerModal([&](QDialog&) {
            EXPECT_EQ(form->NewServerForm->windowTitle(), "Add New Favorites");
            EXPECT_EQ(form->NewServerForm->Host->text(), "127.0.0.1");
            EXPECT_EQ(form->NewServerForm->Port->text(), QString::number(server.Port()));
            proposedChannel = form->NewServerForm->Channel->text();
            form->NewServerForm->OkBtnClick();
            return form->NewServerForm->result();
        });
        form->AddtoFavorites1Click();
        EXPECT_EQ(proposedChannel, shownRoom.startsWith('#') ? shownRoom : QString());
    }
    const QString port = QString::number(server.Port());
    // Empty fields are written as "--", so each line keeps its four fields.
    EXPECT_EQ(folder.Read("faves.ini"),
              ("127.0.0.1 " + port + " #fish --\r\n127.0.0.1 " + port + " -- --\r\n").toUtf8());
    EXPECT_EQ(dialogs.Messages(),
              QStringList({"New Favorites has been Added", "New Favorites has been Added"}));

    form->GoDisconnect();
    dialogs.AnswerModal([&](QDialog&) {
        EXPECT_EQ(form->NewServerForm->Host->text(), "");
        // Without a connection the new-server dialog starts empty, with port 6667.
        EXPECT_EQ(form->NewServerForm->Port->text(), "6667");
        EXPECT_EQ(form->NewServerForm->windowTitle(), "Add New Server");
        return int(QDialog::Rejected);
    });
    form->AddNewIRCServer1Click();
    EXPECT_FALSE(folder.Exists("servers.ini"));
}

} // namespace

namespace {

TEST_F(ConnectionTest, AnIrcLinkConnectsWithTheDefaultNicknameOrOpensTheDialogFilledIn) {
    FakeIrcServer server;
    form->OptionsForm()->Settings().SetText("DefaultNickname", "linker");
    // With a default nickname set, the link connects directly and no dialog is shown.
    form->ConnectToLink("127.0.0.1", server.Port(), "#linked");
    ASSERT_TRUE(server.Received().WaitForLine("NICK linker"));
    ASSERT_TRUE(server.WaitForClient());
    server.SendLine(":irc.test.local 004 linker irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForWire(server, "JOIN #linked"));
    EXPECT_TRUE(dialogs.Calls().isEmpty());
    form->GoDisconnect();

    // Without a default nickname the dialog asks for one, with the link's server filled in and the
    // nickname used last offered.
    form->OptionsForm()->Settings().SetText("DefaultNickname", "");
    QStringList shown;
    dialogs.AnswerModal([&](QDialog&) {
        shown = {form->LoginForm->ServerHost->text(), form->LoginForm->ServerPort->text(),
                 form->LoginForm->Channel->text(), form->LoginForm->Username->text()};
        return int(QDialog::Rejected);
    });
    form->ConnectToLink("irc.example.org", 6697, "#x");
    // The nickname offered is the one last used, "linker", even though the default is now empty.
    EXPECT_EQ(shown, (QStringList{"irc.example.org", "6697", "#x", "linker"})); // the last one
}

} // namespace

namespace {

TEST_F(ConnectionTest, ALaterStartOnTheFolderHandsItsLinkToTheWindowWhichAsksBeforeConnecting) {
    FakeIrcServer server;
    form->OptionsForm()->Settings().SetText("DefaultNickname", "linker");
    // The window's instance claims the folder. A later instance on the same folder fails to claim
    // it, hands its arguments over, and TextReceived passes the text to OfferLink.
    platform::ProgramInstance running(folder.Path());
    ASSERT_TRUE(running.Claim());
    QObject::connect(&running, &platform::ProgramInstance::TextReceived, form.get(),
                     &TMainForm::OfferLink);
    const QString link = QString("irc://127.0.0.1:%1/#linked").arg(server.Port());
    const auto startAgain = [&](const QStringList& arguments) {
        testsupport::ScriptedDialogs itsDialogs;
        platform::ProgramInstance later(folder.Path());
        EXPECT_FALSE(later.Claim());
        platform::HandOverToRunningCopy(later, folder.Path(), arguments, itsDialogs);
        // value(0) gives an empty string when the later start showed no message.
        return itsDialogs.Messages().value(0);
    };

    dialogs.AnswerYesNo(false);
    EXPECT_TRUE(startAgain({link}).endsWith("was handed to the running copy."));
    // The handed-over text arrives through the event loop, so the test waits until the queued
    // answer has been used.
    ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }));
    EXPECT_EQ(dialogs.Calls().back().caption, "Open IRC Link");
    EXPECT_EQ(dialogs.Calls().back().text,
              QString("Connect to 127.0.0.1:%1 and join #linked?").arg(server.Port()));
    EXPECT_FALSE(form->Net().IdIRC1->Connected()); // declined

    dialogs.AnswerYesNo(true);
    startAgain({link});
    ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }));
    ASSERT_TRUE(server.Received().WaitForLine("NICK linker"));
    ASSERT_TRUE(server.WaitForClient());
    server.SendLine(":irc.test.local 004 linker irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForWire(server, "JOIN #linked"));

    // While connected the question says the link adds a network beside it; the connection
    // stays. A text that is no link is refused.
    dialogs.AnswerYesNo(false);
    // A link without a port is offered on 6667, and the question names the network already
    // connected.
    startAgain({"irc://irc.example.net"});
    ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }));
    EXPECT_EQ(dialogs.Calls().back().text,
              "Connect to irc.example.net:6667 as a network of its own, beside 127.0.0.1?");
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(form->Networks().size(), 1u);
    // Yes connects the other server as a second network and joins its room there.
    FakeIrcServer other;
    dialogs.AnswerYesNo(true);
    startAgain({QString("irc://127.0.0.1:%1/#other").arg(other.Port())});
    ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }));
    ASSERT_TRUE(other.WaitForClient());
    other.SendLine(":irc.test.local 004 linker irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForWire(other, "JOIN #other"));
    EXPECT_EQ(form->Networks().size(), 2u);
    // The first network is still connected and has received lines. None of them names #other, so
    // the room was joined only on the second network.
    EXPECT_TRUE(server.Received().Count() > 0 && form->Networks().front()->IdIRC1->Connected());
    for (const std::string& line : server.Received().Lines())
        EXPECT_EQ(line.find("#other"), std::string::npos) << line;
    // A space in the host makes the text no link, and it is refused with a message instead of a
    // question.
    form->OfferLink("irc://bad host");
    EXPECT_EQ(dialogs.Messages().value(0),
              "\"irc://bad host\" is not an IRC link. A link reads irc://host, "
              "irc://host:port or irc://host:port/#room, or the same with ircs:// for a secure "
              "connection.");
}

} // namespace
