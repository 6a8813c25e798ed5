// The main window behind a bouncer (znc on loopback, on an ngircd of its own): lines said in a
// room while the window was away are played back when it comes again, in order and stamped with
// the times they were said, not the time they arrived.
#include "ConnectionFixture.h"

#include "Conversations.h"
#include "NgircdServer.h"
#include "OptionsUnit.h"
#include "RawIrcClient.h"
#include "RoomFrameUnit.h"
#include "ZncBouncer.h"

#include <QDateTime>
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
    // The stamp the window puts before a line said at `when` today.
    static QString Stamp(const QDateTime& when) {
        return TConversations::TimeStamp(when, QDateTime::currentDateTime());
    }
    // Whether `line` is `rest` stamped with a time of day from `from` to `to`.
    static bool StampedBetween(const QString& line, const QString& rest, const QDateTime& from,
                               const QDateTime& to) {
        for (QDateTime t = from; t <= to; t = t.addSecs(1)) {
            if (line == Stamp(t) + rest)
                return true;
        }
        return line == Stamp(to) + rest;
    }

    NgircdServer server;
    std::unique_ptr<ZncBouncer> bouncer;
    std::unique_ptr<RawIrcClient> bob;
};

TEST_F(BouncerE2E, LinesSaidWhileAwayArePlayedBackInOrderWithTheTimesTheyWereSaid) {
    form->OptionsForm()->Settings().SetSwitch("TimeStampsChk", true);
    ASSERT_NO_FATAL_FAILURE(ConnectThroughBouncer());
    form->GoDisconnect();
    ASSERT_TRUE(WaitFor([&] { return !form->Net().IdIRC1->Connected(); }));

    // bob says each line in a second of its own; the bouncer notes the time it got the line,
    // between the moment bob sends it and the server's answer to his next PING (give or take
    // the second the bouncer may take to read it).
    struct Said {
        QString line;
        QDateTime from;
        QDateTime to;
    };
    std::vector<Said> said;
    QString last;
    for (const QString text : {"first", "second", "third"}) {
        ASSERT_TRUE(WaitFor([&] { return Stamp(QDateTime::currentDateTime()) != last; }));
        const QDateTime from = QDateTime::currentDateTime();
        bob->SendLine("PRIVMSG #room :" + text.toStdString());
        bob->SendLine("PING :" + text.toStdString());
        ASSERT_TRUE(bob->Received().WaitFor([&](const std::string& l) {
            return l.find(" PONG ") != std::string::npos && l.ends_with(text.toStdString());
        }));
        const QDateTime answered = QDateTime::currentDateTime();
        said.push_back({"<bob> " + text, from, answered.addSecs(1)});
        last = Stamp(answered);
    }
    // The window comes back in a later second than any line was said.
    ASSERT_TRUE(WaitFor([&] { return Stamp(QDateTime::currentDateTime()) != last; }));
    const QString back = Stamp(QDateTime::currentDateTime());

    ASSERT_NO_FATAL_FAILURE(ConnectThroughBouncer());
    ASSERT_TRUE(WaitFor([&] { return RoomPane().last().endsWith(said.back().line); }, 10000))
        << RoomPane().join('\n').toStdString() << "\n"
        << bouncer->Log();
    QStringList played;
    for (const QString& line : RoomPane()) {
        if (line.contains("<bob> "))
            played << line;
    }
    ASSERT_EQ(played.size(), 3) << played.join('\n').toStdString();
    for (std::size_t i = 0; i < said.size(); ++i) {
        const QString& line = played[static_cast<qsizetype>(i)];
        EXPECT_TRUE(StampedBetween(line, said[i].line, said[i].from, said[i].to))
            << line.toStdString();
        EXPECT_FALSE(line.startsWith(back)) << line.toStdString();
    }
}

} // namespace
