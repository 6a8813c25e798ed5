// The engine against a real IRC server (ngircd or InspIRCd on loopback) and a second, raw client.
#include "../irc/EventRecorder.h"
#include "IdIRC.h"
#include "InspircdServer.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"

#include <gtest/gtest.h>

using namespace norvale::test;

namespace {

// True when `part` occurs anywhere in `text`; an empty `part` always matches, because find of an
// empty string succeeds at position 0.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Ends the connection before the handlers' locals go away (declare it after them).
struct DisconnectAtEnd {
    TIdIRC& irc;
    // Also runs when an ASSERT ends the test body early, so no handler can fire into locals that
    // are already gone.
    ~DisconnectAtEnd() { irc.Disconnect(); }
};

class IrcEngineE2E : public ::testing::Test {
protected:
    // Skips when ngircd is missing. Otherwise it starts the server and points the engine at it as
    // alice, with the port read from the server only after Start succeeds.
    void StartServer(NgircdServer::Options options = {}) {
        if (!NgircdServer::Available()) {
            GTEST_SKIP() << "ngircd is not installed";
        }
        server = std::make_unique<NgircdServer>(options);
        ASSERT_TRUE(server->Start()) << server->Log();
        irc.SetHost("127.0.0.1");
        irc.SetPort(server->Port());
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName("Alice Tester");
    }

    std::unique_ptr<NgircdServer> server;
    // Members are destroyed in reverse order of declaration, so declaring this after `server` is
    // what makes the comment hold.
    TIdIRC irc; // destroyed before the server
};

TEST_F(IrcEngineE2E, ConversationWithASecondClient) {
    StartServer();
    EventRecorder events(irc);
    LineRecorder statuses;
    // Declared after `events` and `statuses` so that it is destroyed first, while both recorders
    // still exist.
    DisconnectAtEnd end{irc};
    irc.OnStatus = [&](TIdContext*, TIdStatus, const std::string& text) { statuses.Add(text); };

    irc.Connect();
    // `rfind(x, 0) == 0` is a starts-with test: it looks for `x` only at position 0.
    auto welcome = events.Events().WaitFor(
        [](const std::string& e) { return e.rfind("OnServerWelcome(", 0) == 0; });
    ASSERT_TRUE(welcome) << server->Log();
    // The welcome event carries alice's nickname and the server's name, followed by a version that
    // begins with "ngircd-".
    EXPECT_EQ(welcome->rfind("OnServerWelcome([alice " + server->Name() + " ngircd-", 0), 0u)
        << *welcome;

    irc.JoinChannel("#test");
    ASSERT_TRUE(events.Events().WaitForLine("OnJoin(alice|~al@127.0.0.1|#test)"));

    RawIrcClient bob("127.0.0.1", server->Port());
    ASSERT_TRUE(bob.Register("bob"));
    bob.SendLine("JOIN #test");
    ASSERT_TRUE(events.Events().WaitForLine("OnJoin(bob|~bob@127.0.0.1|#test)"));

    // The escaped bytes must reach the event unchanged.
    bob.SendLine("PRIVMSG #test :hello room \xc3\xa9");
    bob.SendLine("PRIVMSG alice :hi in private");
    // Room and direct messages both arrive through OnPrivateMessage; only the target field,
    // "#test" or "alice", tells them apart.
    EXPECT_TRUE(events.Events().WaitForLine(
        "OnPrivateMessage(bob|~bob@127.0.0.1|#test|hello room \xc3\xa9)"));
    EXPECT_TRUE(
        events.Events().WaitForLine("OnPrivateMessage(bob|~bob@127.0.0.1|alice|hi in private)"));

    irc.SendAction("#test", "waves");
    // The literal is split after "\x01" because a hex escape keeps consuming hex digits, and the
    // "A" of "ACTION" would otherwise become part of it.
    EXPECT_TRUE(bob.Received().WaitForLine(":alice!~al@127.0.0.1 PRIVMSG #test :\x01"
                                           "ACTION waves\x01"));

    bob.SendLine("NICK bobby");
    EXPECT_TRUE(events.Events().WaitForLine("OnNicknameChange(bob|~bob@127.0.0.1|bobby)"));
    // Another client's nickname change must leave the engine's own nickname alone.
    EXPECT_EQ(irc.Nickname(), "alice");

    // alice opened the room, so she may kick.
    irc.SendLine("KICK #test bobby :bye bob");
    EXPECT_TRUE(events.Events().WaitForLine("OnKick(alice|~al@127.0.0.1|#test|bobby|bye bob)"));
    // Both sides must see the kick: the engine as an OnKick event from alice, and bob as the raw
    // server line with the reason.
    EXPECT_TRUE(bob.Received().WaitForLine(":alice!~al@127.0.0.1 KICK #test bobby :bye bob"));

    bob.SendLine("JOIN #test");
    ASSERT_TRUE(events.Events().WaitForLine("OnJoin(bobby|~bob@127.0.0.1|#test)"));

    // The server reads QUIT before the connection ends: the other client sees our reason,
    // not a connection error.
    irc.SendQuit("gone now");
    // SendQuit ends the connection before it returns, so Connected() is already false here.
    EXPECT_FALSE(irc.Connected());
    auto quit = bob.Received().WaitFor(
        [](const std::string& l) { return l.rfind(":alice!~al@127.0.0.1 QUIT ", 0) == 0; });
    ASSERT_TRUE(quit);
    EXPECT_TRUE(Contains(*quit, "gone now")) << *quit;
    // The disconnect is also reported through OnStatus, the handler set above.
    EXPECT_TRUE(statuses.WaitForLine("Disconnected."));
}

TEST_F(IrcEngineE2E, ServerPingIsAnsweredAndTheConnectionStays) {
    // ngircd pings a client after PingTimeout seconds of silence; 5 is its least.
    NgircdServer::Options options;
    options.pingTimeout = 5;
    StartServer(options);
    EventRecorder events(irc, true);
    DisconnectAtEnd end{irc};
    irc.Connect();
    ASSERT_TRUE(events.Events().WaitFor(
        [](const std::string& e) { return e.rfind("OnServerWelcome(", 0) == 0; }));
    auto ping = events.Events().WaitFor(
        [](const std::string& e) { return e.rfind("OnRaw(in|PING ", 0) == 0; }, 20s);
    ASSERT_TRUE(ping) << server->Log();
    // The engine answers the server's PING with a PONG of its own, and then reports OnPingPong.
    ASSERT_TRUE(events.Events().WaitFor(
        [](const std::string& e) { return e.rfind("OnRaw(out|PONG ", 0) == 0; }));
    EXPECT_TRUE(events.Events().WaitForLine("OnPingPong()"));

    // Still registered and served after the answer.
    irc.SendLine("PING :still-here");
    EXPECT_TRUE(events.Events().WaitFor(
        [](const std::string& e) {
            return e.rfind("OnRaw(in|PONG ", 0) == 0 && Contains(e, "still-here");
        },
        10s));
    EXPECT_TRUE(irc.Connected());
}

// InspIRCd 3 with its IRCv3 modules: the capabilities are negotiated before registration ends,
// and a room line carries the server's time.
TEST(IrcEngineInspircdE2E, CapabilitiesAreNegotiatedAndRegistrationCompletes) {
    if (!InspircdServer::Available()) {
        GTEST_SKIP() << "inspircd is not installed";
    }
    InspircdServer::Options options;
    options.modules = {
        "cap",         "ircv3", "ircv3_servertime", "ircv3_capnotify", "ircv3_ctctags",
        "ircv3_msgid", "namesx"};
    InspircdServer server(options);
    ASSERT_TRUE(server.Start()) << server.Log();
    TIdIRC irc;
    EventRecorder events(irc, true);
    LineRecorder said, login;
    // Set inside the handler so that it holds the server time of the room message itself.
    std::optional<TIdServerTime> time;
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string& text) {
        time = irc.ServerTime();
        said.Add(text);
    };
    irc.OnSasl = [&](TIdContext*, TIdSaslOutcome outcome, const std::string& account,
                     const std::string&) {
        login.Add(std::to_string(static_cast<int>(outcome)) + "|" + account);
    };
    DisconnectAtEnd end{irc};
    irc.SetHost("127.0.0.1");
    irc.SetPort(server.Port());
    irc.SetNickname("alice");
    irc.SetUsername("al");
    // No services run on this server, so SASL is expected to come back as NotOffered, as checked
    // below.
    irc.SetSaslAccount("alice"); // the server has no services to log in with
    irc.Connect();
    ASSERT_TRUE(events.Events().WaitFor([](const std::string& e) {
        return e.rfind("OnServerWelcome(", 0) == 0;
    })) << server.Log();
    std::vector<std::string> out;
    // Keeps only the outgoing CAP lines, in the order they were sent: LS 302, then one REQ for all
    // the capabilities, then END.
    for (const std::string& event : events.Lines()) {
        if (event.rfind("OnRaw(out|CAP ", 0) == 0) {
            out.push_back(event);
        }
    }
    EXPECT_EQ(out, (std::vector<std::string>{
                       "OnRaw(out|CAP LS 302)",
                       "OnRaw(out|CAP REQ :multi-prefix server-time message-tags away-notify "
                       "account-notify extended-join cap-notify)",
                       "OnRaw(out|CAP END)"}));
    EXPECT_TRUE(events.Events().WaitFor([](const std::string& e) {
        return e.rfind("OnRaw(in|CAP ", 0) == 0 && Contains(e, " ACK :") &&
               Contains(e, "server-time");
    }));
    // Exactly one SASL outcome is reported, and it names the configured account.
    EXPECT_EQ(login.Lines(),
              std::vector<std::string>{
                  std::to_string(static_cast<int>(TIdSaslOutcome::NotOffered)) + "|alice"});

    irc.JoinChannel("#caps");
    ASSERT_TRUE(events.Events().WaitFor([](const std::string& e) {
        return e.rfind("OnJoin(alice|", 0) == 0 && Contains(e, "#caps");
    }));
    RawIrcClient bob("127.0.0.1", server.Port());
    ASSERT_TRUE(bob.Register("bob"));
    bob.SendLine("JOIN #caps");
    // Taken before bob sends, so the server stamps the message after this moment; the check allows
    // a 5 s gap in either direction.
    const auto before = std::chrono::system_clock::now();
    bob.SendLine("PRIVMSG #caps :stamped by the server");
    ASSERT_TRUE(said.WaitForLine("stamped by the server"));
    ASSERT_TRUE(time);
    // The server's clock is this machine's.
    EXPECT_LT(
        std::chrono::abs(*time - std::chrono::time_point_cast<std::chrono::milliseconds>(before)),
        std::chrono::seconds(5));
}

} // namespace
