// The send queue seen from the window: pasted lines, their echoes as they go, the count of those
// waiting, long messages, and the lines a disconnect leaves unsent. The pace is set short.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using norvale::test::FakeIrcServer;

class SendQueueFormTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        Settings().SetNumber("SendIntervalMs", 40);
    }
    TSettings& Settings() { return form->OptionsForm()->Settings(); }
    // Registers as alice, welcomed with her full prefix, and shows the room #a.
    void ConnectAndShowRoom() {
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient(++clients));
        server.SendLine(":irc.test 001 alice :Welcome to the Test Network alice!alice@127.0.0.1");
        server.SendLine(":alice!alice@127.0.0.1 JOIN :#a");
        server.SendLine(":irc.test 353 alice = #a :alice");
        server.SendLine(":irc.test 366 alice #a :End of NAMES list");
        // The status view starts empty with each connection; the tab may stay from an earlier one.
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #a"));
        form->StatusToolBtn->click();
        form->FindConversationTab("#a")->click();
        ASSERT_TRUE(
            WaitFor([&] { return form->RoomFrame1->UserList->Entries() == QStringList{"alice"}; }));
        sentBefore = server.Received().Lines().size();
    }
    void Paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QLineEdit* input = form->RoomFrame1->InputArea;
        input->setFocus();
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    }
    std::vector<std::string> Sent() const {
        auto lines = server.Received().Lines();
        lines.erase(lines.begin(), lines.begin() + std::min(sentBefore, lines.size()));
        return lines;
    }
    QStringList RoomPane() const { return Lines(*form->RoomFrame1->OutputArea->document()); }
    QStringList OwnLines() const { return RoomPane().filter(QRegularExpression("^<alice> ")); }
    bool AskedYesNo(const QString& text) const {
        for (const auto& call : dialogs.Calls()) {
            if (call.kind == "AskYesNo" && call.text == text)
                return true;
        }
        return false;
    }

    FakeIrcServer server;
    std::size_t clients = 0;
    std::size_t sentBefore = 0;
};

TEST_F(SendQueueFormTest, ALongPasteAsksThenGoesWholeInOrderEchoedAsEachLineIsSent) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
    QStringList lines;
    std::vector<std::string> wire;
    QStringList echoes;
    for (int i = 1; i <= 30; ++i) {
        lines << QString("line %1").arg(i);
        wire.push_back("PRIVMSG #a :line " + std::to_string(i));
        echoes << QString("<alice> line %1").arg(i);
    }
    form->RoomFrame1->InputArea->setText("line ");
    form->RoomFrame1->InputArea->setCursorPosition(5);
    lines[0] = "1"; // the box held "line " before the cursor: the paste goes on from there
    dialogs.AnswerYesNo(true);
    // Blank lines in between are skipped; a CR LF ends a line as an LF does.
    Paste(lines.mid(0, 10).join("\n") + "\n\n  \r\n" + lines.mid(10).join("\r\n") + "\n");

    ASSERT_TRUE(WaitFor([&] { return AskedYesNo("Send 30 lines to #a?"); }));
    EXPECT_EQ(dialogs.Calls().last().caption, "Confirm Paste");
    // While lines wait, their number shows, and only the lines sent are echoed.
    QLabel* waiting = form->SendQueueLabel;
    ASSERT_TRUE(WaitFor([&] { return waiting->isVisible(); }));
    const QRegularExpressionMatch count =
        QRegularExpression("^(\\d+) lines? waiting to be sent$").match(waiting->text());
    ASSERT_TRUE(count.hasMatch()) << waiting->text().toStdString();
    EXPECT_EQ(OwnLines().size() + count.captured(1).toInt(), 30);
    EXPECT_LT(OwnLines().size(), 30);
    EXPECT_TRUE(form->RoomFrame1->InputArea->text().isEmpty());

    ASSERT_TRUE(WaitFor([&] { return Sent().size() == 30; }, 10000));
    EXPECT_EQ(Sent(), wire);
    ASSERT_TRUE(WaitFor([&] { return OwnLines() == echoes; }));
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_EQ(form->Net().LinesWaitingToSend(), 0u);
}

TEST_F(SendQueueFormTest, AShortPasteGoesAtOnceAndADeclinedOneLeavesTheBoxAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
    // An action chosen applies to every pasted line; a NUL inside a line becomes a blank.
    form->RoomFrame1->MsgType->setCurrentIndex(1);
    Paste(QString("waves\nsmiles") + QChar(0) + "broadly\n/topic pasted");
    const std::vector<std::string> wanted = {"PRIVMSG #a :\x01"
                                             "ACTION waves\x01",
                                             "PRIVMSG #a :\x01"
                                             "ACTION smiles broadly\x01",
                                             "TOPIC #a :pasted"};
    ASSERT_TRUE(WaitFor([&] { return Sent().size() == 3; }));
    EXPECT_EQ(Sent(), wanted);
    EXPECT_EQ(form->RoomFrame1->MsgType->currentIndex(), 0);
    EXPECT_TRUE(form->RoomFrame1->InputArea->text().isEmpty());
    EXPECT_TRUE(RoomPane().contains("* alice smiles broadly"));
    EXPECT_FALSE(AskedYesNo("Send 3 lines to #a?"));

    form->RoomFrame1->InputArea->setText("draft");
    form->RoomFrame1->InputArea->end(false);
    dialogs.AnswerYesNo(false);
    Paste("1\n2\n3\n4\n5\n6");
    ASSERT_TRUE(WaitFor([&] { return AskedYesNo("Send 6 lines to #a?"); }));
    EXPECT_TRUE(WaitFor([&] { return form->RoomFrame1->InputArea->text() == "draft"; }));
    // Nothing was queued, so nothing can follow: a line sent is echoed, a line held is counted.
    EXPECT_EQ(form->Net().LinesWaitingToSend(), 0u);
    EXPECT_TRUE(OwnLines().isEmpty());
    EXPECT_EQ(Sent().size(), 3u);
}

TEST_F(SendQueueFormTest, ALongMessageGoesAsSeveralThatEachFitTheRelayedLine) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QString::fromUtf8("w\xC3\xB6rd%1 ").arg(i, 3, 10, QLatin1Char('0'));
    text = text.trimmed(); // 150 words of 8 bytes and their blanks: 1349 bytes
    for (int type : {0, 1}) {
        const std::size_t before = Sent().size();
        form->RoomFrame1->MsgType->setCurrentIndex(type);
        form->RoomFrame1->InputArea->setText(text);
        form->RoomFrame1->SendBtn->click();
        ASSERT_TRUE(WaitFor([&] { return Sent().size() == before + 3; }, 5000));
        QString joined;
        for (std::size_t i = before; i < before + 3; ++i) {
            std::string line = Sent()[i];
            // As others receive it, with the prefix the welcome named.
            EXPECT_LE((":alice!alice@127.0.0.1 " + line + "\r\n").size(), 512u);
            const std::string frame = type == 1 ? "PRIVMSG #a :\x01"
                                                  "ACTION "
                                                : "PRIVMSG #a :";
            ASSERT_EQ(line.rfind(frame, 0), 0u) << line;
            line.erase(0, frame.size());
            if (type == 1) {
                ASSERT_EQ(line.back(), '\x01');
                line.pop_back();
            }
            joined += (joined.isEmpty() ? "" : " ") + QString::fromStdString(line);
        }
        EXPECT_EQ(joined, text);
    }
    EXPECT_EQ(OwnLines().size(), 3);
    EXPECT_EQ(RoomPane().filter(QRegularExpression("^\\* alice ")).size(), 3);
}

TEST_F(SendQueueFormTest, LinesStillWaitingWhenTheConnectionEndsAreListedAsNotSent) {
    Settings().SetNumber("SendIntervalMs", 60000);
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser ? "the user disconnects" : "the server closes");
        ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
        dialogs.AnswerYesNo(true);
        // Five lines go with the burst.
        Paste("one\ntwo\nthree\nfour\nfive\nsix\nseven\n/msg NickServ IDENTIFY hunter2");
        ASSERT_TRUE(WaitFor([&] { return Sent().size() == 5; }));
        ASSERT_EQ(form->SendQueueLabel->text(), "3 lines waiting to be sent");
        if (byUser) {
            form->GoDisconnect();
        } else {
            server.CloseClient();
        }
        for (const char* line : {"*** Not sent: PRIVMSG #a :six", "*** Not sent: PRIVMSG #a :seven",
                                 "*** Not sent: PRIVMSG NickServ :IDENTIFY ****"}) {
            EXPECT_TRUE(WaitForStatusLine(line)) << line;
        }
        EXPECT_FALSE(form->SendQueueLabel->isVisible());
        EXPECT_FALSE(RoomPane().contains("<alice> six"));
        EXPECT_TRUE(server.WaitForClientGone());
        EXPECT_FALSE(StatusLines().join('\n').contains("hunter2"));
    }
}

// A joined room's names come with the join and follow what happens in the room while it is not
// shown: cycling through the rooms asks the server for nothing, and the user's line goes at once.
// A room whose names are not known is asked for them once, however often it is shown.
TEST_F(SendQueueFormTest, SwitchingRoomsAsksOnlyForNamesNotKnownAndOnlyOnce) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
    for (int i = 1; i <= 9; ++i) {
        const std::string room = "#r" + std::to_string(i);
        server.SendLine(":alice!alice@127.0.0.1 JOIN :" + room);
        server.SendLine(":irc.test 353 alice = " + room + " :alice @bob carol erin");
        server.SendLine(":irc.test 366 alice " + room + " :End of NAMES list");
    }
    server.SendLine(":dave!d@h JOIN :#r5");
    server.SendLine(":bob!b@h MODE #r5 -o+v bob carol");
    server.SendLine(":bob!b@h PART #r5");
    server.SendLine(":erin!e@h QUIT :bye");
    server.SendLine(":carol!c@h NICK :caroline");
    ASSERT_TRUE(WaitForStatusLine("*** carol is now known as caroline"));

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int step = 0; step < 2 * 11; ++step) // twice round ten rooms and the status tab
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(form->RoomFrame1->Username->text(), "#a");
    form->FindConversationTab("#r5")->click();
    EXPECT_EQ(form->RoomFrame1->UserList->Entries(), (QStringList{"+caroline", "alice", "dave"}));
    form->FindConversationTab("#r6")->click();
    EXPECT_EQ(form->RoomFrame1->UserList->Entries(), (QStringList{"@bob", "alice", "caroline"}));
    form->RoomFrame1->InputArea->setText("hello");
    form->RoomFrame1->SendBtn->click();
    ASSERT_TRUE(WaitForWire(server, "PRIVMSG #r6 :hello"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"PRIVMSG #r6 :hello"});

    server.SendLine(":bob!b@h KICK #r7 alice :out");
    ASSERT_TRUE(WaitForStatusLine("*** alice was Kicked from room #r7 by bob (out)"));
    for (int i = 0; i < 3; ++i) {
        form->FindConversationTab("#r7")->click();
        form->StatusToolBtn->click();
    }
    form->FindConversationTab("#r6")->click();
    form->RoomFrame1->InputArea->setText("/whois bob");
    form->RoomFrame1->SendBtn->click();
    ASSERT_TRUE(WaitForWire(server, "WHOIS bob"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PRIVMSG #r6 :hello", "NAMES #r7", "WHOIS bob"}));
}

// Answers to others' requests take their turn in the queue, ahead of the user's waiting lines:
// once the user has used the burst, ten requests at once add no line to it.
TEST_F(SendQueueFormTest, AnswersToRequestsWaitForTheAllowanceAheadOfTheUsersLines) {
    Settings().SetNumber("SendIntervalMs", 60000);
    ASSERT_NO_FATAL_FAILURE(ConnectAndShowRoom());
    dialogs.AnswerYesNo(true);
    Paste("one\ntwo\nthree\nfour\nfive\nsix\nseven");
    ASSERT_TRUE(WaitFor([&] { return Sent().size() == 5; }));
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        server.SendLine(":user" + n + "!u@h PRIVMSG alice :\x01PING " + n + "\x01");
    }
    server.SendLine(":irc.test NOTICE AUTH :settled");
    ASSERT_TRUE(WaitForStatusLine("settled"));
    EXPECT_EQ(Sent().size(), 5u);
    EXPECT_EQ(form->SendQueueLabel->text(), "12 lines waiting to be sent");

    form->GoDisconnect();
    const QStringList unsent = StatusLines().filter("*** Not sent: ");
    ASSERT_EQ(unsent.size(), 12);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(unsent[i].startsWith(QString("*** Not sent: NOTICE user%1 :").arg(i)))
            << unsent[i].toStdString();
    }
    EXPECT_EQ(unsent.mid(10),
              (QStringList{"*** Not sent: PRIVMSG #a :six", "*** Not sent: PRIVMSG #a :seven"}));
}

} // namespace
