// Several networks in one window: each keeps its own tabs, lines, logs and state; the status view
// of each takes commands for it; a network can be closed, and favourites connect at start.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "OptionsUnit.h"
#include "RoomFrameUnit.h"
#include "ServersUnit.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

using norvale::test::FakeIrcServer;

class NetworksTest : public ConnectionTest {
protected:
    // Connects as alice to `server` on a network of its own (the first goes on the network the
    // window starts with), welcomed and in `room`.
    TNetwork& Join(FakeIrcServer& server, const QString& room) {
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->ConnectAnother1Click();
        EXPECT_TRUE(server.WaitForClient());
        server.SendLine(":irc.test 001 alice :Welcome alice!u@h");
        server.SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
        server.SendLine(":alice!u@h JOIN " + room.toStdString());
        TNetwork& network = form->Net();
        EXPECT_TRUE(
            WaitFor([&] { return network.Conversations().FindConversationTab(room) != nullptr; }));
        return network;
    }
    QStringList LogLines(TNetwork& network, const QString& name) {
        QTextDocument doc;
        network.Conversations().Logs().Show(name, doc);
        return Lines(doc);
    }
    QStringList RowCaptions() const {
        QStringList captions;
        for (QToolButton* tab : form->TabsInRowOrder()) {
            captions << tab->text().remove(QRegularExpression(" \\(\\d+\\)$")); // no unread count
        }
        return captions;
    }
};

TEST_F(NetworksTest, TwoNetworksKeepTheirOwnTabsLinesLogsAndState) {
    form->OptionsForm()->Settings().SetSwitch("ReconnectChk", false);
    FakeIrcServer one;
    FakeIrcServer two;
    TNetwork& first = Join(one, "#same");
    one.SendLine(":irc.test 005 alice NETWORK=Alpha :are supported by this server");
    TNetwork& second = Join(two, "#same");
    ASSERT_NE(&first, &second);
    ASSERT_EQ(form->Networks().size(), 2u);
    one.SendLine(":bob!u@h PRIVMSG #same :from one");
    two.SendLine(":carol!u@h PRIVMSG #same :from two");
    ASSERT_TRUE(WaitFor([&] {
        return LogLines(first, "#same").contains("<bob> from one") &&
               LogLines(second, "#same").contains("<carol> from two");
    }));
    EXPECT_FALSE(LogLines(first, "#same").contains("<carol> from two"));
    EXPECT_FALSE(LogLines(second, "#same").contains("<bob> from one"));

    // One file each: the first network's in the program folder, the second's in its own.
    first.FlushLogs();
    second.FlushLogs();
    const QString secondFolder = "127.0.0.1_" + QString::number(two.Port());
    EXPECT_TRUE(folder.Read("#same.txt").contains("from one"));
    EXPECT_FALSE(folder.Read("#same.txt").contains("from two"));
    EXPECT_TRUE(folder.Read(secondFolder + "/#same.txt").contains("from two"));

    // A group per network in the row, each status tab named after its network.
    EXPECT_EQ(RowCaptions(), (QStringList{"#same", "Alpha", "#same", "127.0.0.1"}));

    // The window shows the state of the shown network: the second's room, then the first's.
    EXPECT_EQ(form->StatusTab(first)->text(), "Alpha");
    one.CloseClient();
    ASSERT_TRUE(WaitFor([&] {
        return form->TabButton(first, *first.Conversations().FindConversationTab("#same"))
            ->property("disconnected")
            .toBool();
    }));
    form->StatusTab(second)->click();
    EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");
    EXPECT_TRUE(second.IdIRC1->Connected());
    form->StatusTab(first)->click();
    EXPECT_NE(form->GoConnectBtn->text(), "Disconnect");
    EXPECT_EQ(form->StatusTab(first)->text(), "Alpha"); // its name outlives the connection
    // The ended network's tabs read grey; the other's do not.
    for (TNetwork* network : {&first, &second}) {
        const TConversationTab* room = network->Conversations().FindConversationTab("#same");
        EXPECT_EQ(form->TabButton(*network, *room)->property("disconnected").toBool(),
                  network == &first);
    }
    for (const std::string& line : two.Received().Lines())
        EXPECT_EQ(line.find("QUIT"), std::string::npos) << line;
}

TEST_F(NetworksTest, ARoomOfOneNetworkIsNeverJoinedOnAnother) {
    form->OptionsForm()->Settings().SetSwitch("ReconnectChk", true);
    FakeIrcServer one;
    FakeIrcServer two;
    TNetwork& first = Join(one, "#only-one");
    first.SpeedUpConnectionTimers(100);
    Join(two, "#only-two");
    one.CloseClient();
    // The first network comes back to its own server and its own room.
    ASSERT_TRUE(WaitFor([&] { return one.ClientCount() == 2; }));
    one.SendLine(":irc.test 001 alice :Welcome alice!u@h");
    one.SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitForWire(one, "JOIN #only-one"));
    two.SendLine("PING :sync");
    ASSERT_TRUE(WaitForWire(two, "PONG sync"));
    for (const std::string& line : two.Received().Lines())
        EXPECT_EQ(line.find("#only-one"), std::string::npos) << line;
    for (const std::string& line : one.Received().Lines())
        EXPECT_EQ(line.find("#only-two"), std::string::npos) << line;
}

TEST_F(NetworksTest, TheStatusViewTakesCommandsForItsNetworkOnly) {
    FakeIrcServer one;
    FakeIrcServer two;
    Join(one, "#a");
    TNetwork& second = Join(two, "#b");
    form->StatusTab(second)->click();
    form->StatusFrame1->InputArea->setFocus();
    QTest::keyClicks(form->StatusFrame1->InputArea, "/join #typed");
    QTest::keyClick(form->StatusFrame1->InputArea, Qt::Key_Return);
    ASSERT_TRUE(WaitForWire(two, "JOIN #typed"));
    QTest::keyClicks(form->StatusFrame1->InputArea, "hello");
    QTest::keyClick(form->StatusFrame1->InputArea, Qt::Key_Return);
    EXPECT_TRUE(WaitForStatusLine(TMainForm::kCommandsOnlyLine));
    // History: Up brings the command back.
    form->StatusFrame1->InputArea->clear();
    QTest::keyClick(form->StatusFrame1->InputArea, Qt::Key_Up);
    EXPECT_EQ(form->StatusFrame1->InputArea->text(), "/join #typed");
    for (const std::string& line : one.Received().Lines())
        EXPECT_EQ(line.find("#typed"), std::string::npos) << line;
}

TEST_F(NetworksTest, ClosingANetworkEndsItsConnectionClosesItsTabsAndRemovesItsFolder) {
    FakeIrcServer one;
    FakeIrcServer two;
    Join(one, "#a");
    TNetwork& second = Join(two, "#b");
    second.AddRoomMessage("#b", "carol", "kept in its folder");
    second.FlushLogs();
    const QString secondFolder = folder.FilePath("127.0.0.1_" + QString::number(two.Port()));
    ASSERT_TRUE(QDir(secondFolder).exists());
    EXPECT_TRUE(form->StatusFrame1->CloseNetworkBtn->isVisibleTo(form.get()));

    dialogs.AnswerYesNo(false);
    form->CloseNetworkClick();
    EXPECT_EQ(form->Networks().size(), 2u);
    dialogs.AnswerYesNo(true);
    form->CloseNetworkClick();
    EXPECT_EQ(dialogs.Calls().last().caption, "Close Network");
    ASSERT_EQ(form->Networks().size(), 1u);
    ASSERT_TRUE(WaitFor([&] {
        const auto lines = two.Received().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("QUIT", 0) == 0; });
    }));
    EXPECT_FALSE(QDir(secondFolder).exists());
    EXPECT_EQ(RowCaptions(), (QStringList{"#a", "Status"})); // one network: as it always was
    EXPECT_FALSE(form->StatusFrame1->CloseNetworkBtn->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
}

TEST_F(NetworksTest, FavouritesMarkedInTheBrowserConnectAtStartEachOnItsNetwork) {
    FakeIrcServer one;
    FakeIrcServer two;
    const auto line = [](const FakeIrcServer& server, const char* room) {
        return "127.0.0.1 " + QByteArray::number(server.Port()) + " " + room + " Net\r\n";
    };
    folder.Write("faves.ini", line(one, "#one") + line(two, "#two"));
    form->OptionsForm()->Settings().SetText("DefaultNickname", "alice");
    // The browser's "At Start" marks the chosen favourite.
    for (int row : {0, 1}) {
        dialogs.AnswerModal([this, row](QDialog&) {
            form->ServersForm->ServerListView->topLevelItem(row)->setSelected(true);
            form->ServersForm->AtStartBtn->click();
            return int(QDialog::Rejected);
        });
        form->ToolButton2Click();
    }
    // The browser sorts its rows, so either may have been marked first.
    const QByteArray marked = folder.Read("startup.ini");
    EXPECT_TRUE(marked == line(one, "#one") + line(two, "#two") ||
                marked == line(two, "#two") + line(one, "#one"))
        << marked.toStdString();

    // The next start connects both, each on a network of its own, and joins its room.
    form.reset();
    form = std::make_unique<TMainForm>(folder.Path(), dialogs, sounds, desktop);
    StartUp();
    form->ConnectAtStart();
    ASSERT_TRUE(one.WaitForClient() && two.WaitForClient());
    for (FakeIrcServer* server : {&one, &two}) {
        server->SendLine(":irc.test 001 alice :Welcome alice!u@h");
        server->SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
    }
    EXPECT_TRUE(WaitForWire(one, "JOIN #one"));
    EXPECT_TRUE(WaitForWire(two, "JOIN #two"));
    EXPECT_EQ(form->Networks().size(), 2u);
}

} // namespace
