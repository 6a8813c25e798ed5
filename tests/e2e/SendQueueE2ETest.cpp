// A long paste through the main window on real servers that guard against floods with their
// usual settings: ngircd with its command penalties and InspIRCd with its connect class's limits
// (which, without a pace, cut a client off once its unread lines pass the class's receive queue).
// Every line reaches the other client in order, and the window stays connected.
#include "ConnectionFixture.h"

#include "IdIRC.h"
#include "InspircdServer.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

using norvale::test::InspircdServer;
using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

class SendQueueE2E : public ConnectionTest {
protected:
    void TearDown() override {
        form->GoDisconnect();
        bob.reset();
        ngircd.reset();
        inspircd.reset();
        ConnectionTest::TearDown();
    }
    std::string ServerLog() const {
        return ngircd ? ngircd->Log() : inspircd ? inspircd->Log() : std::string();
    }

    // bob waits in #paste; the window joins it as alice and pastes 30 lines of 300 bytes or so.
    void PasteThirtyLines(std::uint16_t port) {
        bob = std::make_unique<RawIrcClient>("127.0.0.1", port);
        ASSERT_TRUE(bob->Register("bob")) << ServerLog();
        bob->SendLine("JOIN #paste");
        ASSERT_TRUE(bob->Received().WaitFor([](const std::string& line) {
            return line.find(" 366 bob #paste ") != std::string::npos;
        }));

        AnswerConnectDialog("127.0.0.1", QString::number(port), "#paste");
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#paste") != nullptr; }, 10000))
            << ServerLog();
        form->FindConversationTab("#paste")->click();

        QStringList lines;
        for (int i = 1; i <= 30; ++i) {
            QString line = QString("Line %1 of the paste:").arg(i, 2, 10, QLatin1Char('0'));
            while (line.size() < 300)
                line += " lorem ipsum dolor";
            lines << line;
        }
        dialogs.AnswerYesNo(true);
        QGuiApplication::clipboard()->setText(lines.join("\n"));
        QLineEdit* input = form->RoomFrame1->InputArea;
        input->setFocus();
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);

        // 5 at once, then one every 2 s: a minute at most.
        const auto received = [&] {
            std::vector<std::string> texts;
            for (const std::string& line : bob->Received().Lines()) {
                const std::size_t at = line.find(" PRIVMSG #paste :");
                if (line.rfind(":alice!", 0) == 0 && at != std::string::npos)
                    texts.push_back(line.substr(at + 17));
            }
            return texts;
        };
        ASSERT_TRUE(WaitFor([&] { return received().size() >= 30; }, 90000))
            << received().size() << " lines arrived\n"
            << ServerLog();
        std::vector<std::string> texts;
        for (const QString& line : lines)
            texts.push_back(line.toStdString());
        EXPECT_EQ(received(), texts);
        EXPECT_TRUE(form->Net().IdIRC1->Connected());
        EXPECT_EQ(form->Net().CurrentNickname, "alice");
        EXPECT_EQ(form->Net().LinesWaitingToSend(), 0u);
        for (const QString& line : StatusLines()) {
            EXPECT_FALSE(line.contains("Flood") || line.contains("RecvQ") ||
                         line.contains("Not sent"))
                << line.toStdString();
        }
    }

    std::unique_ptr<NgircdServer> ngircd;
    std::unique_ptr<InspircdServer> inspircd;
    std::unique_ptr<RawIrcClient> bob;
};

TEST_F(SendQueueE2E, ALongPasteArrivesWholeOnNgircdWithItsFloodPenalties) {
    if (!NgircdServer::Available())
        GTEST_SKIP() << "ngircd is not installed";
    NgircdServer::Options options;
    options.floodPenalties = true;
    ngircd = std::make_unique<NgircdServer>(options);
    ASSERT_TRUE(ngircd->Start()) << ngircd->Log();
    PasteThirtyLines(ngircd->Port());
}

TEST_F(SendQueueE2E, ALongPasteArrivesWholeOnInspircdWithItsFloodLimits) {
    if (!InspircdServer::Available())
        GTEST_SKIP() << "inspircd is not installed";
    InspircdServer::Options options;
    options.floodLimits = true;
    inspircd = std::make_unique<InspircdServer>(options);
    ASSERT_TRUE(inspircd->Start()) << inspircd->Log();
    PasteThirtyLines(inspircd->Port());
}

} // namespace
