// Capability negotiation and SASL login without a socket: the server's replies (as InspIRCd with
// its services sends them) go in, the lines the client answers with and the login results come
// out.
#include "IdCapNegotiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Turns an outcome into the word the expected result lines use; any value outside the five listed
// enumerators comes out as "?".
const char* OutcomeName(TIdSaslOutcome outcome) {
    switch (outcome) {
    case TIdSaslOutcome::LoggedIn:
        return "LoggedIn";
    case TIdSaslOutcome::Succeeded:
        return "Succeeded";
    case TIdSaslOutcome::Failed:
        return "Failed";
    case TIdSaslOutcome::NotOffered:
        return "NotOffered";
    case TIdSaslOutcome::TimedOut:
        return "TimedOut";
    }
    return "?";
}

// One negotiation with a clock the test moves.
struct Negotiation {
    // Starts the negotiation at once with a 15 second login time-out. Both callbacks write into
    // this object, so a Negotiation must not be copied or moved after construction.
    explicit Negotiation(std::string account = {}, std::string password = "secret",
                         TIdSaslMechanism mechanism = TIdSaslMechanism::Plain) {
        TIdCapNegotiation::Settings settings;
        settings.Account = std::move(account);
        settings.Password = std::move(password);
        settings.Mechanism = mechanism;
        settings.Timeout = 15s;
        // Every line the client sends lands in sent, and every login result lands in results as
        // "Outcome|account|text".
        cap.Start(
            settings, [this](const std::string& line) { sent.push_back(line); },
            [this](TIdSaslOutcome outcome, const std::string& account, const std::string& text) {
                results.push_back(std::string(OutcomeName(outcome)) + "|" + account + "|" + text);
            });
    }

    // A server line with its prefix; returns what the client sent for it.
    Lines Take(std::string_view line) {
        // Cleared first so that the return holds only what this one server line caused.
        sent.clear();
        // The line must not be empty, since front() is read. A prefix runs up to the first blank,
        // so ":irc.test CAP * LS :sasl" becomes "CAP * LS :sasl". A line with no prefix, such as
        // "AUTHENTICATE +", passes unchanged.
        if (line.front() == ':') {
            line = line.substr(line.find(' ') + 1);
        }
        // The command is everything before the next blank and the parameters everything after it;
        // a bare command such as "CAP" gets empty parameters.
        const std::size_t blank = line.find(' ');
        cap.Take(line.substr(0, blank),
                 blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1));
        return sent;
    }

    // Declared before cap so it exists when cap's clock lambda is built; the tests move it forward
    // by hand.
    TIdCapNegotiation::Clock::time_point now{};
    // The negotiation reads the time only through this lambda, so nothing depends on the real
    // clock.
    TIdCapNegotiation cap{[this] { return now; }};
    Lines sent;
    Lines results;
};

// One server line and exactly the client lines expected in answer to it, in order; an empty list
// means the client must stay silent.
struct Step {
    std::string in;
    Lines out;
};

// results are the expected login results in order. enabled lists the capabilities expected at the
// end alphabetically, because it is compared directly against EnabledCapabilities().
struct Script {
    const char* name;
    std::string account;
    TIdSaslMechanism mechanism;
    std::vector<Step> steps;
    Lines results;
    Lines enabled;
};

// Short names for the mechanism column of the scripts.
constexpr auto Plain = TIdSaslMechanism::Plain;
constexpr auto External = TIdSaslMechanism::External;

TEST(IdCapNegotiation, ScriptedServers) {
    // The 001 welcome, reused by several scripts to mark the end of registration.
    const Step welcome{":irc.test 001 alice :Welcome to the network", {}};
    // The scripts pin these rules. A request waits for the last LS line, the one without "*". Only
    // wanted capabilities are requested, with sasl alone and only for an account. A refused batch
    // is retried one capability at a time. CAP END follows the last answer or 903/904, never 900
    // or 908, and is not sent after the welcome. An account without usable sasl gets NotOffered
    // with empty text. NEW asks once for wanted, unrequested ones, and DEL drops.
    const Script scripts[] = {
        {"the offer in several lines; wanted ones requested together",
         "",
         Plain,
         {{":irc.test CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL userhost-in-names", {}},
          {":irc.test CAP * LS * :server-time away-notify", {}},
          {":irc.test CAP * LS :extended-join cap-notify draft/foo=bar",
           {"CAP REQ :multi-prefix server-time away-notify extended-join cap-notify"}},
          {":irc.test CAP * ACK :multi-prefix server-time away-notify extended-join cap-notify",
           {"CAP END"}},
          welcome},
         {},
         {"away-notify", "cap-notify", "extended-join", "multi-prefix", "server-time"}},
        {"nothing wanted: CAP END and nothing else",
         "",
         Plain,
         {{":irc.test CAP * LS :userhost-in-names draft/chathistory", {"CAP END"}}, welcome},
         {},
         {}},
        {"a refused batch is asked for one capability at a time",
         "",
         Plain,
         {{":irc.test CAP * LS :multi-prefix server-time account-notify",
           {"CAP REQ :multi-prefix server-time account-notify"}},
          {":irc.test CAP alice NAK :multi-prefix server-time account-notify",
           {"CAP REQ :multi-prefix", "CAP REQ :server-time", "CAP REQ :account-notify"}},
          {":irc.test CAP alice ACK :multi-prefix", {}},
          {":irc.test CAP alice NAK :server-time", {}},
          {":irc.test CAP alice ACK :account-notify", {"CAP END"}},
          welcome},
         {},
         {"account-notify", "multi-prefix"}},
        {"a server that knows no CAP (421) registers as without it",
         "",
         Plain,
         {{":irc.test 421 * CAP :Unknown command", {}}, welcome, {":irc.test 421 alice CAP", {}}},
         {},
         {}},
        {"a silent server: the welcome ends the negotiation, no CAP END after it",
         "acct",
         Plain,
         {welcome, {":irc.test CAP alice LS :sasl multi-prefix", {}}},
         {"NotOffered|acct|"},
         {}},
        {"the welcome while a request is unanswered: no CAP END after it",
         "",
         Plain,
         {{":irc.test CAP * LS :multi-prefix", {"CAP REQ :multi-prefix"}},
          welcome,
          {":irc.test CAP alice ACK :multi-prefix", {}}},
         {},
         {"multi-prefix"}},
        {"PLAIN: sasl on its own, then the exchange, then CAP END",
         "acct",
         Plain,
         {{":irc.test CAP * LS :sasl=PLAIN,EXTERNAL server-time",
           {"CAP REQ :server-time", "CAP REQ :sasl"}},
          {":irc.test CAP * ACK :server-time", {}},
          {":irc.test CAP * ACK :sasl", {"AUTHENTICATE PLAIN"}},
          {"AUTHENTICATE +", {"AUTHENTICATE YWNjdABhY2N0AHNlY3JldA=="}},
          {":irc.test 900 alice alice!a@127.0.0.1 acct :You are now logged in as acct", {}},
          {":irc.test 903 alice :SASL authentication successful", {"CAP END"}},
          welcome},
         {"LoggedIn|acct|You are now logged in as acct",
          "Succeeded|acct|SASL authentication successful"},
         {"sasl", "server-time"}},
        {"EXTERNAL: the certificate speaks, the payload is empty",
         "acct",
         External,
         {{":irc.test CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":irc.test CAP * ACK :sasl", {"AUTHENTICATE EXTERNAL"}},
          {"AUTHENTICATE +", {"AUTHENTICATE +"}},
          {":irc.test 900 alice alice!a@h acct :You are now logged in as acct", {}},
          {":irc.test 903 alice :SASL authentication successful", {"CAP END"}}},
         {"LoggedIn|acct|You are now logged in as acct",
          "Succeeded|acct|SASL authentication successful"},
         {"sasl"}},
        {"the mechanism list before a failure gives one result",
         "acct",
         Plain,
         {{":irc.test CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":irc.test CAP * ACK :sasl", {"AUTHENTICATE PLAIN"}},
          {"AUTHENTICATE +", {"AUTHENTICATE YWNjdABhY2N0AHNlY3JldA=="}},
          {":irc.test 908 alice EXTERNAL :are available SASL mechanisms", {}},
          {":irc.test 904 alice :SASL authentication failed", {"CAP END"}},
          welcome},
         {"Failed|acct|SASL authentication failed"},
         {"sasl"}},
        {"an account but no sasl offered",
         "acct",
         Plain,
         {{":irc.test CAP * LS :server-time", {"CAP REQ :server-time"}},
          {":irc.test CAP * ACK :server-time", {"CAP END"}}},
         {"NotOffered|acct|"},
         {"server-time"}},
        {"an account and sasl refused",
         "acct",
         Plain,
         {{":irc.test CAP * LS :sasl", {"CAP REQ :sasl"}},
          {":irc.test CAP * NAK :sasl", {"CAP END"}}},
         {"NotOffered|acct|"},
         {}},
        {"an account and a server that knows no CAP",
         "acct",
         Plain,
         {{":irc.test 421 * CAP :Unknown command", {}}, welcome},
         {"NotOffered|acct|"},
         {}},
        {"only what the program asks for is kept, and asked for once",
         "",
         Plain,
         {{":irc.test CAP * LS :multi-prefix x-unknown", {"CAP REQ :multi-prefix"}},
          {":irc.test CAP * ACK :multi-prefix x-unknown", {"CAP END"}},
          welcome,
          {":irc.test CAP alice NEW :away-notify away-notify", {"CAP REQ :away-notify"}},
          {":irc.test CAP alice NEW :away-notify", {}},
          {":irc.test CAP alice ACK :away-notify", {}},
          {":irc.test CAP alice NEW :away-notify", {}}},
         {},
         {"away-notify", "multi-prefix"}},
        {"cap-notify after registration: new ones asked for, removed ones dropped",
         "acct",
         Plain,
         {{":irc.test CAP * LS :cap-notify away-notify", {"CAP REQ :away-notify cap-notify"}},
          {":irc.test CAP * ACK :away-notify cap-notify", {"CAP END"}},
          welcome,
          {":irc.test CAP alice NEW :account-notify sasl draft/x", {"CAP REQ :account-notify"}},
          {":irc.test CAP alice ACK :account-notify", {}},
          {":irc.test CAP alice DEL :away-notify", {}}},
         {"NotOffered|acct|"},
         {"account-notify", "cap-notify"}},
    };
    // Each script gets a fresh negotiation; SCOPED_TRACE names the failing script and the streamed
    // input names the failing step.
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Negotiation negotiation(script.account, "secret", script.mechanism);
        for (const Step& step : script.steps) {
            EXPECT_EQ(negotiation.Take(step.in), step.out) << step.in;
        }
        EXPECT_EQ(negotiation.results, script.results);
        // Copied into a vector so the set compares element by element with the expected list.
        EXPECT_EQ(Lines(negotiation.cap.EnabledCapabilities().begin(),
                        negotiation.cap.EnabledCapabilities().end()),
                  script.enabled);
        // The negotiation must be over at the end of each script, whether it ended by CAP END, the
        // welcome or a 421.
        EXPECT_TRUE(negotiation.cap.Over());
    }
}

// Covers 902 and 904 to 907: each must end the exchange with CAP END and a single Failed result
// carrying the server's text.
TEST(IdCapNegotiation, EachLoginFailureEndsTheExchangeAndRegistrationGoesOn) {
    const std::pair<std::string, std::string> failures[] = {
        {"902", "You must use a nick assigned to you"},
        {"904", "SASL authentication failed"},
        {"905", "SASL message too long"},
        {"906", "SASL authentication aborted"},
        {"907", "You have already authenticated using SASL"},
    };
    for (const auto& [numeric, text] : failures) {
        Negotiation negotiation("acct");
        negotiation.Take(":irc.test CAP * LS :sasl");
        negotiation.Take(":irc.test CAP * ACK :sasl");
        // The client's answer to this line is not checked here.
        negotiation.Take("AUTHENTICATE +");
        EXPECT_EQ(negotiation.Take(":irc.test " + numeric + " alice :" + text), Lines{"CAP END"});
        EXPECT_EQ(negotiation.results, Lines{"Failed|acct|" + text}) << numeric;
        // A late or repeated reply changes nothing.
        EXPECT_EQ(negotiation.Take(":irc.test 904 alice :again"), Lines{});
        EXPECT_EQ(negotiation.Take(":irc.test 903 alice :late"), Lines{});
        // Still one result: the failure is reported once, and nothing after it adds a second.
        EXPECT_EQ(negotiation.results.size(), 1u);
    }
}

TEST(IdCapNegotiation, ALoginWithoutAnAnswerIsAbortedAfterTheTimeOut) {
    Negotiation negotiation("acct");
    negotiation.Take(":irc.test CAP * LS :sasl");
    negotiation.now += 10s; // the time-out counts from the start of the exchange
    negotiation.Take(":irc.test CAP * ACK :sasl");
    // The deadline is set when sasl is acknowledged and the exchange begins: now, already 10 s
    // past the start, plus the 15 s time-out.
    ASSERT_TRUE(negotiation.cap.Deadline());
    EXPECT_EQ(*negotiation.cap.Deadline(), negotiation.now + 15s);
    // At 14.999 s into the exchange the deadline is still 1 ms away, so CheckTimeout must send
    // nothing.
    negotiation.now += 14999ms;
    negotiation.sent.clear();
    negotiation.cap.CheckTimeout();
    EXPECT_EQ(negotiation.sent, Lines{});
    negotiation.Take("AUTHENTICATE +"); // the server asks, then says nothing more
    // Answering AUTHENTICATE + did not move the deadline, so this single millisecond reaches it
    // exactly and the check fires.
    negotiation.now += 1ms;
    // Cleared so the payload sent in answer to the previous line does not count.
    negotiation.sent.clear();
    negotiation.cap.CheckTimeout();
    // The abort is "AUTHENTICATE *", and registration then goes on with CAP END.
    EXPECT_EQ(negotiation.sent, (Lines{"AUTHENTICATE *", "CAP END"}));
    EXPECT_EQ(negotiation.results, Lines{"TimedOut|acct|"});
    // Once the login has timed out there is no deadline left to check.
    EXPECT_FALSE(negotiation.cap.Deadline());
    // A reply after the abort is ignored, and an hour later CheckTimeout still adds no second
    // result.
    EXPECT_EQ(negotiation.Take(":irc.test 904 alice :SASL authentication failed"), Lines{});
    negotiation.now += 1h;
    negotiation.cap.CheckTimeout();
    EXPECT_EQ(negotiation.results.size(), 1u);
}

// Each piece is at most 400 bytes; a payload that is empty or ends exactly on a 400-byte boundary
// is closed by a lone "+".
TEST(IdCapNegotiation, PayloadsGoInPiecesOf400Bytes) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> pieces; // "+" counts as 1
    };
    // Traced: 1000 bytes split as 400 + 400 + 200, and the short last piece ends the payload by
    // itself; 800 splits as 400 + 400 and needs the "+" after.
    const Case cases[] = {
        {0, {1}},
        {1, {1}},
        {399, {399}},
        {400, {400, 1}},
        {401, {400, 1}},
        {800, {400, 400, 1}},
        {1000, {400, 400, 200}},
    };
    for (const Case& c : cases) {
        const std::string payload(c.size, 'Q');
        std::vector<std::size_t> pieces;
        std::string joined;
        for (const std::string& line : TIdCapNegotiation::AuthenticateLines(payload)) {
            ASSERT_EQ(line.rfind("AUTHENTICATE ", 0), 0u);
            // 13 is the length of "AUTHENTICATE ", so only the piece remains.
            const std::string piece = line.substr(13);
            pieces.push_back(piece.size());
            // "+" stands for no data, so dropping it must rebuild exactly the payload.
            joined += piece == "+" ? "" : piece;
        }
        EXPECT_EQ(pieces, c.pieces) << c.size;
        EXPECT_EQ(joined, payload);
    }
    // Through the exchange: a password that makes the payload exactly 400 bytes long.
    Negotiation negotiation("acct", std::string(290, 'x'));
    negotiation.Take(":irc.test CAP * LS :sasl");
    negotiation.Take(":irc.test CAP * ACK :sasl");
    // The PLAIN payload is account, NUL, account, NUL, password: 4 + 1 + 4 + 1 + 290 = 300 bytes.
    // Base64 turns this into 300 / 3 * 4 = 400 characters, one full piece, so a terminating "+"
    // line must follow.
    const Lines lines = negotiation.Take("AUTHENTICATE +");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "AUTHENTICATE " + TIdCapNegotiation::Base64("acct" + std::string(1, '\0') +
                                                                    "acct" + std::string(1, '\0') +
                                                                    std::string(290, 'x')));
    // 13 for the command and its blank, plus the 400 encoded characters.
    EXPECT_EQ(lines[0].size(), 13u + 400u);
    EXPECT_EQ(lines[1], "AUTHENTICATE +");
}

// Padding follows the leftover bytes: one leftover byte gives two "=", two give one, a multiple of
// three gives none, and empty input stays empty.
TEST(IdCapNegotiation, Base64) {
    // The last case holds a zero byte and bytes above 0x7f, which must be encoded by their
    // unsigned values.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(TIdCapNegotiation::Base64(bytes), text);
    }
}

// Without Start the negotiation ignores server lines: even after an offer and a welcome, nothing
// is enabled and there is no deadline.
TEST(IdCapNegotiation, NothingHappensBeforeStart) {
    TIdCapNegotiation cap;
    cap.Take("CAP", "* LS :sasl multi-prefix");
    cap.Take("001", "alice :Welcome");
    EXPECT_TRUE(cap.EnabledCapabilities().empty());
    EXPECT_FALSE(cap.Deadline());
}

} // namespace
