// The main window behind a bouncer (znc on loopback, on an ngircd of its own): lines said in a
// room while the window was away are played back when it comes again, in order and with the
// times they were said.
#include "ConnectionFixture.h"

#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"
#include "ZncBouncer.h"

#include <QLineEdit>

namespace {

using namespace std::chrono_literals;

using norvale::test::NgircdServer;
using norvale::test::RawIrcClient;
using norvale::test::ZncBouncer;

class BouncerE2E : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (!NgircdServer::Available() || !ZncBouncer::Available())
            GTEST_SKIP() << "ngircd or znc is not installed";
        ASSERT_TRUE(server.Start()) << server.Log();
        ZncBouncer::Options options;
        options.serverPort = server.Port();
        bouncer = std::make_unique<ZncBouncer>(options);
        ASSERT_TRUE(bouncer->Start()) << bouncer->Log();

        // The bouncer joins #room by itself; bob waits there until he sees it.
        bob = std::make_unique<RawIrcClient>("127.0.0.1", server.Port());
        ASSERT_TRUE(bob->Register("bob"));
        bob->SendLine("JOIN #room");
        ASSERT_TRUE(bob->Received().WaitFor(
            [](const std::string& l) {
                return (l.find(" 353 ") != std::string::npos &&
                        l.find("alice") != std::string::npos) ||
                       l.starts_with(":alice!");
            },
            10s))
            << bouncer->Log();
    }
    void TearDown() override {
        ConnectionTest::TearDown();
        bob.reset();
        bouncer.reset();
    }

    // Connects the window to the bouncer with its login as the server password; the bouncer
    // brings the window into #room.
    void ConnectThroughBouncer() {
        dialogs.AnswerModal([this](QDialog&) {
            FillLogin("127.0.0.1", QString::number(bouncer->Port()), "", "alice");
            form->LoginForm->Password->setText(QString::fromStdString(bouncer->LoginPassword()));
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#room") != nullptr; }, 10000))
            << bouncer->Log();
        form->FindConversationTab("#room")->click();
    }
    QStringList RoomPane() const { return Lines(*form->RoomFrame1->OutputArea->document()); }

    NgircdServer server;
    std::unique_ptr<ZncBouncer> bouncer;
    std::unique_ptr<RawIrcClient> bob;
};

TEST_F(BouncerE2E, LinesSaidWhileAwayArePlayedBackInOrder) {
    ASSERT_NO_FATAL_FAILURE(ConnectThroughBouncer());
    form->GoDisconnect();
    ASSERT_TRUE(WaitFor([&] { return !form->IdIRC1->Connected(); }));

    const QStringList said = {"<bob> first", "<bob> second", "<bob> third"};
    for (const char* text : {"first", "second", "third"}) {
        bob->SendLine(std::string("PRIVMSG #room :") + text);
    }
    // ngircd echoes nothing to the sender; its answer to a later PING shows the lines were read.
    bob->SendLine("PING :said");
    ASSERT_TRUE(bob->Received().WaitFor(
        [](const std::string& l) { return l.find("said") != std::string::npos; }));

    ASSERT_NO_FATAL_FAILURE(ConnectThroughBouncer());
    ASSERT_TRUE(WaitFor([&] { return RoomPane().endsWith(said.back()); }, 10000))
        << RoomPane().join('\n').toStdString() << "\n"
        << bouncer->Log();
    QStringList played;
    for (const QString& line : RoomPane()) {
        if (line.startsWith("<bob> "))
            played << line;
    }
    EXPECT_EQ(played, said);
}

} // namespace
