// The engine over TLS against the fake server in TLS mode, trusting only the test authority:
// a secure session end to end, every way a certificate is refused (with nothing of ours on the
// wire), pins, servers that speak the other protocol, and the ends of a handshake.
#include "FakeIrcServer.h"
#include "IdIRC.h"
#include "LineRecorder.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

using namespace norvale::test;

namespace {

const TestCertificates& Certificates() {
    return TestCertificates::Get();
}

FakeIrcServer::Tls Serving(const CertificateFiles& files) {
    return {files.certificate, files.key};
}

class IdIRCTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine trusts what OpenSSL's default paths name: here, the test authority alone.
        ASSERT_EQ(::setenv("SSL_CERT_FILE", Certificates().caFile.c_str(), 1), 0);
        ASSERT_EQ(::setenv("SSL_CERT_DIR", Certificates().folder.c_str(), 1), 0);
    }

    // An engine for the server's port; it records inbound lines and status texts.
    void Prepare(TIdIRC& irc, std::uint16_t port, const std::string& host = "127.0.0.1") {
        irc.SetHost(host);
        irc.SetPort(port);
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName("Alice");
        irc.SetUseTLS(true);
        // Reads wait without limit: only a stop ends them, so every Disconnect here shows that
        // it wakes a reader blocked on the secure connection.
        irc.SetReadTimeout(-1);
        irc.OnRaw = [this](TIdContext*, bool in, const std::string& line) {
            if (in) {
                inbound.Add(line);
            }
        };
        irc.OnStatus = [this](TIdContext*, TIdStatus, const std::string& text) {
            statuses.Add(text);
        };
    }

    LineRecorder inbound;
    LineRecorder statuses;
};

TEST_F(IdIRCTls, RegistersAndTalksBothWaysOverTls) {
    struct Case {
        std::string host; // an address is checked as an address, a name as a name (and sent)
        bool clientCertificate;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"localhost", false}}) {
        SCOPED_TRACE(c.host);
        inbound.Clear();
        FakeIrcServer server(Serving(Certificates().server));
        server.SetGreeting({":fake NOTICE * :secure hello"});
        server.AddReply("PING ", {"PONG fake"});
        {
            TIdIRC irc;
            Prepare(irc, server.Port(), c.host);
            if (c.clientCertificate) {
                irc.SetClientCertificate(Certificates().client.certificate);
            }
            irc.Connect();
            EXPECT_TRUE(server.Received().WaitForLine("USER al 0 * :Alice"));
            EXPECT_EQ(server.ClientFingerprint(),
                      c.clientCertificate ? Certificates().client.fingerprint : "");
            EXPECT_TRUE(inbound.WaitForLine("NOTICE * :secure hello"));
            const TIdTlsInfo info = irc.TlsInfo();
            EXPECT_TRUE(info.Secure);
            EXPECT_EQ(info.Fingerprint, Certificates().server.fingerprint);
            EXPECT_EQ(info.Protocol.rfind("TLSv1.", 0), 0u) << info.Protocol;
            EXPECT_FALSE(info.Cipher.empty());

            // The shared line reader: a line past the limit is cut, the next one is whole.
            server.SendLine("NOTICE alice :" + std::string(20000, 'x'));
            irc.SendLine("PING tls");
            EXPECT_TRUE(inbound.WaitForLine("PONG fake"));
            const auto lines = inbound.Lines();
            ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines).substr(0, 300);
            EXPECT_EQ(lines[1].size(), TIdTCPClient::MaxLineLength);

            irc.SendQuit("bye");
            EXPECT_TRUE(server.Received().WaitForLine("QUIT :bye"));
            EXPECT_TRUE(server.WaitForClientGone());
            EXPECT_FALSE(irc.TlsInfo().Secure);
        }
    }
}

// Reads of the reader and writes of two other threads share the one TLS session: every line
// arrives whole both ways.
TEST_F(IdIRCTls, WritesOfSeveralThreadsAndAFloodInStayWhole) {
    constexpr int Count = 300;
    FakeIrcServer server(Serving(Certificates().server));
    TIdIRC irc;
    Prepare(irc, server.Port());
    irc.Connect();
    ASSERT_TRUE(server.Received().WaitForLine("USER al 0 * :Alice"));
    std::thread flood([&] {
        for (int i = 0; i < Count * 2; ++i) {
            server.SendLine(":bob!b@h PRIVMSG alice :in " + std::to_string(i));
        }
    });
    auto writer = [&](const std::string& name) {
        for (int i = 0; i < Count; ++i) {
            irc.SendPrivateMessage("bob", name + " " + std::to_string(i) + std::string(200, '.'));
        }
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    flood.join();
    // Registration writes three lines first: CAP LS 302, NICK and USER.
    constexpr int Registration = 3;
    ASSERT_TRUE(server.Received().WaitForCount(Registration + 2 * Count));
    ASSERT_TRUE(inbound.WaitForCount(2 * Count));
    std::vector<std::string> expected;
    for (const char* name : {"first", "second"}) {
        for (int i = 0; i < Count; ++i) {
            expected.push_back("PRIVMSG bob :" + std::string(name) + " " + std::to_string(i) +
                               std::string(200, '.'));
        }
    }
    auto written = server.Received().Lines();
    written.erase(written.begin(), written.begin() + Registration);
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    const auto in = inbound.Lines();
    for (int i = 0; i < 2 * Count; ++i) {
        EXPECT_EQ(in[static_cast<std::size_t>(i)], "PRIVMSG alice :in " + std::to_string(i));
    }
    irc.Disconnect();
}

// A refused certificate ends the connect with the reason the user reads; the server never
// gets a line, nor the client certificate it asked for: the handshake ends at the refusal.
TEST_F(IdIRCTls, RefusedCertificatesNameTheirReasonAndSendNothing) {
    using Reason = EIdCertificateRejected::Reason;
    struct Case {
        const CertificateFiles* served;
        std::string pin;
        Reason reason;
        std::string message;
    };
    const TestCertificates& c = Certificates();
    const Case cases[] = {
        {&c.selfSigned, "", Reason::Untrusted,
         "The server's certificate is not trusted: self-signed certificate"},
        {&c.wrongHost, "", Reason::WrongHost,
         "The server's certificate was issued for irc.example.org, not 127.0.0.1"},
        {&c.expired, "", Reason::Expired, "The server's certificate has expired"},
        {&c.changed, c.selfSigned.fingerprint, Reason::Changed,
         "The server's certificate has changed: it was " + c.selfSigned.fingerprint +
             ", it is now " + c.changed.fingerprint + ". The connection was refused."},
        // A few of its names are told, on one line: a line break in one is shown as bytes.
        {&c.crowded, "", Reason::WrongHost,
         "The server's certificate was issued for spoof.example\\x0D\\x0AServer: 127.0.0.1, "
         "name2.example, name3.example, name4.example, name5.example and " +
             std::to_string(TestCertificates::CrowdedNames - 5) + " more, not 127.0.0.1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        FakeIrcServer server(Serving(*test.served));
        TIdIRC irc;
        Prepare(irc, server.Port());
        irc.SetPinnedFingerprint(test.pin);
        irc.SetClientCertificate(c.client.certificate);
        try {
            irc.Connect();
            ADD_FAILURE() << "connected";
        } catch (const EIdCertificateRejected& e) {
            EXPECT_EQ(e.what(), test.message);
            EXPECT_EQ(e.Why(), test.reason);
            EXPECT_EQ(e.Fingerprint(), test.served->fingerprint);
            // For the error log: the certificate's names, dates and what the verifier said.
            for (const std::string& part : {std::string("subject CN="), std::string("issuer CN="),
                                            std::string(" until "), test.served->fingerprint}) {
                EXPECT_NE(e.Details().find(part), std::string::npos) << e.Details();
            }
        }
        EXPECT_FALSE(irc.Connected());
        // Once the server has taken the client, it has read all the handshake brought.
        EXPECT_TRUE(server.WaitForClient() && server.WaitForClientGone());
        EXPECT_NE(server.HandshakeError(), "");
        EXPECT_EQ(server.ClientFingerprint(), "");
        EXPECT_EQ(server.Received().Count(), 0u);
        EXPECT_EQ(inbound.Count(), 0u);
    }
}

// A pin lets through the one certificate that fails verification, and the client certificate
// goes to it; a certificate that verifies needs no pin and is not refused for an old one.
TEST_F(IdIRCTls, APinAcceptsItsCertificateAndAVerifiedOneNeedsNone) {
    const TestCertificates& c = Certificates();
    const std::pair<const CertificateFiles*, std::string> cases[] = {
        {&c.selfSigned, c.selfSigned.fingerprint},
        {&c.server, c.changed.fingerprint},
    };
    for (const auto& [served, pin] : cases) {
        FakeIrcServer server(Serving(*served));
        TIdIRC irc;
        Prepare(irc, server.Port());
        irc.SetPinnedFingerprint(pin);
        irc.SetClientCertificate(c.client.certificate);
        irc.Connect();
        EXPECT_TRUE(server.Received().WaitForLine("USER al 0 * :Alice"));
        EXPECT_EQ(irc.TlsInfo().Fingerprint, served->fingerprint);
        EXPECT_EQ(server.ClientFingerprint(), c.client.fingerprint);
        irc.Disconnect();
    }
}

// Each side speaking the other protocol ends with a plain explanation, and no bytes of the
// wrong protocol are handed on as lines.
TEST_F(IdIRCTls, AServerOfTheOtherProtocolIsToldPlainly) {
    {
        FakeIrcServer plain; // greets in plain text, where a TLS server would answer
        plain.SetGreeting({":fake NOTICE * :*** Looking up your hostname..."});
        TIdIRC irc;
        Prepare(irc, plain.Port());
        try {
            irc.Connect();
            ADD_FAILURE() << "connected";
        } catch (const EIdCertificateRejected& e) {
            ADD_FAILURE() << e.what();
        } catch (const EIdTlsError& e) {
            EXPECT_STREQ(e.what(), "The secure connection could not be set up: the server did "
                                   "not answer in TLS; this port may be for plain connections.");
        }
        EXPECT_FALSE(irc.Connected());
        for (const std::string& line : plain.Received().Lines()) {
            EXPECT_EQ(line.find("NICK"), std::string::npos);
        }
    }
    // A TLS server on a plain connection: OpenSSL's closes without a word when the first bytes
    // are no TLS; others answer with an alert record, and a handshake record is as telling.
    {
        FakeIrcServer secure(Serving(Certificates().server));
        TIdIRC irc;
        Prepare(irc, secure.Port());
        irc.SetUseTLS(false);
        statuses.Clear();
        irc.Connect();
        EXPECT_TRUE(statuses.WaitForLine("Disconnected.")) << secure.HandshakeError();
        EXPECT_EQ(inbound.Count(), 0u);
        EXPECT_EQ(secure.Received().Count(), 0u);
    }
    const std::string records[] = {std::string("\x15\x03\x01\x00\x02\x02\x46", 7),
                                   std::string("\x16\x03\x03\x00\x7a\x02\x00\x00\x76\x03", 10)};
    for (const std::string& record : records) {
        FakeIrcServer tlsLike;
        TIdIRC irc;
        Prepare(irc, tlsLike.Port());
        irc.SetUseTLS(false);
        statuses.Clear();
        irc.Connect();
        ASSERT_TRUE(tlsLike.WaitForClient());
        tlsLike.SendRaw(record + "\r\n:fake NOTICE * :not a line of ours\r\n");
        EXPECT_TRUE(
            statuses.WaitForLine("The server expects a secure connection (TLS) on this port."))
            << ::testing::PrintToString(statuses.Lines());
        EXPECT_FALSE(irc.Connected());
        EXPECT_EQ(inbound.Count(), 0u);
        irc.Disconnect();
    }
}

// A server that takes the connection but never answers the handshake: the connect time-out
// ends it, or a Disconnect from another thread does, at once.
TEST_F(IdIRCTls, AStalledHandshakeEndsByTimeOutOrDisconnect) {
    {
        FakeIrcServer silent;
        TIdIRC irc;
        Prepare(irc, silent.Port());
        irc.SetConnectTimeout(300);
        try {
            irc.Connect();
            ADD_FAILURE() << "connected";
        } catch (const EIdConnectTimeout& e) {
            EXPECT_EQ(e.what(),
                      "Connect to 127.0.0.1 port " + std::to_string(silent.Port()) + " timed out.");
        }
        EXPECT_TRUE(silent.WaitForClient());
    }
    {
        FakeIrcServer silent;
        TIdIRC irc;
        Prepare(irc, silent.Port());
        irc.SetConnectTimeout(600000); // only the Disconnect can end it within the test's time
        std::exception_ptr failure;
        std::thread connecting([&] {
            try {
                irc.Connect();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        ASSERT_TRUE(silent.WaitForClient());
        irc.Disconnect();
        connecting.join();
        ASSERT_TRUE(failure);
        EXPECT_THROW(std::rethrow_exception(failure), EIdConnectCancelled);
        EXPECT_FALSE(irc.Connected());
    }
}

TEST_F(IdIRCTls, AClientCertificateThatCannotBeReadFailsTheConnect) {
    FakeIrcServer server(Serving(Certificates().server));
    TIdIRC irc;
    Prepare(irc, server.Port());
    const std::string missing = Certificates().folder + "/missing.pem";
    irc.SetClientCertificate(missing);
    try {
        irc.Connect();
        ADD_FAILURE() << "connected";
    } catch (const EIdTlsError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The secure connection could not be set up: the "
                                              "client certificate " +
                                                  missing + " could not be used",
                                              0),
                  0u)
            << e.what();
    }
    EXPECT_EQ(server.Received().Count(), 0u);
}

} // namespace
