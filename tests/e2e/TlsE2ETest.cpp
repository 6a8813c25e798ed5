// The engine over TLS against real servers (ngircd, InspIRCd with its GnuTLS module) that
// trust the test authority's server certificate, with a second client on the plain port.
#include "../irc/EventRecorder.h"
#include "IdIRC.h"
#include "InspircdServer.h"
#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace norvale::test;

namespace {

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

template <typename Server> std::unique_ptr<Server> StartSecure() {
    const TestCertificates& certificates = TestCertificates::Get();
    EXPECT_EQ(::setenv("SSL_CERT_FILE", certificates.caFile.c_str(), 1), 0);
    typename Server::Options options;
    options.tls = ServerTls{certificates.server.certificate, certificates.server.key,
                            certificates.dhParameters};
    auto server = std::make_unique<Server>(options);
    EXPECT_TRUE(server->Start()) << server->Log();
    return server;
}

// alice connects over TLS and talks in a room with bob on the plain port; bob's WHOIS shows
// the server saw her secure connection (secureWhois: the server's words for it). A plain
// connect to the TLS port is told what the port expects.
template <typename Server> void TalkOverTls(Server& server, const std::string& secureWhois) {
    TIdIRC irc;
    EventRecorder events(irc);
    irc.SetHost("127.0.0.1");
    irc.SetPort(server.TlsPort());
    irc.SetUseTLS(true);
    irc.SetNickname("alice");
    irc.SetUsername("al");
    irc.SetRealName("Alice Tester");
    irc.Connect();
    ASSERT_TRUE(events.Events().WaitFor([](const std::string& e) {
        return StartsWith(e, "OnServerWelcome(");
    })) << server.Log();
    EXPECT_EQ(irc.TlsInfo().Fingerprint, TestCertificates::Get().server.fingerprint);

    irc.JoinChannel("#tls");
    ASSERT_TRUE(events.Events().WaitFor(
        [](const std::string& e) { return StartsWith(e, "OnJoin(alice|"); }));
    RawIrcClient bob("127.0.0.1", server.Port());
    ASSERT_TRUE(bob.Register("bob"));
    bob.SendLine("JOIN #tls");
    ASSERT_TRUE(
        events.Events().WaitFor([](const std::string& e) { return StartsWith(e, "OnJoin(bob|"); }));
    bob.SendLine("PRIVMSG #tls :hello over plain \xc3\xa9");
    EXPECT_TRUE(events.Events().WaitFor([](const std::string& e) {
        return StartsWith(e, "OnPrivateMessage(bob|") &&
               e.find("|#tls|hello over plain \xc3\xa9)") != std::string::npos;
    }));
    irc.SendPrivateMessage("#tls", "hello over TLS");
    EXPECT_TRUE(bob.Received().WaitFor([](const std::string& l) {
        return StartsWith(l, ":alice!") && l.find(" PRIVMSG #tls :hello over TLS") != l.npos;
    }));
    bob.SendLine("WHOIS alice");
    EXPECT_TRUE(bob.Received().WaitFor(
        [&](const std::string& l) { return l.find(" bob alice :" + secureWhois) != l.npos; }));

    irc.SendQuit("secure bye");
    EXPECT_FALSE(irc.Connected());
    auto quit = bob.Received().WaitFor([](const std::string& l) {
        return StartsWith(l, ":alice!") && l.find(" QUIT :") != l.npos;
    });
    ASSERT_TRUE(quit);
    EXPECT_NE(quit->find("secure bye"), std::string::npos) << *quit;

    TIdIRC plain;
    LineRecorder statuses;
    plain.OnStatus = [&](TIdContext*, TIdStatus, const std::string& text) { statuses.Add(text); };
    plain.SetHost("127.0.0.1");
    plain.SetPort(server.TlsPort());
    plain.SetNickname("carol");
    // The server's TLS alert ends the connection, often before our registration lines are all
    // written: then the connect itself fails, as any connect cut off while registering does.
    try {
        plain.Connect();
        EXPECT_TRUE(
            statuses.WaitForLine("The server expects a secure connection (TLS) on this port."));
    } catch (const EIdException& e) {
        EXPECT_STREQ(e.what(), "IRC Connect Failed");
    }
    plain.Disconnect();
}

TEST(TlsE2E, NgircdServesTheEngineOverTls) {
    if (!NgircdServer::Available()) {
        GTEST_SKIP() << "ngircd is not installed";
    }
    const auto server = StartSecure<NgircdServer>();
    TalkOverTls(*server, "is connected via SSL (secure link)");
}

TEST(TlsE2E, InspircdServesTheEngineOverTls) {
    if (!InspircdServer::Available()) {
        GTEST_SKIP() << "inspircd is not installed";
    }
    const auto server = StartSecure<InspircdServer>();
    TalkOverTls(*server, "is using a secure connection");
}

} // namespace
