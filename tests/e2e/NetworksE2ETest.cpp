// The main window on two real servers at once, ngircd and InspIRCd on loopback, each with a
// second client: the same room name on both keeps two conversations and two logs; a server that
// goes away takes only its own network down, which reconnects into its own rooms only.
#include "ConnectionFixture.h"

#include "InspircdServer.h"
#include "NgircdServer.h"
#include "OptionsUnit.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"

namespace {

using norvale::test::InspircdServer;
using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;

class NetworksE2E : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (!NgircdServer::Available() || !InspircdServer::Available())
            GTEST_SKIP() << "ngircd or inspircd is not installed";
        ngircd = std::make_unique<NgircdServer>();
        inspircd = std::make_unique<InspircdServer>();
        ASSERT_TRUE(ngircd->Start()) << ngircd->Log();
        ASSERT_TRUE(inspircd->Start()) << inspircd->Log();
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        bob.reset();
        carol.reset();
        inspircd.reset();
        ngircd.reset();
    }
    // alice on a network of the server's own, in `room`.
    TNetwork& Connect(std::uint16_t port, const QString& room) {
        AnswerConnectDialog("127.0.0.1", QString::number(port), room);
        form->ConnectAnother1Click();
        TNetwork& network = form->Net();
        EXPECT_TRUE(
            WaitFor([&] { return network.Conversations().FindConversationTab(room); }, 15000));
        return network;
    }
    QStringList LogLines(TNetwork& network, const QString& room) {
        QTextDocument doc;
        network.Conversations().Logs().Show(room, doc);
        return Lines(doc);
    }
    // Whether the client gets a line that holds every one of `texts`, within `ms`.
    static bool Sees(const RawIrcClient& client, const QStringList& texts, int ms = 10000) {
        return QTest::qWaitFor(
            [&] {
                for (const std::string& line : client.Received().Lines()) {
                    const QString text = QString::fromStdString(line);
                    if (std::all_of(texts.begin(), texts.end(),
                                    [&](const QString& part) { return text.contains(part); }))
                        return true;
                }
                return false;
            },
            ms);
    }

    std::unique_ptr<NgircdServer> ngircd;
    std::unique_ptr<InspircdServer> inspircd;
    std::unique_ptr<RawIrcClient> bob;   // on ngircd
    std::unique_ptr<RawIrcClient> carol; // on InspIRCd
};

TEST_F(NetworksE2E, OneRoomNameOnTwoServersIsTwoConversationsAndALostServerIsItsOwn) {
    form->OptionsForm()->Settings().SetSwitch("ReconnectChk", true);
    TNetwork& ng = Connect(ngircd->Port(), "#same");
    ng.SpeedUpConnectionTimers(10);
    ng.JoinRoom("#ngircd-only", "");
    ASSERT_TRUE(WaitFor([&] { return ng.Conversations().FindConversationTab("#ngircd-only"); }));
    TNetwork& insp = Connect(inspircd->Port(), "#same");
    ASSERT_EQ(form->Networks().size(), 2u);

    bob = std::make_unique<RawIrcClient>("127.0.0.1", ngircd->Port());
    ASSERT_TRUE(bob->Register("bob")) << ngircd->Log();
    bob->SendLine("JOIN #same");
    carol = std::make_unique<RawIrcClient>("127.0.0.1", inspircd->Port());
    ASSERT_TRUE(carol->Register("carol", std::chrono::milliseconds(15000))) << inspircd->Log();
    carol->SendLine("JOIN #same");
    ASSERT_TRUE(WaitFor(
        [&] {
            return LogLines(ng, "#same").contains("*** bob has joined the room.") &&
                   LogLines(insp, "#same").contains("*** carol has joined the room.");
        },
        15000));
    bob->SendLine("PRIVMSG #same :hello from ngircd");
    carol->SendLine("PRIVMSG #same :hello from inspircd");
    ASSERT_TRUE(WaitFor([&] {
        return LogLines(ng, "#same").contains("<bob> hello from ngircd") &&
               LogLines(insp, "#same").contains("<carol> hello from inspircd");
    }));
    EXPECT_FALSE(LogLines(ng, "#same").join('\n').contains("inspircd"));
    EXPECT_FALSE(LogLines(insp, "#same").join('\n').contains("hello from ngircd"));
    // The shown network is InspIRCd's: what alice types goes there, not to ngircd.
    form->FindConversationTab("#same")->click();
    form->RoomFrame1->InputArea->setText("hi carol");
    form->RoomSendBtnClick();
    EXPECT_TRUE(Sees(*carol, {"hi carol"}));
    EXPECT_FALSE(Sees(*bob, {"hi carol"}, 500));

    // ngircd goes away: its network's tabs go grey and it tries again; InspIRCd's stays.
    ngircd->Stop();
    const TConversationTab* ngRoom = ng.Conversations().FindConversationTab("#same");
    EXPECT_TRUE(WaitFor(
        [&] { return form->TabButton(ng, *ngRoom)->property("disconnected").toBool(); }, 10000));
    const TConversationTab* inspRoom = insp.Conversations().FindConversationTab("#same");
    EXPECT_FALSE(form->TabButton(insp, *inspRoom)->property("disconnected").toBool());
    EXPECT_TRUE(insp.IdIRC1->Connected());
    carol->SendLine("PRIVMSG #same :still here");
    EXPECT_TRUE(WaitFor([&] { return LogLines(insp, "#same").contains("<carol> still here"); }));

    // Back on its own server it rejoins its own rooms; InspIRCd never hears of them.
    ASSERT_TRUE(ngircd->Start()) << ngircd->Log();
    bob = std::make_unique<RawIrcClient>("127.0.0.1", ngircd->Port());
    ASSERT_TRUE(bob->Register("bob")) << ngircd->Log();
    bob->SendLine("JOIN #ngircd-only");
    EXPECT_TRUE(Sees(*bob, {":alice!", " JOIN ", "#ngircd-only"}, 20000));
    EXPECT_TRUE(WaitFor(
        [&] { return !form->TabButton(ng, *ngRoom)->property("disconnected").toBool(); }, 20000));
    carol->SendLine("NAMES #ngircd-only");
    carol->SendLine("WHOIS alice");
    ASSERT_TRUE(Sees(*carol, {" 318 "}));
    for (const std::string& line : carol->Received().Lines())
        EXPECT_FALSE(QString::fromStdString(line).contains(" 319 ") &&
                     QString::fromStdString(line).contains("#ngircd-only"))
            << line;
}

} // namespace
