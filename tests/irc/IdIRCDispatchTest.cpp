// Inbound side without a socket: prefix split, parameters, the command table and its events.
#include "EventRecorder.h"
#include "IdIRC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using norvale::test::EventRecorder;

namespace {

using Lines = std::vector<std::string>;

// Each call builds a new engine and recorder, so no sender fields, lists or handlers carry over
// from one line to the next. includeRaw decides whether "OnRaw(in|...)" entries appear among the
// recorded events, which come back in the order they were raised.
Lines Dispatch(const std::string& line, bool includeRaw = false) {
    TIdIRC irc;
    EventRecorder recorder(irc, includeRaw);
    irc.DispatchLine(line);
    return recorder.Lines();
}

TEST(IdIRCDispatch, PrefixSplitSetsSenderAndRawCommandLine) {
    struct Case {
        std::string line, nick, host, raw;
    };
    // In every case below, the text after the prefix and one blank is the raw message. So the
    // double blank in ":srv  PING x" leaves " PING x", and a bare prefix leaves "". A prefix
    // without '!' is all nickname with an empty host. Only the first '!' splits, which gives "a"
    // and "b!c@d". A line without ':' clears both fields.
    const Case cases[] = {
        {":irc.test.local 001 alice :Welcome", "irc.test.local", "", "001 alice :Welcome"},
        {":bob!~bob@127.0.0.1 PRIVMSG #t :hi", "bob", "~bob@127.0.0.1", "PRIVMSG #t :hi"},
        {":a!b!c@d NICK e", "a", "b!c@d", "NICK e"},
        {"PING :irc.test.local", "", "", "PING :irc.test.local"},
        {":irc.test.local", "irc.test.local", "", ""},
        {":srv  PING x", "srv", "", " PING x"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        TIdIRC irc;
        // After this line the nickname is "stale". A following line without a prefix must then
        // read back "" rather than keep the old sender.
        irc.DispatchLine(":stale!old@host X"); // fields are overwritten by every line
        std::vector<std::string> raw;
        std::string nickSeen, hostSeen;
        TIdContext* context = nullptr;
        irc.OnRaw = [&](TIdContext* sender, bool in, const std::string& message) {
            EXPECT_TRUE(in);
            context = sender;
            raw.push_back(message);
            // Reading the fields inside the handler shows that the prefix split happens before
            // OnRaw is raised, not after it.
            nickSeen = irc.SenderNickname(); // set before OnRaw runs
            hostSeen = irc.SenderHost();
        };
        irc.DispatchLine(c.line);
        // Exactly one OnRaw per line, even for the empty line, so the context checks below always
        // have a sender to look at.
        ASSERT_EQ(raw, Lines{c.raw}) << c.line;
        EXPECT_EQ(nickSeen, c.nick) << c.line;
        EXPECT_EQ(hostSeen, c.host) << c.line;
        EXPECT_EQ(irc.SenderNickname(), c.nick) << c.line;
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->Engine, &irc);
    }
}

TEST(IdIRCDispatch, NextParameterTakesOneParameterAtATime) {
    struct Case {
        std::string text;
        // Each case's parameter list is collected by a do-while loop, which calls NextParameter
        // once even on empty text. That is why "" and ":" both yield {""}.
        Lines parameters; // successive results until the text is used up
    };
    // Leading blanks and control bytes are skipped before a word ("\t\x01x y" gives "x"). A ':'
    // makes the rest one parameter, further colons included ("a :b :c" gives "b :c"). A lone
    // trailing ':' gives "".
    const Case cases[] = {
        {"#room :hello there", {"#room", "hello there"}},
        {"  word   second", {"word", "second"}},
        {":", {""}},
        {"", {""}},
        {"a :b :c", {"a", "b :c"}},
        {"\t\x01x y", {"x", "y"}},
        {"alice :", {"alice", ""}},
    };
    for (const Case& c : cases) {
        std::string rest = c.text;
        Lines got;
        do {
            got.push_back(TIdIRC::NextParameter(rest));
        } while (!rest.empty());
        EXPECT_EQ(got, c.parameters) << '"' << c.text << '"';
        // A call on used-up text must keep returning "" instead of failing.
        EXPECT_EQ(TIdIRC::NextParameter(rest), "") << "used up: " << c.text;
    }
}

TEST(IdIRCDispatch, SplitParametersDropsEmptyPieces) {
    // Unlike NextParameter, the split is on blanks only: a ':' stays in the text and does not join
    // the rest, and runs of blanks produce no empty pieces.
    EXPECT_EQ(TIdIRC::SplitParameters("#room :hello there"), (Lines{"#room", ":hello", "there"}));
    EXPECT_EQ(TIdIRC::SplitParameters(" a  b "), (Lines{"a", "b"}));
    EXPECT_EQ(TIdIRC::SplitParameters(""), Lines{});
}

// Every entry of the command table, in table order, with the event and arguments a real
// reply raises (nick and host come from the prefix; p1..p3 from the parameter text).
TEST(IdIRCDispatch, CommandTableRaisesEachEntrysEventWithItsArguments) {
    // Both prefixes end in a blank so they can be joined straight to a command.
    const std::string bob = ":bob!~bob@127.0.0.1 ";
    const std::string srv = ":irc.test.local ";
    struct Entry {
        std::string word, line;
        Lines events;
    };
    // Row order matters: the words are later compared with CommandWords() in sequence, so a new or
    // moved table entry must be mirrored here. A server prefix gives the sender as nickname with
    // an empty host. For example, 331 yields OnTopic(irc.test.local||#test|), with an empty topic.
    const std::vector<Entry> table = {
        {"PRIVMSG",
         bob + "PRIVMSG #test :hello {channel} \\ \xc3\xa9",
         {"OnPrivateMessage(bob|~bob@127.0.0.1|#test|hello {channel} \\ \xc3\xa9)"}},
        {"NOTICE", bob + "NOTICE #test :a notice", {"OnNotice(bob|~bob@127.0.0.1|#test|a notice)"}},
        {"JOIN", bob + "JOIN :#test", {"OnJoin(bob|~bob@127.0.0.1|#test)"}},
        {"PART", bob + "PART #test :leaving", {"OnPart(bob|~bob@127.0.0.1|#test)"}},
        {"KICK", ":alice!a@h KICK #test bobby :bye bob", {"OnKick(alice|a@h|#test|bobby|bye bob)"}},
        {"MODE", ":alice!a@h MODE #test +o :bob", {"OnChannelMode()"}},
        {"NICK", bob + "NICK :bobby", {"OnNicknameChange(bob|~bob@127.0.0.1|bobby)"}},
        {"QUIT", ":bobby!b@h QUIT :Quit: gone now", {"OnQuit(bobby|b@h|Quit: gone now)"}},
        {"INVITE", bob + "INVITE alice :#test", {"OnInvite(bob|~bob@127.0.0.1|alice|#test)"}},
        {"KILL", ":op!o@h KILL bob :flooding", {"OnKill(op|o@h|bob|flooding)"}},
        {"PING", "PING :irc.test.local", {"OnPingPong()"}},
        {"WALLOPS", srv + "WALLOPS :restart soon", {"OnWallops(irc.test.local||restart soon)"}},
        {"TOPIC", ":alice!a@h TOPIC #test :hello topic", {"OnTopic(alice|a@h|#test|hello topic)"}},
        {"004",
         srv + "004 alice irc.test.local ngircd-26.1 abBcCFiIoqrRswx abehiIklmMnoOPqQrRstvVz",
         {"OnServerWelcome([alice irc.test.local ngircd-26.1 abBcCFiIoqrRswx "
          "abehiIklmMnoOPqQrRstvVz])"}},
        {"219", srv + "219 alice l :End of STATS report", {"OnServerStatsReceived([alice])"}},
        {"235", srv + "235 alice :End of service listing", {}},
        {"302",
         srv + "302 alice :bob=+~bob@127.0.0.1",
         {"OnUserInfoReceived([alice :bob=+~bob@127.0.0.1])"}},
        {"303", srv + "303 alice :bob", {"OnIsOnIRC(irc.test.local|)"}},
        {"315", srv + "315 alice #test :End of WHO list", {"OnWho([alice])"}},
        {"318", srv + "318 alice bob :End of WHOIS list", {"OnWhoIs([alice])"}},
        {"323", srv + "323 alice :End of LIST", {"OnServerListReceived([alice])"}},
        {"324", srv + "324 alice #test +", {"OnChannelMode()"}},
        {"331", srv + "331 alice #test :No topic is set", {"OnTopic(irc.test.local||#test|)"}},
        {"341", srv + "341 alice bob #test", {"OnInviting(irc.test.local|)"}},
        {"342", srv + "342 alice bob :Summoning user", {"OnSummon(irc.test.local|)"}},
        {"347",
         srv + "347 alice #test :End of invite list",
         {"OnInvitationListReceived(irc.test.local|[alice])"}},
        {"349",
         srv + "349 alice #test :End of exception list",
         {"OnExceptionListReceived(irc.test.local|[alice])"}},
        {"351",
         srv + "351 alice ngircd-26.1. irc.test.local :x86_64",
         {"OnServerVersion(alice|ngircd-26.1.|irc.test.local)"}},
        {"365", srv + "365 alice * :End of LINKS list", {"OnKnownServersListReceived([alice])"}},
        {"366",
         srv + "366 alice #test :End of NAMES list",
         {"OnNicknamesListReceived(irc.test.local|[alice])"}},
        {"368",
         srv + "368 alice #test :End of channel ban list",
         {"OnBanListReceived(irc.test.local|[alice])"}},
        {"369", srv + "369 alice bob :End of WHOWAS", {"OnWhoWas([alice])"}},
        {"374", srv + "374 alice :End of INFO list", {"OnUserInfoReceived([])"}},
        {"376", srv + "376 alice :End of MOTD command", {"OnMOTD([])"}},
        {"381", srv + "381 alice :You are now an IRC operator", {}},
        {"382", srv + "382 alice ngircd.conf :Rehashing", {"OnRehash(irc.test.local|)"}},
        {"383", srv + "383 alice :You are service alice", {"OnService()"}},
        {"391", srv + "391 alice irc.test.local :Monday", {"OnServerTime(alice|irc.test.local)"}},
        {"394", srv + "394 alice :End of users", {"OnServerUsersListReceived([])"}},
    };

    // The views point into the table's strings, which outlive this vector.
    std::vector<std::string_view> words;
    for (const Entry& entry : table) {
        words.push_back(entry.word);
        EXPECT_EQ(Dispatch(entry.line), entry.events) << entry.line;
    }
    EXPECT_EQ(TIdIRC::CommandWords(), words);
}

TEST(IdIRCDispatch, MatchingAndMissingParameters) {
    struct Case {
        std::string line;
        Lines events; // with OnRaw
    };
    // Matching is by the whole command word in either letter case. "PINGX", "PRIVMSGS", "0004" and
    // "37" match no entry, and numerics missing from the table, such as 001, raise only OnRaw.
    // Missing trailing parameters arrive as "" (KICK without reason, QUIT without message). MODE
    // on a target that is not a channel name raises OnUserMode with the mode text, whether it is
    // trailing or not.
    const Case cases[] = {
        {":a!b@c privmsg #r :x", {"OnRaw(in|privmsg #r :x)", "OnPrivateMessage(a|b@c|#r|x)"}},
        {"PING", {"OnRaw(in|PING)", "OnPingPong()"}},
        {"PINGX :a", {"OnRaw(in|PINGX :a)"}},
        {"pInG :t", {"OnRaw(in|pInG :t)", "OnPingPong()"}},
        {":a!b@c PRIVMSGS #r :x", {"OnRaw(in|PRIVMSGS #r :x)"}},
        {"\xF0ING :t", {"OnRaw(in|\xF0ING :t)"}},
        {"0004 alice x", {"OnRaw(in|0004 alice x)"}},
        {"37 alice x", {"OnRaw(in|37 alice x)"}},
        {":s  PING :a", {"OnRaw(in| PING :a)"}},
        {"001 alice :Welcome", {"OnRaw(in|001 alice :Welcome)"}},
        {":a!b@c KICK #r bob", {"OnRaw(in|KICK #r bob)", "OnKick(a|b@c|#r|bob|)"}},
        {":a!b@c QUIT", {"OnRaw(in|QUIT)", "OnQuit(a|b@c|)"}},
        {":a!b@c MODE alice :+i", {"OnRaw(in|MODE alice :+i)", "OnUserMode(a|b@c|+i)"}},
        {":a!b@c MODE alice -w", {"OnRaw(in|MODE alice -w)", "OnUserMode(a|b@c|-w)"}},
        {":a!b@c MODE &local +k key", {"OnRaw(in|MODE &local +k key)", "OnChannelMode()"}},
        {":a!b@c PRIVMSG #r :\x01"
         "ACTION waves\x01",
         {"OnRaw(in|PRIVMSG #r :\x01"
          "ACTION waves\x01)",
          "OnPrivateMessage(a|b@c|#r|\x01"
          "ACTION waves\x01)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(c.line, true), c.events) << c.line;
    }
}

// A command word is the whole text up to the first blank, matched with its letters in either
// case; nothing but the letters a to z is folded, so no other byte stands in for a word's.
TEST(IdIRCDispatch, CommandWordsMatchWholeWordsInEitherLetterCase) {
    // For "PRIVMSG" this gives "privmsg" and "pRiVmSg": even positions are lowered and odd ones
    // keep the capital. Numeric words have no letters, so both variants equal the word itself.
    const auto variants = [](std::string_view word) {
        std::string lower(word), mixed(word);
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] >= 'A' && word[i] <= 'Z') {
                lower[i] = static_cast<char>(word[i] - 'A' + 'a');
                mixed[i] = i % 2 == 0 ? lower[i] : word[i];
            }
        }
        return Lines{lower, mixed};
    };
    // With parameters the line is past eight bytes; the bare word is shorter.
    const std::string params = " alice #test :some text";
    // The capital form, with and without parameters, is the reference that each case variant must
    // reproduce event for event.
    for (std::string_view word : TIdIRC::CommandWords()) {
        const std::string capitals(word);
        const Lines withParams = Dispatch(":irc.test.local " + capitals + params);
        const Lines bare = Dispatch(capitals);
        // These two entries raise no event through the recorder, as the table test shows, so an
        // empty result is expected for them.
        if (word != "235" && word != "381") {
            EXPECT_FALSE(withParams.empty()) << word;
        }
        for (const std::string& variant : variants(word)) {
            EXPECT_EQ(Dispatch(":irc.test.local " + variant + params), withParams) << variant;
            EXPECT_EQ(Dispatch(variant), bare) << variant;
        }
    }

    struct Case {
        std::string line;
        Lines events;
    };
    // A numeric must match all three digits exactly. Near misses in length or letters raise
    // nothing, and a tab is not a separator, so "PING\t:x" is one unknown word.
    const Case cases[] = {
        {":s 376 alice :End", {"OnMOTD([])"}},
        {":s 3760 alice :End", {}},
        {":s 0376 alice :End", {}},
        {":s 37 alice :End", {}},
        {":s 3a6 alice :End", {}},
        {":s 999 alice :End", {}},
        {std::string(":s \x10\x10\x14 alice x y"), {}}, // "004" with bit 5 cleared
        {":a!b@c PRIVMS #r :x", {}},
        {":a!b@c PRIVMSGXY #r :x", {}},
        {":s WALLOPSX :x", {}},
        {"WALLOPS", {"OnWallops()"}},
        {"wallops :x", {"OnWallops(x)"}},
        {"PING\t:x", {}},
        {std::string("JOIN\0 #a", 8), {}},
        {":a!b@c \xD0\xC9NG :x", {}},
        {":a!b@c jOiN #a", {"OnJoin(a|b@c|#a)"}},
        {":a!b@c join :#a", {"OnJoin(a|b@c|#a)"}},
        {":a!b@c quit", {"OnQuit(a|b@c|)"}},
        {":a!b@c Nick z", {"OnNicknameChange(a|b@c|z)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(c.line), c.events) << c.line;
    }
}

// Only OnMOTD and OnWho have handlers, so 318's list is built and never delivered.
TEST(IdIRCDispatch, ListEventsCarryOnlyTheirOwnLine) {
    TIdIRC irc;
    std::vector<Lines> seen;
    irc.OnMOTD = [&](TIdContext*, const TIdStrings& list) { seen.push_back(list); };
    irc.OnWho = [&](TIdContext*, const TIdStrings& list) { seen.push_back(list); };
    // No handler for 318: nothing may be left in the list for the next list event.
    irc.DispatchLine(":s 318 alice bob :End of WHOIS list");
    irc.DispatchLine(":s 376 alice :End of MOTD");
    irc.DispatchLine(":s 315 alice #t :End of WHO");
    irc.DispatchLine(":s 315 carol #t :End of WHO");
    irc.DispatchLine(":s 376 alice :End of MOTD");
    // Each list event gets only its own line's first parameter: the second 315 gives {"carol"},
    // not {"alice", "carol"}, and 376 gives an empty list both times.
    EXPECT_EQ(seen, (std::vector<Lines>{{}, {"alice"}, {"carol"}, {}}));
}

TEST(IdIRCDispatch, ChannelNamesAndUserModeText) {
    // Only the first byte decides: '#', '&', '+' or '!' makes a channel name.
    for (const char* name : {"#r", "&r", "+r", "!r"}) {
        EXPECT_TRUE(TIdIRC::IsChannelName(name)) << name;
    }
    for (const char* name : {"", "r", " #r", "@r"}) {
        EXPECT_FALSE(TIdIRC::IsChannelName(name)) << name;
    }
    // The two-byte view starts with a NUL, so a '#' after it must not count.
    EXPECT_FALSE(TIdIRC::IsChannelName(std::string_view("\0#", 2)));
    // A name a command can carry as one parameter: nothing in it may change what the line says.
    const std::pair<std::string, bool> valid[] = {
        {"#r", true},           {"!r:x.y", true},    {"#" + std::string(49, 'x'), true},
        {"#sp ace key", false}, {"#a,#evil", false}, {"#bell\a", false},
        {"#del\x7f", false},    {"#cr\r", false},    {std::string("#nul\0", 5), false},
        {"r", false},           {"", false},         {"#" + std::string(50, 'x'), false},
    };
    // The limit counts the prefix: "#" plus 49 bytes is exactly 50 and passes, while one more byte
    // fails. Blanks, commas and control bytes up to DEL or NUL are refused, because any of them
    // could change what the line says. A ':' inside the name is allowed.
    for (const auto& [name, ok] : valid) {
        EXPECT_EQ(TIdIRC::IsValidChannelName(name, 50), ok) << name;
    }

    struct Case {
        TIdIRCUserModes modes;
        std::string text;
    };
    // An empty set reads "0". Otherwise the text is "+" followed by letters in a fixed order, not
    // the order of the set: {amWallops, amInvisible} gives "+iw".
    const Case cases[] = {
        {{}, "0"},
        {{amWallops, amInvisible}, "+iw"},
        {{amReceiveServerNotices, amLocalOperator, amOperator, amRestricted, amWallops, amInvisible,
          amAway},
         "+aiwroOs"},
    };
    for (const Case& c : cases) {
        TIdIRC irc;
        irc.SetUserMode(c.modes);
        EXPECT_EQ(irc.UserModeText(), c.text);
    }
}

// A new engine starts with these defaults and is not connected.
TEST(IdIRCDispatch, DefaultsAndClosedEngineWritesNothing) {
    TIdIRC irc;
    EXPECT_EQ(irc.Port(), 6667);
    EXPECT_EQ(irc.ConnectTimeout(), 10000);
    EXPECT_EQ(irc.ReadTimeout(), 5000);
    EXPECT_EQ(irc.IPVersion(), Id_IPv4);
    EXPECT_EQ(irc.ReuseSocket(), rsTrue);
    EXPECT_TRUE(irc.UserMode().empty());
    EXPECT_FALSE(irc.Connected());

    // Counts every OnRaw raised by the sends below. It must stay 0, since no line may be written
    // or reported while the engine is closed, and none of the sends may open a connection.
    int raw = 0;
    irc.OnRaw = [&](TIdContext*, bool, const std::string&) { ++raw; };
    irc.SendLine("PRIVMSG #a :x");
    irc.SendPrivateMessage("#a", "x");
    irc.JoinChannel("#a");
    irc.SendAction("#a", "waves");
    irc.SendQuit("bye");
    EXPECT_EQ(raw, 0);
    EXPECT_FALSE(irc.Connected());

    // While closed the setters store.
    irc.SetNickname("alice");
    irc.SetUsername("al");
    EXPECT_EQ(irc.Nickname(), "alice");
    EXPECT_EQ(irc.Username(), "al");
}

} // namespace
