// Capability negotiation and SASL through the engine on a real socket, against the fake server
// scripted with the replies InspIRCd and its services send.
#include "EventRecorder.h"
#include "FakeIrcServer.h"
#include "IdIRC.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace norvale::test;
using Lines = std::vector<std::string>;

namespace {

// The lines of `all` that `keep` accepts, in their order.
Lines Only(const Lines& all, const std::function<bool(const std::string&)>& keep) {
    // Keeps the order of all; an empty input or a predicate that rejects everything gives an empty
    // list.
    Lines kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), keep);
    return kept;
}

// rfind from position 0 tests only the prefix, so this is true just for lines that start with "CAP
// " or "AUTHENTICATE ".
bool Negotiating(const std::string& line) {
    return line.rfind("CAP ", 0) == 0 || line.rfind("AUTHENTICATE ", 0) == 0;
}

class IdIRCCapWire : public ::testing::Test {
protected:
    // The engine points at the fixture's local server. OnSasl records each result as "integer
    // outcome|account|text" and checks that the call reports this engine as its sender.
    void SetUp() override {
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName("Alice Tester");
        irc.OnSasl = [this](TIdContext* sender, TIdSaslOutcome outcome, const std::string& account,
                            const std::string& text) {
            EXPECT_EQ(sender->Engine, &irc);
            sasl.Add(std::to_string(static_cast<int>(outcome)) + "|" + account + "|" + text);
        };
    }

    // Sends a PING after everything else and waits for its answer: whatever the engine wrote
    // for the lines before it has arrived by then.
    void Settle() {
        ASSERT_TRUE(server.SendLine("PING :settle"));
        ASSERT_TRUE(server.Received().WaitForLine("PONG settle"));
    }

    // Members are destroyed in reverse order, so irc goes first and both the server and the sasl
    // recorder its handler writes to outlive it.
    FakeIrcServer server;
    LineRecorder sasl;
    TIdIRC irc;
};

// The same integer form that the OnSasl handler in SetUp records.
std::string Outcome(TIdSaslOutcome outcome) {
    return std::to_string(static_cast<int>(outcome));
}

TEST_F(IdIRCCapWire, PlainLoginHoldsRegistrationUntilCapEnd) {
    // The offer comes in two LS lines. The expectations below show the three wanted capabilities
    // asked for in one request after the second line, and sasl alone after that. This reply key
    // names only the first capability of that combined request.
    server.AddReply("CAP LS 302", {":irc.test CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL",
                                   ":irc.test CAP * LS :server-time message-tags"});
    server.AddReply("CAP REQ :multi-prefix",
                    {":irc.test CAP * ACK :multi-prefix server-time message-tags"});
    server.AddReply("CAP REQ :sasl", {":irc.test CAP * ACK :sasl"});
    server.AddReply("AUTHENTICATE PLAIN", {"AUTHENTICATE +"});
    server.AddReply("AUTHENTICATE YWNjdABhY2N0AHNlY3JldA==",
                    {":irc.test 900 alice alice!al@127.0.0.1 acct :You are now logged in as acct",
                     ":irc.test 903 alice :SASL authentication successful"});
    // The welcome, and the tagged message after it, are scripted to follow CAP END only.
    server.AddReply("CAP END", {":irc.test 001 alice :Welcome to the network",
                                "@time=2011-10-19T16:40:51.620Z;msgid=x :bob!b@h PRIVMSG #room "
                                ":played back"});
    std::optional<TIdServerTime> time;
    LineRecorder messages;
    // ServerTime() is read inside the handler, while the tagged message is being delivered.
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string& text) {
        time = irc.ServerTime();
        messages.Add(text);
    };
    irc.SetSaslAccount("acct");
    irc.SetSaslPassword("secret");
    irc.Connect();
    ASSERT_TRUE(messages.WaitForLine("played back"));
    Settle();
    irc.Disconnect();

    const Lines received = server.Received().Lines();
    ASSERT_FALSE(received.empty());
    // The capability offer is asked for before anything else, including NICK and USER.
    EXPECT_EQ(received.front(), "CAP LS 302");
    EXPECT_EQ(
        Only(received, Negotiating),
        (Lines{"CAP LS 302", "CAP REQ :multi-prefix server-time message-tags", "CAP REQ :sasl",
               "AUTHENTICATE PLAIN", "AUTHENTICATE YWNjdABhY2N0AHNlY3JldA==", "CAP END"}));
    // Apart from the negotiation, only the registration lines and the settle PONG go out.
    EXPECT_EQ(Only(received, [](const std::string& l) { return !Negotiating(l); }),
              (Lines{"NICK alice", "USER al 0 * :Alice Tester", "PONG settle"}));
    EXPECT_EQ(sasl.Lines(),
              (Lines{Outcome(TIdSaslOutcome::LoggedIn) + "|acct|You are now logged in as acct",
                     Outcome(TIdSaslOutcome::Succeeded) + "|acct|SASL authentication successful"}));
    using namespace std::chrono;
    ASSERT_TRUE(time);
    // The time tag's value, to the millisecond, as the engine's server-time type.
    EXPECT_EQ(*time, sys_days(2011y / October / 19) + 16h + 40min + 51s + 620ms);
}

TEST_F(IdIRCCapWire, ALoginTheServerNeverFinishesTimesOutAndRegistrationGoesOn) {
    // The server acknowledges sasl but never answers AUTHENTICATE EXTERNAL, so only the 200 ms
    // login time-out can move the exchange on.
    server.AddReply("CAP LS 302", {":irc.test CAP * LS :sasl"});
    server.AddReply("CAP REQ :sasl", {":irc.test CAP * ACK :sasl"});
    server.AddReply("CAP END", {":irc.test 001 alice :Welcome to the network"});
    irc.SetSaslAccount("acct");
    irc.SetSaslPassword("secret");
    irc.SetSaslMechanism(TIdSaslMechanism::External);
    irc.SetSaslTimeout(200);
    irc.SetReadTimeout(600000); // only the login's own wait can end it
    irc.Connect();
    // CAP END after "AUTHENTICATE *" shows that the abort released registration.
    ASSERT_TRUE(server.Received().WaitForLine("CAP END"));
    Settle();
    irc.Disconnect();
    EXPECT_EQ(Only(server.Received().Lines(), Negotiating),
              (Lines{"CAP LS 302", "CAP REQ :sasl", "AUTHENTICATE EXTERNAL", "AUTHENTICATE *",
                     "CAP END"}));
    // A timed-out login reports no text.
    EXPECT_EQ(sasl.Lines(), (Lines{Outcome(TIdSaslOutcome::TimedOut) + "|acct|"}));
}

// A server without capabilities answers 421 or nothing at all; either way it registers as
// before, and no CAP END follows its welcome.
TEST_F(IdIRCCapWire, AServerWithoutCapRegistersAsBefore) {
    // These locals shadow the fixture's server and irc, so each pass gets its own pair and the
    // fixture's pair stays unused.
    for (const bool answers421 : {true, false}) {
        SCOPED_TRACE(answers421 ? "421" : "silent");
        FakeIrcServer server;
        TIdIRC irc;
        LineRecorder welcomes;
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.SetUsername("al");
        if (answers421) {
            server.AddReply("CAP LS 302", {":irc.test 421 * CAP :Unknown command"});
        }
        // The welcome is keyed on the USER line, so it arrives whether CAP was answered with 421
        // or not at all.
        server.AddReply("USER ", {":irc.test 001 alice :Welcome to the network",
                                  ":irc.test 004 alice irc.test v1 io bklov"});
        irc.OnServerWelcome = [&](TIdContext*, const TIdStrings&) { welcomes.Add("004"); };
        irc.Connect();
        ASSERT_TRUE(welcomes.WaitForCount(1));
        // A CAP LS after registration must be ignored: no reply to it, and multi-prefix stays off.
        ASSERT_TRUE(server.SendLine(":irc.test CAP alice LS :sasl multi-prefix"));
        ASSERT_TRUE(server.SendLine("PING :settle"));
        ASSERT_TRUE(server.Received().WaitForLine("PONG settle"));
        irc.Disconnect();
        // No CAP END anywhere, and USER carries the engine's default real name, since none was set
        // in this test.
        EXPECT_EQ(
            server.Received().Lines(),
            (Lines{"CAP LS 302", "NICK alice", "USER al 0 * :" + irc.RealName(), "PONG settle"}));
        EXPECT_FALSE(irc.CapabilityEnabled("multi-prefix"));
    }
}

} // namespace
