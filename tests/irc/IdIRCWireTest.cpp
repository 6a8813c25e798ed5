// The engine on a real socket against the fake server: registration, every outbound format,
// the reader's line rules, threads and the ends of a connection.
#include "EventRecorder.h"
#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "Loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace norvale::test;
using Lines = std::vector<std::string>;

namespace {

// Records statuses and connection events as "Connected." / "OnConnected" / "OnDisconnected".
struct ConnectionLog {
    // The three handlers capture this, so a ConnectionLog must stay in place and alive for as long
    // as the engine can raise an event; the tests declare a DisconnectAtEnd after it, or call
    // Disconnect themselves, so that the connection ends before the log goes away.
    explicit ConnectionLog(TIdIRC& irc) {
        irc.OnStatus = [this](TIdContext* sender, TIdStatus status, const std::string& text) {
            // The thread of the latest status is kept so that a test can tell whether a close was
            // reported by the reader thread or by the thread that called into the engine.
            lastStatusOnThread = std::this_thread::get_id();
            EXPECT_NE(sender, nullptr);
            statuses.push_back(status);
            log.Add(text);
        };
        irc.OnConnected = [this](TIdContext*) { log.Add("OnConnected"); };
        irc.OnDisconnected = [this](TIdContext*) { log.Add("OnDisconnected"); };
    }
    std::vector<TIdStatus> statuses;
    // This is atomic because the status handler stores into it on whichever thread raises the
    // event, while the test thread loads it.
    std::atomic<std::thread::id> lastStatusOnThread{};
    LineRecorder log;
};

// Ends the connection before the handlers' locals go away (declare it after them).
struct DisconnectAtEnd {
    // This holds only a reference, so the engine must outlive the guard. Locals destroyed in
    // reverse order mean that a guard declared after the handlers' state disconnects first.
    TIdIRC& irc;
    ~DisconnectAtEnd() { irc.Disconnect(); }
};

class IdIRCWire : public ::testing::Test {
protected:
    // The identity set here is what ConnectRegistered waits for: username "al" and the real name
    // form the line "USER al 0 * :Alice Tester".
    void SetUp() override {
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName("Alice Tester");
    }

    // Connects and waits until the registration has arrived; the server's record starts empty.
    void ConnectRegistered() {
        irc.Connect();
        // USER is the last of the three registration lines (CAP LS 302, NICK, USER), so once it
        // has arrived the Clear below leaves only the lines the test itself causes. A failed
        // ASSERT here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(server.Received().WaitForLine("USER al 0 * :Alice Tester"));
        server.Received().Clear();
    }

    FakeIrcServer server; // declared first: outlives the engine
    TIdIRC irc;
};

// The password decides whether a PASS line is written before NICK. The modes fill USER's second
// field ("+iw" for invisible and wallops, "0" for none). The real name follows the colon, so "x y
// z" keeps its blanks.
TEST(IdIRCRegistration, WritesPassOnlyWithPasswordThenNickAndUser) {
    struct Case {
        std::string password;
        TIdIRCUserModes modes;
        std::string realName;
        Lines expected;
    };
    const Case cases[] = {
        {"", {}, "Alice Tester", {"CAP LS 302", "NICK alice", "USER al 0 * :Alice Tester"}},
        {"s3cret", {}, "A", {"CAP LS 302", "PASS s3cret", "NICK alice", "USER al 0 * :A"}},
        {"",
         {amInvisible, amWallops},
         "x y z",
         {"CAP LS 302", "NICK alice", "USER al +iw * :x y z"}},
    };
    for (const Case& c : cases) {
        // Each case builds its own server and engine, so no state carries over between cases. The
        // log is destroyed before the engine, which depends on the Disconnect below having ended
        // all events first.
        FakeIrcServer server;
        TIdIRC irc;
        ConnectionLog connection(irc);
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName(c.realName);
        irc.SetPassword(c.password);
        irc.SetUserMode(c.modes);
        // Disconnect must wake the reader at once, not after a read time-out.
        irc.SetReadTimeout(600000);
        irc.Connect();
        EXPECT_TRUE(irc.Connected());
        // The test waits for every expected line before disconnecting, then waits for the server
        // to see the client go, so the comparison below cannot race with late lines.
        ASSERT_TRUE(server.Received().WaitForCount(c.expected.size()));
        irc.Disconnect();
        EXPECT_FALSE(irc.Connected());
        ASSERT_TRUE(server.WaitForClientGone());
        EXPECT_EQ(server.Received().Lines(), c.expected);
        // OnConnected comes right after the "Connected." status, and OnDisconnected sits between
        // "Disconnecting." and "Disconnected.".
        EXPECT_EQ(connection.log.Lines(),
                  (Lines{"Connecting to 127.0.0.1.", "Connected.", "OnConnected", "Disconnecting.",
                         "OnDisconnected", "Disconnected."}));
        EXPECT_EQ(connection.statuses, (std::vector<TIdStatus>{hsConnecting, hsConnected,
                                                               hsDisconnecting, hsDisconnected}));
    }
}

// With a host name, a "Resolving hostname" status comes first and the connecting status names the
// resolved address. A second Connect on an open connection throws runtime_error with the text
// "Already connected." and leaves the connection up.
TEST_F(IdIRCWire, HostNameIsResolvedFirstAndASecondConnectFails) {
    ConnectionLog connection(irc);
    DisconnectAtEnd end{irc};
    irc.SetHost("localhost");
    irc.Connect();
    ASSERT_TRUE(server.Received().WaitForCount(3));
    EXPECT_EQ(connection.log.Lines(),
              (Lines{"Resolving hostname localhost.", "Connecting to 127.0.0.1.", "Connected.",
                     "OnConnected"}));
    try {
        irc.Connect();
        FAIL() << "a second connect must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Already connected.");
    }
    EXPECT_TRUE(irc.Connected());
}

// After each operation a "MARK i" line is written, so an operation that writes nothing shows as a
// marker with no line before it. For example, JoinChannel("room") has no channel prefix (#, &, +
// or !), so only "MARK 6" is expected for it.
TEST_F(IdIRCWire, EveryOperationWritesItsFormat) {
    Lines raw;
    DisconnectAtEnd end{irc};
    ConnectRegistered();
    // The handler is set after registration, so the registration lines never reach raw. Outbound
    // lines are expected with a null sender, and raw must end equal to what the server received,
    // which means each written line is reported exactly once.
    irc.OnRaw = [&](TIdContext* sender, bool in, const std::string& line) {
        if (!in) { // inbound lines (read time-outs) come from the reader thread
            EXPECT_EQ(sender, nullptr);
            raw.push_back(line);
        }
    };
    struct Case {
        std::function<void()> operation;
        std::string line; // empty: nothing is written
    };
    // CTCP command words are upper-cased. SendCTCP with empty arguments keeps the blank ("VERSION
    // \x01"), while SendCTCPReply drops it ("PING\x01"). While connected, SetNickname and
    // SetUsername write NICK and USER; the USER line reuses the stored real name.
    const std::vector<Case> cases = {
        {[&] { irc.SendLine("WHO #a"); }, "WHO #a"},
        {[&] { irc.SendPrivateMessage("#room", "hello there"); }, "PRIVMSG #room :hello there"},
        {[&] { irc.JoinChannel("#room"); }, "JOIN #room"},
        {[&] { irc.JoinChannel("&room", "key"); }, "JOIN &room key"},
        {[&] { irc.JoinChannel("+room"); }, "JOIN +room"},
        {[&] { irc.JoinChannel("!room"); }, "JOIN !room"},
        {[&] { irc.JoinChannel("room"); }, ""},
        {[&] { irc.PartChannel("#room"); }, "PART #room"},
        {[&] { irc.PartChannel("#room", "bye now"); }, "PART #room :bye now"},
        {[&] { irc.PartChannel("room", "bye"); }, ""},
        {[&] { irc.ListChannelNicknames("#room"); }, "NAMES #room"},
        {[&] { irc.ListChannelNicknames("#room", "irc.x"); }, "NAMES #room irc.x"},
        {[&] { irc.ListChannelNicknames("room"); }, ""},
        {[&] { irc.SendPong("irc.x"); }, "PONG irc.x"},
        {[&] { irc.SendPong("irc.x", "irc.y"); }, "PONG irc.x irc.y"},
        {[&] { irc.SendCTCP("bob", "version", ""); }, "PRIVMSG bob :\x01VERSION \x01"},
        {[&] { irc.SendCTCP("bob", "Ping", "123"); }, "PRIVMSG bob :\x01PING 123\x01"},
        {[&] { irc.SendAction("#room", "waves"); }, "PRIVMSG #room :\x01"
                                                    "ACTION waves\x01"},
        {[&] { irc.SendCTCPReply("bob", "version", "Client 1.0"); },
         "NOTICE bob :\x01VERSION Client 1.0\x01"},
        {[&] { irc.SendCTCPReply("bob", "PING", ""); }, "NOTICE bob :\x01PING\x01"},
        {[&] { irc.SetNickname("bob"); }, "NICK bob"},
        {[&] { irc.SetUsername("bobby"); }, "USER bobby 0 * :Alice Tester"},
        // A line break or NUL inside a text cannot start a second command.
        {[&] { irc.SendLine(std::string("PRIVMSG #a :one\r\nQUIT :x\0y", 26)); },
         "PRIVMSG #a :one  QUIT :x y"},
        {[&] { irc.SendPrivateMessage("#a", "two\nJOIN #evil"); }, "PRIVMSG #a :two JOIN #evil"},
        // No line is longer than a server reads: cut at 510 bytes, before a character the cut
        // would split.
        {[&] { irc.SendPrivateMessage("#a", std::string(600, 'x')); },
         "PRIVMSG #a :" + std::string(498, 'x')},
        {[&] { irc.SendPong(std::string(497, 'p') + "\xC3\xA9\xC3\xA9"); },
         "PONG " + std::string(497, 'p') + "\xC3\xA9\xC3\xA9"},
        {[&] { irc.SendPong(std::string(504, 'p') + "\xC3\xA9"); },
         "PONG " + std::string(504, 'p')},
    };
    // The second and third PONG cases show the rule: 5 + 497 + 4 = 506 bytes fits in 510 and is
    // sent whole. For 5 + 504 + 2 = 511 bytes, byte 510 would be the lead byte 0xC3 without its
    // continuation, so the line stops at 509.
    Lines cut;
    // The handler is given the line before it is cut and its full byte count. Only the count and
    // the first 12 bytes are kept, enough to tell the two cut lines apart.
    irc.OnLineCut = [&](const std::string& line, std::size_t bytes) {
        cut.push_back(std::to_string(bytes) + " " + line.substr(0, 12));
    };
    Lines expected;
    // The expected list is built in step with the writes, so a missing, extra or reordered line
    // shows against its marker.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].operation();
        const std::string marker = "MARK " + std::to_string(i);
        irc.SendLine(marker);
        if (!cases[i].line.empty()) {
            expected.push_back(cases[i].line);
        }
        expected.push_back(marker);
    }
    // Lines on one connection arrive in order, so once the last marker arrives, every earlier line
    // has arrived too.
    ASSERT_TRUE(server.Received().WaitForLine("MARK " + std::to_string(cases.size() - 1)));
    EXPECT_EQ(server.Received().Lines(), expected);
    EXPECT_EQ(raw, expected);
    // The counts are 612 = "PRIVMSG #a :" (12 bytes) + 600, and 511 = "PONG " (5) + 504 + the two
    // bytes of the split character. The 506-byte PONG is not reported as cut.
    EXPECT_EQ(cut, (Lines{"612 PRIVMSG #a :", "511 PONG ppppppp"}));
    // The setters wrote their lines and kept the stored values.
    EXPECT_EQ(irc.Nickname(), "alice");
    EXPECT_EQ(irc.Username(), "al");
}

// The three PING forms are: a trailing parameter whose colon is dropped, a trailing parameter with
// blanks that is echoed whole, and a plain middle parameter. No OnPingPong handler is set, yet
// each PING must still be answered.
TEST_F(IdIRCWire, ReaderAnswersEveryPingWithoutAHandler) {
    std::atomic<std::thread::id> pongThread{};
    DisconnectAtEnd end{irc};
    ConnectRegistered();
    irc.OnRaw = [&](TIdContext*, bool in, const std::string&) {
        if (!in) {
            pongThread = std::this_thread::get_id();
        }
    };
    server.SendLine("PING :irc.test.local");
    server.SendLine("PING :token with spaces");
    server.SendLine("PING plain");
    ASSERT_TRUE(server.Received().WaitForCount(3));
    EXPECT_EQ(server.Received().Lines(),
              (Lines{"PONG irc.test.local", "PONG token with spaces", "PONG plain"}));
    // pongThread is stored only for outbound lines, so this shows that the PONGs were written off
    // the test thread.
    EXPECT_NE(pongThread.load(), std::this_thread::get_id());
}

// Line lengths vary from 40 to 239 filler bytes, so the writes are of unequal size. Index 16 is
// the first byte after "PRIVMSG #flood :" (16 bytes), which names the writer.
TEST_F(IdIRCWire, TwoThreadsWritingNeverInterleaveWithinALine) {
    ConnectRegistered();
    constexpr int PerThread = 10000;
    auto writer = [&](char name) {
        for (int i = 0; i < PerThread; ++i) {
            irc.SendPrivateMessage("#flood", std::string(1, name) + " " + std::to_string(i) + " " +
                                                 std::string(40 + i % 200, name));
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // A longer wait than the default is allowed, because 20000 lines must cross the socket.
    ASSERT_TRUE(server.Received().WaitForCount(2 * PerThread, 30000ms));
    int next[2] = {0, 0};
    for (const std::string& line : server.Received().Lines()) {
        ASSERT_GE(line.size(), 17u);
        const char name = line[16];
        ASSERT_TRUE(name == 'a' || name == 'b') << line;
        // next[0] counts 'a' lines and next[1] counts 'b' lines. Each writer's lines must appear
        // in its own send order and match exactly, so one stray byte from the other writer fails
        // the line.
        const int i = next[name - 'a']++;
        ASSERT_EQ(line, "PRIVMSG #flood :" + std::string(1, name) + " " + std::to_string(i) + " " +
                            std::string(40 + i % 200, name));
    }
    EXPECT_EQ(next[0], PerThread);
    EXPECT_EQ(next[1], PerThread);
}

// The loop's server and engine shadow the fixture's, so each pass starts fresh. The handler runs
// on the reader thread for the inbound PRIVMSG, and either way the test expects the same status
// sequence as a Disconnect from outside.
TEST_F(IdIRCWire, DisconnectOrQuitFromInsideAnEventEndsTheConnection) {
    for (const bool quit : {false, true}) {
        FakeIrcServer server;
        TIdIRC irc;
        ConnectionLog connection(irc);
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                                   const std::string&, const std::string&) {
            if (quit) {
                irc.SendQuit("leaving now");
            } else {
                irc.Disconnect();
            }
        };
        irc.Connect();
        ASSERT_TRUE(server.Received().WaitForLine("NICK alice"));
        server.SendLine(":bob!b@h PRIVMSG alice :please go");
        ASSERT_TRUE(connection.log.WaitForLine("Disconnected.")) << "quit " << quit;
        ASSERT_TRUE(server.WaitForClientGone());
        EXPECT_FALSE(irc.Connected());
        // No username is set in this pass, so registration ends with "USER  0 * :" and the real
        // name. Without a quit, that USER line is the last thing written.
        EXPECT_EQ(server.Received().Lines().back(),
                  quit ? "QUIT :leaving now" : "USER  0 * :" + irc.RealName());
        irc.Disconnect(); // joins the finished reader; the connection is already over
        EXPECT_EQ(connection.log.Lines(),
                  (Lines{"Connecting to 127.0.0.1.", "Connected.", "OnConnected", "Disconnecting.",
                         "OnDisconnected", "Disconnected."}));
    }
}

// Connect from inside a handler throws EIdException with the text checked below, whether the
// connection is still open or the handler has just disconnected it.
TEST_F(IdIRCWire, ConnectFromInsideAnEventFailsAndChangesNothing) {
    const Lines opened = {"Connecting to 127.0.0.1.", "Connected.", "OnConnected"};
    const Lines closed = {"Disconnecting.", "OnDisconnected", "Disconnected."};
    for (const bool disconnectFirst : {false, true}) {
        SCOPED_TRACE(disconnectFirst ? "after a disconnect" : "while connected");
        FakeIrcServer server;
        LineRecorder errors, texts;
        TIdIRC irc;
        ConnectionLog connection(irc);
        // The guard is declared after the recorders and the log, so it disconnects before any of
        // them is destroyed.
        DisconnectAtEnd end{irc};
        irc.SetHost("127.0.0.1");
        irc.SetPort(server.Port());
        irc.SetNickname("alice");
        irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                                   const std::string&, const std::string& text) {
            texts.Add(text);
            if (text != "connect again") {
                return;
            }
            if (disconnectFirst) {
                irc.Disconnect();
                // The outside Connect further down is expected to register as "NICK bob", which
                // shows that a setter called in the handler after Disconnect is kept.
                irc.SetNickname("bob"); // settings made here serve the next connect
            }
            try {
                irc.Connect();
            } catch (const EIdException& e) {
                errors.Add(e.what());
            }
        };
        irc.Connect();
        ASSERT_TRUE(server.Received().WaitForLine("NICK alice"));
        server.SendLine(":bob!b@h PRIVMSG alice :connect again");
        // The second message shows whether the reader keeps going after the failed Connect. In the
        // disconnecting pass it may never be read.
        server.SendLine(":bob!b@h PRIVMSG alice :still reading");
        ASSERT_TRUE(errors.WaitForCount(1));
        EXPECT_EQ(errors.Lines(), Lines{"Connect cannot be called from an event handler."});

        if (!disconnectFirst) {
            // The connection goes on as before: the reader takes the next line, writes arrive.
            ASSERT_TRUE(texts.WaitForLine("still reading"));
            EXPECT_TRUE(irc.Connected());
            irc.SendLine("PRIVMSG bob :after");
            ASSERT_TRUE(server.Received().WaitForLine("PRIVMSG bob :after"));
            EXPECT_EQ(server.Received().Lines(),
                      (Lines{"CAP LS 302", "NICK alice", "USER  0 * :" + irc.RealName(),
                             "PRIVMSG bob :after"}));
            EXPECT_EQ(connection.log.Lines(), opened);
        } else {
            // The connection ended once; only a connect from outside opens the next one.
            ASSERT_TRUE(server.WaitForClientGone());
            EXPECT_FALSE(irc.Connected());
            Lines expected = opened;
            expected.insert(expected.end(), closed.begin(), closed.end());
            EXPECT_EQ(connection.log.Lines(), expected);
            irc.Connect();
            ASSERT_TRUE(server.WaitForClient(2));
            EXPECT_TRUE(server.Received().WaitForLine("NICK bob"));
            EXPECT_TRUE(irc.Connected());
        }
        // ClientCount counts accepted connections: one when the handler's Connect failed on an
        // open connection, and two after the outside reconnect.
        EXPECT_EQ(server.ClientCount(), disconnectFirst ? 2u : 1u);
    }
}

// A close by the peer yields only a "Disconnected." status, raised on the reader thread, with no
// "Disconnecting." and no OnDisconnected. A later SendLine or Disconnect adds nothing to the log.
TEST_F(IdIRCWire, PeerCloseIsReportedOnceByTheReader) {
    ConnectionLog connection(irc);
    DisconnectAtEnd end{irc};
    ConnectRegistered();
    server.CloseClient();
    ASSERT_TRUE(connection.log.WaitForLine("Disconnected."));
    EXPECT_NE(connection.lastStatusOnThread.load(), std::this_thread::get_id());
    // Connected may still be true for a moment after the status is logged, so the test polls for
    // it.
    EXPECT_TRUE(WaitUntil([&] { return !irc.Connected(); }));
    irc.SendLine("PRIVMSG #a :lost"); // closed: nothing happens
    irc.Disconnect();                 // no status, no OnDisconnected
    EXPECT_EQ(connection.log.Lines(),
              (Lines{"Connecting to 127.0.0.1.", "Connected.", "OnConnected", "Disconnected."}));

    // The engine connects again with the same settings.
    irc.Connect();
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.Received().WaitForLine("NICK alice"));
    EXPECT_TRUE(irc.Connected());
}

// A server that closes in the middle of a line: what came of it is no message, and it is named
// to whoever wants to know (the raw log) before the close is reported.
TEST_F(IdIRCWire, ALineCutOffByTheCloseIsDroppedAndNamed) {
    // Empty inbound lines are read time-outs and are skipped, so raw holds only real lines, with
    // their prefix stripped.
    ConnectionLog connection(irc);
    LineRecorder raw;
    LineRecorder dropped;
    DisconnectAtEnd end{irc};
    irc.OnRaw = [&](TIdContext*, bool in, const std::string& line) {
        if (in && !line.empty()) {
            raw.Add(line);
        }
    };
    irc.OnUnterminatedLine = [&](TIdContext* sender, const std::string& line) {
        EXPECT_NE(sender, nullptr);
        dropped.Add(line);
        connection.log.Add("dropped");
    };
    ConnectRegistered();
    // The count is taken after registration, so only the whole line of this input adds to it, and
    // the unterminated tail adds nothing.
    const std::uint64_t before = irc.LinesRead();
    server.SendRaw(":a!b@c PRIVMSG #r :whole\r\n:a!b@c PRIVMSG #r :half a li");
    server.CloseClient();
    ASSERT_TRUE(connection.log.WaitForLine("Disconnected."));
    EXPECT_EQ(raw.Lines(), Lines{"PRIVMSG #r :whole"});
    EXPECT_EQ(dropped.Lines(), Lines{":a!b@c PRIVMSG #r :half a li"});
    const Lines log = connection.log.Lines();
    // The dropped tail must be named right before the close is reported, as the last two log
    // entries.
    EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"dropped", "Disconnected."}));
    EXPECT_EQ(irc.LinesRead(), before + 1);
}

// The listener binds to port 0 on loopback, so the system picks a free port and getsockname reads
// it back. A linger of on with a zero time makes close send a reset instead of an orderly end, so
// the engine's read fails rather than seeing end of file.
TEST(IdIRCReset, AFailedReadIsReportedLikeAClose) {
    // A peer that aborts the connection (a reset) makes the read fail.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This is in and out for getsockname, which writes the address's real size back into it.
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TIdIRC irc;
    ConnectionLog connection(irc);
    irc.SetHost("127.0.0.1");
    irc.SetPort(ntohs(address.sin_port));
    irc.Connect();
    int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    linger abort{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(peer);
    ASSERT_TRUE(connection.log.WaitForLine("Disconnected."));
    EXPECT_TRUE(WaitUntil([&] { return !irc.Connected(); }));
    irc.Disconnect();
    // A failed read is expected to leave the same log as a peer close: only "Disconnected." after
    // the connect, with no "Disconnecting." and no OnDisconnected.
    EXPECT_EQ(connection.log.Lines(),
              (Lines{"Connecting to 127.0.0.1.", "Connected.", "OnConnected", "Disconnected."}));
    ::close(listener);
}

// Each 50 ms read time-out must raise only an inbound OnRaw with empty text. Every recorded event
// must be one of the listed ones, so a time-out that raised anything else fails the loop.
TEST_F(IdIRCWire, ReadTimeoutYieldsTheEmptyLineAndNothingElse) {
    irc.SetReadTimeout(50);
    EventRecorder events(irc, true);
    DisconnectAtEnd end{irc};
    ConnectRegistered();
    const std::string emptyIn = "OnRaw(in|)";
    ASSERT_TRUE(events.Events().WaitForLine(emptyIn));
    server.SendLine("PING :x");
    ASSERT_TRUE(events.Events().WaitForLine("OnPingPong()"));
    for (const std::string& event : events.Lines()) {
        EXPECT_TRUE(
            event == emptyIn || event == "OnRaw(out|CAP LS 302)" ||
            event == "OnRaw(out|NICK alice)" || event == "OnRaw(out|USER al 0 * :Alice Tester)" ||
            event == "OnRaw(in|PING :x)" || event == "OnRaw(out|PONG x)" || event == "OnPingPong()")
            << event;
    }
}

// Inbound lines are cut at 16384 bytes. The rest of an over-long line is skipped up to its line
// feed, and the next line reads normally. So 16383 and 16384 stay whole, while 16385, 20000 and
// 700000 each come out as 16384 bytes.
TEST_F(IdIRCWire, OverLongLinesAreCutAndReadingGoesOn) {
    Lines raw;
    LineRecorder done;
    DisconnectAtEnd end{irc};
    irc.OnRaw = [&](TIdContext*, bool in, const std::string& line) {
        if (in && !line.empty()) {
            raw.push_back(line);
        }
    };
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string& text) { done.Add(text); };
    ConnectRegistered();
    const std::size_t lengths[] = {16383, 16384, 16385, 20000, 700000};
    std::string bytes;
    for (std::size_t length : lengths) {
        bytes += std::string(length, 'x') + "\r\n:a!b@c PRIVMSG #r :after " +
                 std::to_string(length) + "\r\n";
    }
    server.SendRaw(bytes);
    ASSERT_TRUE(done.WaitForLine("after 700000"));
    Lines expected;
    for (std::size_t length : lengths) {
        expected.push_back(std::string(std::min<std::size_t>(length, 16384), 'x'));
        expected.push_back("PRIVMSG #r :after " + std::to_string(length));
    }
    EXPECT_EQ(raw, expected);
}

// A NUL and a lone carriage return stay inside the text, and invalid UTF-8 passes through
// unchanged. Only one carriage return before the line feed is removed ("e\r\r\n" gives "e\r"), and
// a bare line feed also ends a line.
TEST_F(IdIRCWire, ControlBytesAndInvalidTextNeverStopTheReader) {
    LineRecorder texts;
    DisconnectAtEnd end{irc};
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string& text) { texts.Add(text); };
    ConnectRegistered();
    // The explicit length of 17 keeps the embedded NUL: 12 bytes of "PRIVMSG #r :", then a, NUL, b
    // and CR LF.
    server.SendRaw(std::string("PRIVMSG #r :a\0b\r\n", 17));
    server.SendRaw("PRIVMSG #r :c\rd\r\n"
                   "PRIVMSG #r :\xff\xfe\xc3\r\n"
                   "PRIVMSG #r :e\r\r\n"
                   "PRIVMSG #r :f\n"
                   "PRIVMSG #r :last\r\n");
    ASSERT_TRUE(texts.WaitForLine("last"));
    EXPECT_EQ(texts.Lines(),
              (Lines{std::string("a\0b", 3), "c\rd", "\xff\xfe\xc3", "e\r", "f", "last"}));
}

// An exception thrown from a handler is caught, and OnHandlerFailure gets a message that holds
// both its text and the line being handled. The next line is still dispatched, and the connection
// stays open.
TEST_F(IdIRCWire, AFailingHandlerIsReportedAndReadingGoesOn) {
    LineRecorder failures, texts;
    DisconnectAtEnd end{irc};
    irc.OnHandlerFailure = [&](const std::string& message) { failures.Add(message); };
    irc.OnJoin = [](TIdContext*, const std::string&, const std::string&, const std::string&) {
        throw std::runtime_error("boom");
    };
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string& text) { texts.Add(text); };
    ConnectRegistered();
    server.SendRaw(":a!b@c JOIN #r\r\n:a!b@c PRIVMSG #r :still here\r\n");
    ASSERT_TRUE(texts.WaitForLine("still here"));
    ASSERT_EQ(failures.Count(), 1u);
    EXPECT_NE(failures.Lines()[0].find("boom"), std::string::npos);
    EXPECT_NE(failures.Lines()[0].find("JOIN #r"), std::string::npos);
    EXPECT_TRUE(irc.Connected());
}

// A flood thread writes NOTICEs until it is told to stop or SendLine reports failure. The QUIT
// must still reach the server and end the connection while inbound data keeps arriving.
TEST_F(IdIRCWire, QuitReachesTheServerWhileItIsStillSending) {
    ConnectRegistered();
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        for (int i = 0; !stop && server.SendLine(":s NOTICE alice :busy " + std::to_string(i));
             ++i) {
        }
    });
    // The predicate is never true, so this is only a 20 ms wait.
    server.Received().WaitUntil([] { return false; }, 20ms); // let the flood get going
    irc.SendQuit("bye for now");
    stop = true;
    flood.join();
    ASSERT_TRUE(server.Received().WaitForLine("QUIT :bye for now"));
    EXPECT_TRUE(server.WaitForClientGone());
    EXPECT_FALSE(irc.Connected());
}

// A refused port, an empty host and port 0 must each throw EIdException and leave the engine
// closed. Any status logged must begin with "Connecting to", so none of "Connected." or the later
// statuses may appear.
TEST(IdIRCConnect, FailuresReachTheCallerAndLeaveTheEngineClosed) {
    const std::uint16_t refusing = FreeLoopbackPort(); // nothing listens there

    struct Case {
        std::string host;
        std::uint16_t port;
    };
    const Case cases[] = {{"127.0.0.1", refusing}, {"", 6667}, {"127.0.0.1", 0}};
    for (const Case& c : cases) {
        TIdIRC irc;
        ConnectionLog connection(irc);
        irc.SetHost(c.host);
        irc.SetPort(c.port);
        irc.SetNickname("alice");
        EXPECT_THROW(irc.Connect(), EIdException) << c.host << ":" << c.port;
        EXPECT_FALSE(irc.Connected());
        for (const std::string& line : connection.log.Lines()) {
            EXPECT_EQ(line.rfind("Connecting to", 0), 0u) << line;
        }
    }
    try {
        TIdIRC irc;
        irc.SetHost("127.0.0.1");
        irc.SetPort(refusing);
        irc.Connect();
    } catch (const std::runtime_error& e) {
        // The refused case's message is expected to carry the system's error text.
        EXPECT_NE(std::string(e.what()).find("Connection refused"), std::string::npos) << e.what();
    }
}

// With a 300 ms connect time-out against a listener that never completes the connect, Connect must
// throw EIdConnectTimeout well within 5 s.
TEST(IdIRCConnect, ConnectTimeoutGivesUp) {
    const StalledListener listener;
    TIdIRC irc;
    irc.SetHost("127.0.0.1");
    irc.SetPort(listener.Port());
    irc.SetConnectTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(irc.Connect(), EIdConnectTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(irc.Connected());
}

// A Disconnect from another thread ends a connect under way at once, and the engine can connect
// again afterwards.
TEST(IdIRCConnect, DisconnectCancelsAConnectUnderWay) {
    const StalledListener listener;
    TIdIRC irc;
    irc.SetHost("127.0.0.1");
    irc.SetPort(listener.Port());
    irc.SetConnectTimeout(60000);
    int stopHooks = 0;
    irc.OnStopRequested = [&stopHooks] { ++stopHooks; };
    // The exception is captured on the connecting thread and rethrown on the test thread to check
    // its type. The join orders the store before the read.
    std::exception_ptr failure;
    const auto start = std::chrono::steady_clock::now();
    std::thread connecting([&] {
        try {
            irc.Connect();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    std::this_thread::sleep_for(200ms);
    irc.Disconnect();
    connecting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EIdConnectCancelled);
    EXPECT_FALSE(irc.Connected());
    // OnStopRequested runs only when a reader exists. Here Disconnect came before the connect
    // completed, so the count stays zero.
    EXPECT_EQ(stopHooks, 0); // nothing was reading yet

    // The cancel is spent: the next connect runs to its own end.
    irc.SetConnectTimeout(300);
    EXPECT_THROW(irc.Connect(), EIdConnectTimeout);
}

// A handler that holds the reader (a consumer applying back pressure) is released by the stop
// hook, so Disconnect never waits on it for ever.
TEST_F(IdIRCWire, StopHookReleasesAReaderHeldInAHandler) {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    irc.OnPrivateMessage = [&](TIdContext*, const std::string&, const std::string&,
                               const std::string&, const std::string&) {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    irc.OnStopRequested = [&] {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    ConnectRegistered();
    server.SendLine(":bob!b@h PRIVMSG alice :hello");
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return holding; }));
    }
    const auto start = std::chrono::steady_clock::now();
    irc.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(irc.Connected());
    // The engine outlives this test's locals: its own end must not call into them.
    irc.OnStopRequested = nullptr;
    irc.OnPrivateMessage = nullptr;
}

} // namespace
