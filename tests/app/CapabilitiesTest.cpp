// What a user sees of capability negotiation, account login and the server's time stamps, with
// the fake server answering as InspIRCd and its services do.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimeZone>

namespace {

using norvale::test::FakeIrcServer;
using Replies = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The fake server sends these lines to finish registration. Each test attaches them to the line
// that ends the client's registration: "CAP END", or "USER " when the server answered CAP with
// 421.
const std::vector<std::string> kWelcome = {":irc.test 001 alice :Welcome to the test net alice",
                                           ":irc.test 004 alice irc.test v1 iosw biklmnopstv"};

// The fixture's own server lives for the whole test. Tests that loop over cases declare a local
// server for each case, because Restart rebuilds the window but leaves this member as it is.
class CapabilitiesTest : public ConnectionTest {
protected:
    // Connects as alice to a server that answers by `replies`, and waits for the welcome.
    void ConnectTo(const Replies& replies) {
        // The replies are registered before the connect, so the server can already answer the
        // client's first line, "CAP LS 302".
        for (const auto& [trigger, lines] : replies) {
            server.AddReply(trigger, lines);
        }
        // The channel is empty, so nothing is joined after the welcome and the status lines hold
        // only registration.
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        // An ASSERT inside a helper only returns from the helper. Callers wrap ConnectTo in
        // ASSERT_NO_FATAL_FAILURE so that a failed wait also stops the test.
        ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alice"; }));
    }
    // The status lines from the connect on, up to the welcome's.
    QStringList LinesOfRegistration() const {
        const QStringList lines = StatusLines();
        // indexOf gives -1 when "*** Connected." is missing, so from becomes 0. Example: ["***
        // Connecting to 127.0.0.1.", "*** Connected.", "*** Logged in as acct", "*** Welcome to
        // the test net alice"] gives from = 2 and a length of 3 - 2 = 1, which yields ["*** Logged
        // in as acct"].
        const qsizetype from = lines.indexOf("*** Connected.") + 1;
        return lines.mid(from, lines.indexOf("*** Welcome to the test net alice") - from);
    }
    // A new window on an empty error log, for the next case of a table.
    void Restart() {
        // The old window is destroyed before the base SetUp builds a new one and runs StartUp
        // again. That keeps the earlier case's login fields and log out of the next case.
        form.reset();
        ConnectionTest::SetUp();
    }
    QStringList RoomPane() const { return Lines(*form->RoomFrame1->OutputArea->document()); }
    // MatchExactly needs the whole item text to equal the nickname. A nickname that only contains
    // it does not count.
    bool RoomFrameHasUser(const QString& nickname) const {
        const QList<QListWidgetItem*> found =
            form->RoomFrame1->UserList->findItems(nickname, Qt::MatchExactly);
        return !found.isEmpty();
    }
    QStringList PrivatePane() const { return Lines(*form->PrivateFrame1->OutputArea->document()); }

    FakeIrcServer server;
};

// Each case connects with account "acct" and password "secret" through the login dialog, and
// compares the status lines between "*** Connected." and the welcome with the case's shown list.
TEST_F(CapabilitiesTest, AccountLoginShowsItsResultAndRegistrationGoesOn) {
    // The server offers sasl with two mechanisms listed, plus an unrelated capability.
    const std::vector<std::string> offer = {
        ":irc.test CAP * LS :sasl=PLAIN,EXTERNAL userhost-in-names"};
    // These two steps are shared by the cases that reach SASL. The client requests only sasl, and
    // "AUTHENTICATE +" invites the credentials after the client names PLAIN.
    const std::pair<std::string, std::vector<std::string>> ack = {
        "CAP REQ :sasl", {":irc.test CAP alice ACK :sasl"}};
    const std::pair<std::string, std::vector<std::string>> ready = {"AUTHENTICATE PLAIN",
                                                                    {"AUTHENTICATE +"}};
    // name labels failures through SCOPED_TRACE, replies scripts the server, and shown is the
    // expected slice of status lines.
    struct Case {
        const char* name;
        Replies replies;
        QStringList shown;
    };
    // In "no such mechanism" the server answers PLAIN with 908 and 904, so no credentials line is
    // ever asked for, yet it shows the same failure line as a wrong password. The last two cases
    // reach no AUTHENTICATE exchange at all.
    const Case cases[] = {
        {"logged in",
         {{"CAP LS 302", offer},
          ack,
          ready,
          {"AUTHENTICATE YWNjdABhY2N0AHNlY3JldA==",
           {":irc.test 900 alice alice!alice@127.0.0.1 acct :You are now logged in as acct",
            ":irc.test 903 alice :SASL authentication successful"}}},
         {"*** Logged in as acct"}},
        {"a wrong password",
         {{"CAP LS 302", offer},
          ack,
          ready,
          {"AUTHENTICATE YWNjdABhY2N0AHNlY3JldA==",
           {":irc.test 904 alice :SASL authentication failed"}}},
         {"*** Login to account acct failed: SASL authentication failed"}},
        {"no such mechanism",
         {{"CAP LS 302", offer},
          ack,
          {"AUTHENTICATE PLAIN",
           {":irc.test 908 alice EXTERNAL :are available SASL mechanisms",
            ":irc.test 904 alice :SASL authentication failed"}}},
         {"*** Login to account acct failed: SASL authentication failed"}},
        {"no login offered",
         {{"CAP LS 302", {":irc.test CAP * LS :server-time multi-prefix"}},
          {"CAP REQ :multi-prefix server-time",
           {":irc.test CAP alice ACK :multi-prefix server-time"}}},
         {"*** The server does not offer account login (SASL); not logged in."}},
        {"no capabilities at all",
         {{"CAP LS 302", {":irc.test 421 * CAP :Unknown command"}}},
         {"*** The server does not offer account login (SASL); not logged in."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh window, so neither the previous case's account nor its error
        // log entries remain.
        Restart();
        // The local server shadows the fixture's member. No reply registered for an earlier case
        // survives, and each case listens on a port of its own.
        FakeIrcServer server;
        for (const auto& [trigger, lines] : c.replies) {
            server.AddReply(trigger, lines);
        }
        // Any case that ends negotiation with CAP END is welcomed here, whichever way its login
        // went.
        server.AddReply("CAP END", kWelcome);
        // A server that knows no CAP registers once USER is in.
        server.AddReply("USER ", c.replies.front().second.front().find(" 421 ") != std::string::npos
                                     ? kWelcome
                                     : std::vector<std::string>{});
        // The checks below look for the outgoing AUTHENTICATE line in the error log; this switch
        // is set so that outgoing lines are written there.
        form->OptionsForm()->Settings().SetSwitch("DebugOutChk", true);
        dialogs.AnswerModal([&](QDialog&) {
            FillLogin("127.0.0.1", QString::number(server.Port()), "", "alice");
            // Leaving the port field puts away the account of the last case's server.
            form->LoginForm->ShowServerLogin();
            form->LoginForm->Account->setText("acct");
            form->LoginForm->AccountPassword->setText("secret");
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        dialogs.AnswerYesNoWarning(true); // the password may go unencrypted
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alice"; }));
        // LinesOfRegistration needs the welcome status line to end its slice, so the nickname
        // alone is not enough to wait for.
        ASSERT_TRUE(WaitForStatusLine("*** Welcome to the test net alice"));
        // The result alone shows; none of the exchange's lines do.
        EXPECT_EQ(LinesOfRegistration(), c.shown);
        // The secret never reaches the error log.
        for (const QString& message : ErrorLogMessages()) {
            // The exact AUTHENTICATE payload the server waits for is searched without its trailing
            // padding, so a partial copy also fails, and the plain password is searched as well.
            EXPECT_FALSE(message.contains("YWNjdABhY2N0AHNlY3JldA")) << message.toStdString();
            EXPECT_FALSE(message.contains("secret")) << message.toStdString();
        }
        // Three cases have more than two reply pairs, the three that reach an AUTHENTICATE
        // exchange. For them, the logged outgoing AUTHENTICATE line must show only stars.
        if (c.replies.size() > 2) {
            EXPECT_TRUE(ErrorLogMessages().contains("[Raw OUT]: AUTHENTICATE ****"));
        }
        // The connection is closed before Restart discards the window for the next case.
        form->GoDisconnect();
    }
}

TEST_F(CapabilitiesTest, AServerAnswering421RegistersAsBefore) {
    ASSERT_NO_FATAL_FAILURE(
        ConnectTo({{"CAP LS 302", {":irc.test 421 * CAP :Unknown command"}}, {"USER ", kWelcome}}));
    ASSERT_TRUE(WaitForStatusLine("*** Welcome to the test net alice"));
    // PING and PONG act as a barrier. Once "PONG settle" has arrived, every line the client sent
    // before it is in Received, so the list compared below is complete.
    server.SendLine("PING :settle");
    ASSERT_TRUE(WaitForWire(server, "PONG settle"));
    // After 421 no CAP REQ or CAP END follows: the client sends just NICK and USER.
    EXPECT_EQ(
        server.Received().Lines(),
        (std::vector<std::string>{"CAP LS 302", "NICK alice",
                                  "USER alice 0 * :user@norvale-software.example", "PONG settle"}));
    EXPECT_EQ(LinesOfRegistration(), QStringList{}); // no error line for our CAP
    EXPECT_TRUE(form->GoRoomsBtn->isEnabled());
    EXPECT_EQ(sounds.played, QStringList{"dialog-warning"}); // the connect sound, no error sound
}

// Lines a bouncer plays back carry the time they were said; the pane stamps them with it.
TEST_F(CapabilitiesTest, LinesShowTheServersTimeAndNeverTheirTags) {
    // Both runs send the same tagged lines. Only the negotiated run may show the tagged time; the
    // other shows the arrival time.
    for (const bool negotiated : {true, false}) {
        SCOPED_TRACE(negotiated ? "server-time negotiated" : "not negotiated");
        Restart();
        FakeIrcServer server;
        server.AddReply("CAP LS 302", {negotiated ? ":irc.test CAP * LS :server-time message-tags"
                                                  : ":irc.test CAP * LS :multi-prefix"});
        server.AddReply("CAP REQ", {negotiated ? ":irc.test CAP alice ACK :server-time message-tags"
                                               : ":irc.test CAP alice ACK :multi-prefix"});
        server.AddReply("CAP END", kWelcome);
        // Stamps are switched on, so every line carries a time in both runs and the runs differ
        // only in which time it is.
        form->OptionsForm()->Settings().SetSwitch("TimeStampsChk", true);
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alice"; }));

        // The trailing Z makes this a UTC time. It is converted to local time before formatting,
        // so the expected stamp matches the pane in any time zone.
        const QString said = "2011-10-19T16:40:51.620Z";
        // Besides time, the tags hold an escaped value and an account. None of them may appear in
        // any pane.
        const std::string tags = "@time=" + said.toStdString() + ";msgid=x\\sy;account=bob ";
        const QDateTime start = QDateTime::currentDateTime();
        // A line stamped with its arrival: the time of day of a moment since the start.
        const auto arrived = [&](const QString& line, const QString& rest) {
            const QDateTime end = QDateTime::currentDateTime();
            // Where the seconds fall is not known here, so every whole-second offset around the
            // test run is tried. Example: start 12:00:00.9 and end 12:00:01.2 try 11:59:59.9,
            // 12:00:00.9 and 12:00:01.9.
            for (QDateTime t = start.addSecs(-1); t <= end.addSecs(1); t = t.addSecs(1)) {
                if (line == TConversations::TimeStamp(t, end) + rest) {
                    return true;
                }
            }
            return false;
        };
        const QString then = TConversations::TimeStamp(
            QDateTime::fromString(said, Qt::ISODateWithMs).toLocalTime(), start);
        const auto stamped = [&](const QString& line, const QString& rest) {
            // The expectation depends on the run: the fixed "then" stamp, or any stamp from the
            // window in arrived.
            return negotiated ? line == then + rest : arrived(line, rest);
        };

        form->OpenConversationTab("bob");
        server.SendLine(tags + ":bob!b@h PRIVMSG alice :psst");
        ASSERT_TRUE(WaitFor([&] { return PrivatePane().last().endsWith("psst"); }));
        EXPECT_TRUE(stamped(PrivatePane().last(), "<bob> psst"))
            << PrivatePane().last().toStdString();

        // The user's own JOIN makes #room a joined room, so the room's lines reach its pane.
        server.SendLine(tags + ":alice!a@h JOIN #room");
        ASSERT_TRUE(WaitForStatusLine("*** You have joined room #room"));
        form->OpenConversationTab("#room");
        server.SendLine(tags + ":bob!b@h PRIVMSG #room :hello");
        // The text is wrapped in \001 as a CTCP ACTION, and is expected to show as "* bob  waves".
        server.SendLine(tags + ":bob!b@h PRIVMSG #room :\001ACTION waves\001");
        server.SendLine(tags + ":bob!b@h NOTICE #room :a notice");
        // This untagged line is both the barrier for the wait and the control case: in both runs
        // it must carry its arrival time.
        server.SendLine(":bob!b@h PRIVMSG #room :said now");
        ASSERT_TRUE(WaitFor([&] { return RoomPane().last().endsWith("said now"); }))
            << RoomPane().join('\n').toStdString();
        // The last four pane lines are the four lines sent to the room, in order.
        const QStringList room = RoomPane().mid(RoomPane().size() - 4);
        EXPECT_TRUE(stamped(room[0], "<bob> hello")) << room[0].toStdString();
        EXPECT_TRUE(stamped(room[1], "* bob  waves")) << room[1].toStdString();
        EXPECT_TRUE(stamped(room[2], "a notice (b@h)")) << room[2].toStdString();
        EXPECT_TRUE(arrived(room[3], "<bob> said now")) << room[3].toStdString();
        // No tag shows anywhere.
        for (const QString& line : StatusLines() + PrivatePane() + RoomPane()) {
            EXPECT_FALSE(line.contains("msgid") || line.contains("time=")) << line.toStdString();
        }
        form->GoDisconnect();
    }
}

// With the times of chat lines switched off, a line the server says was said more than a minute
// before it came (a bouncer's playback) shows its time all the same; one said just now does not.
TEST_F(CapabilitiesTest, LinesSaidLongBeforeTheyCameShowTheirTime) {
    ASSERT_NO_FATAL_FAILURE(ConnectTo({{"CAP LS 302", {":irc.test CAP * LS :server-time"}},
                                       {"CAP REQ", {":irc.test CAP alice ACK :server-time"}},
                                       {"CAP END", kWelcome}}));
    // The premise is that chat stamps are off by default. Otherwise every line would be stamped
    // and the test would prove nothing.
    ASSERT_FALSE(form->OptionsForm()->Settings().Switch("TimeStampsChk"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto tagged = [](const QDateTime& said, const std::string& line) {
        // A UTC QDateTime formatted with ISODateWithMs ends in Z, which is the form the tag
        // carries.
        return "@time=" + said.toString(Qt::ISODateWithMs).toStdString() + " " + line;
    };
    // Three hours is far beyond the one-minute limit, so this line must keep its stamp.
    const QDateTime earlier = now.addSecs(-3 * 3600);
    form->OpenConversationTab("bob");
    server.SendLine(tagged(earlier, ":bob!b@h PRIVMSG alice :while you were away"));
    // Twenty seconds is within the minute, so no stamp shows, just as for the untagged line.
    server.SendLine(tagged(now.addSecs(-20), ":bob!b@h PRIVMSG alice :just now"));
    server.SendLine(":bob!b@h PRIVMSG alice :untagged");
    ASSERT_TRUE(WaitFor([&] { return PrivatePane().size() == 3; }));
    // The expected stamp is built from the same local time the pane converts the tag to.
    EXPECT_EQ(PrivatePane(), (QStringList{TConversations::TimeStamp(earlier.toLocalTime(),
                                                                    QDateTime::currentDateTime()) +
                                              "<bob> while you were away",
                                          "<bob> just now", "<bob> untagged"}));
}

// What the capabilities add to the lines (an account and a real name on JOIN, away and account
// changes of others) shows nothing beyond what the same events show without them.
TEST_F(CapabilitiesTest, ExtendedJoinAwayAndAccountLinesShowAsBefore) {
    // ConnectAndRegister answers nothing to CAP. The lines below arrive anyway, as a server with
    // those capabilities would send them.
    ASSERT_NO_FATAL_FAILURE(ConnectAndRegister(server));
    server.SendLine(":alice!a@h JOIN #room");
    ASSERT_TRUE(WaitForStatusLine("*** You have joined room #room"));
    form->OpenConversationTab("#room");
    server.SendLine(":carol!c@h JOIN #room");
    ASSERT_TRUE(WaitFor([&] { return RoomPane().last().contains("carol"); }));
    // Carol's plain JOIN line is the pattern that bob's and dave's joins must match with only the
    // name changed.
    const QString carolJoined = RoomPane().last();
    const QStringList status = StatusLines();

    // An extended JOIN adds an account and a real name after the room. The pane must show it as a
    // plain join.
    server.SendLine(":bob!c@h JOIN #room bobsaccount :Bob Realname");
    server.SendLine(":bob!c@h AWAY :gone fishing");
    server.SendLine(":bob!c@h AWAY");
    server.SendLine(":bob!c@h ACCOUNT otheraccount");
    server.SendLine(":bob!c@h ACCOUNT *");
    // A CAP NEW the client never asked about must not produce a status line either.
    server.SendLine(":irc.test CAP alice NEW :away-notify");
    // Dave's plain join is the barrier: once it shows, every line before it has been handled.
    server.SendLine(":dave!c@h JOIN #room");
    ASSERT_TRUE(WaitFor([&] { return RoomPane().last().contains("dave"); }));
    const QStringList room = RoomPane();
    // Only bob's join sits between carol's and dave's, so the AWAY, ACCOUNT and CAP lines added
    // nothing to the pane.
    EXPECT_EQ(room.mid(room.size() - 3),
              (QStringList{carolJoined, QString(carolJoined).replace("carol", "bob"),
                           QString(carolJoined).replace("carol", "dave")}));
    EXPECT_EQ(StatusLines(), status);
    // Bob is listed under his nickname alone, despite the extra JOIN parameters.
    EXPECT_TRUE(RoomFrameHasUser("bob"));
}

} // namespace
