// The send queue seen from the window: pasted lines, their echoes as they go, the count of those
// waiting, long messages, and the lines a disconnect leaves unsent. The pace is set short.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"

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
        // The status view starts empty with each connection; the tab may stay from an earlier one.
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #a"));
        form->StatusToolBtn->click();
        form->FindConversationTab("#a")->click();
        ASSERT_TRUE(WaitFor([&] {
            const auto lines = server.Received().Lines();
            return std::size_t(std::count(lines.begin(), lines.end(), "NAMES #a")) == clients;
        }));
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
        // Four lines go with what is left of the burst after NAMES.
        Paste("one\ntwo\nthree\nfour\nfive\nsix\n/msg NickServ IDENTIFY hunter2");
        ASSERT_TRUE(WaitFor([&] { return Sent().size() == 4; }));
        ASSERT_EQ(form->SendQueueLabel->text(), "3 lines waiting to be sent");
        if (byUser) {
            form->GoDisconnect();
        } else {
            server.CloseClient();
        }
        for (const char* line : {"*** Not sent: PRIVMSG #a :five", "*** Not sent: PRIVMSG #a :six",
                                 "*** Not sent: PRIVMSG NickServ :IDENTIFY ****"}) {
            EXPECT_TRUE(WaitForStatusLine(line)) << line;
        }
        EXPECT_FALSE(form->SendQueueLabel->isVisible());
        EXPECT_FALSE(RoomPane().contains("<alice> five"));
        EXPECT_TRUE(server.WaitForClientGone());
        EXPECT_FALSE(StatusLines().join('\n').contains("hunter2"));
    }
}

} // namespace
