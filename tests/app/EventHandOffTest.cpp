// The engine's events on their way to the window: an ended connection's events never act, the
// connect button acts on what it shows, a connect can be cancelled, and a flood is held back in
// the network instead of in memory.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "Loopback.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <thread>

namespace {

using norvale::test::FakeIrcServer;

// Waits without running the window's events, so that what the engine hands over stays queued.
bool WaitQueued(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class EventHandOffTest : public ConnectionTest {
protected:
    void ConnectTo(FakeIrcServer& server, const QString& channel) {
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), channel);
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient());
        ASSERT_TRUE(WaitForStatusLine("*** Connected."));
    }
};

TEST_F(EventHandOffTest, AWelcomeStillQueuedWhenTheUserDisconnectsNeverActs) {
    FakeIrcServer server;
    ConnectTo(server, "#room");
    server.SendLine(":irc.test.local 004 alice irc.test.local v1 iosw biklmnopstv");
    ASSERT_TRUE(WaitQueued([&] { return form->Net().QueuedEventCount() >= 2; })); // raw line, welcome

    form->GoConnectBtnClick();
    QTest::qWait(100);
    EXPECT_EQ(form->GoConnectBtn->text(), "Connect");
    const QStringList lines = StatusLines();
    EXPECT_FALSE(lines.contains("*** Auto Joining Room/Channel: #room"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "*** Disconnected.");
    EXPECT_FALSE(form->GoRoomsBtn->isEnabled());
    const auto wire = server.Received().Lines();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "JOIN #room"), 0);
}

TEST_F(EventHandOffTest, TheButtonDisconnectsWhileTheServersCloseIsStillQueued) {
    FakeIrcServer server;
    ConnectTo(server, "");
    server.CloseClient();
    ASSERT_TRUE(
        WaitQueued([&] { return !form->Net().IdIRC1->Connected() && form->Net().QueuedEventCount() > 0; }));
    EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");

    const auto dialogsBefore = dialogs.Calls().size();
    form->GoConnectBtnClick(); // reads "Disconnect": it must not open the connect dialog
    QTest::qWait(100);
    EXPECT_EQ(dialogs.Calls().size(), dialogsBefore);
    EXPECT_EQ(form->GoConnectBtn->text(), "Connect");
    EXPECT_EQ(form->windowTitle(), "Norvale IRC - Not Connected");
    EXPECT_EQ(form->Net().QueuedEventCount(), 0u);
    // The close the reader saw is told once, though the rest of the queue went.
    EXPECT_EQ(StatusLines().count("*** Disconnected."), 1)
        << StatusLines().join('\n').toStdString();

    // The next click connects again.
    FakeIrcServer next;
    ConnectTo(next, "");
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
}

TEST_F(EventHandOffTest, TheButtonCancelsAConnectUnderWay) {
    const norvale::test::StalledListener listener;
    form->Net().IdIRC1->SetConnectTimeout(60000);
    AnswerConnectDialog("127.0.0.1", QString::number(listener.Port()), "");
    QTimer::singleShot(200, form.get(), [this] {
        EXPECT_EQ(form->GoConnectBtn->text(), "Disconnect");
        form->GoConnectBtnClick();
    });
    QElapsedTimer clock;
    clock.start();
    form->GoConnectBtnClick();
    EXPECT_LT(clock.elapsed(), 10000); // far short of the 60 s time-out

    EXPECT_EQ(StatusLines().last(), "*** Disconnected.");
    EXPECT_EQ(form->StatusPanels[1]->text(), "Disconnected");
    EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
    EXPECT_TRUE(sounds.played.isEmpty()) << sounds.played.join(',').toStdString();
    EXPECT_FALSE(folder.Read("ERRORLOG.TXT").contains("CONNECT FAILED"));

    // The button works again at once.
    FakeIrcServer server;
    ConnectTo(server, "");
}

TEST_F(EventHandOffTest, AFloodIsHeldInTheNetworkAndAPingBehindItIsAnswered) {
    FakeIrcServer server;
    ConnectTo(server, "");
    // Two events each (the raw line and the notice): twice the limit.
    constexpr int kLines = static_cast<int>(TNetwork::kQueuedEventsLimit);
    std::string flood;
    for (int i = 0; i < kLines; ++i) {
        flood += ":irc.test.local NOTICE AUTH :line " + std::to_string(i) + "\r\n";
    }
    flood += "PING :after-the-flood\r\n";
    server.SendRaw(flood);

    // With the window not taking events, the reader stops at the limit.
    ASSERT_TRUE(
        WaitQueued([&] { return form->Net().QueuedEventCount() >= TNetwork::kQueuedEventsLimit; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(form->Net().QueuedEventCount(), TNetwork::kQueuedEventsLimit + 1);

    // Once the window runs, every line arrives in order and the PING is answered.
    ASSERT_TRUE(WaitForWire(server, "PONG after-the-flood", 30000));
    ASSERT_TRUE(WaitFor([&] { return form->Net().QueuedEventCount() == 0; }, 30000));
    // The status view may have cut its oldest lines; what it holds runs on without a gap.
    QList<int> numbers;
    const QRegularExpression numbered("line (\\d+)$");
    for (const QString& line : StatusLines()) {
        if (const auto match = numbered.match(line); match.hasMatch()) {
            numbers << match.captured(1).toInt();
        }
    }
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(numbers.last(), kLines - 1);
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << i;
    }
}

// Kept last: quitting the application ends every event loop until the next one starts.
TEST_F(EventHandOffTest, QuittingDuringAConnectEndsItAtOnceWithoutASound) {
    const norvale::test::StalledListener listener;
    form->Net().IdIRC1->SetConnectTimeout(60000);
    AnswerConnectDialog("127.0.0.1", QString::number(listener.Port()), "");
    QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(0); });
    QElapsedTimer clock;
    clock.start();
    form->GoConnectBtnClick();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    EXPECT_TRUE(sounds.played.isEmpty()) << sounds.played.join(',').toStdString();
    // Ends the quit: a loop started and ended normally clears it for the tests after this one.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
