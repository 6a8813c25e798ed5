// The services and bouncer fixtures, checked with a raw client that writes every line by hand.
#include "NgircdServer.h"
#include "RawIrcClient.h"
#include "ServicesServer.h"
#include "TestCertificates.h"
#include "TlsSession.h"
#include "ZncBouncer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string_view>

using namespace norvale::test;

namespace {

// Substring test used by every line predicate below.
bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Standard Base64 with '=' padding, turning three input bytes into four digits. For a final group
// of n bytes, n+1 digits are emitted and the rest are padded: one trailing byte gives two digits
// plus "==", and two give three digits plus "=".
std::string Base64(std::string_view bytes) {
    static const char* const kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// The reply of a numeric `code` to `client`, if it came before the deadline.
std::optional<std::string> WaitForNumeric(const RawIrcClient& client, const std::string& code) {
    // The spaces around the code keep it from matching the same digits inside a nickname or
    // message text. Waits up to ten seconds.
    return client.Received().WaitFor(
        [&](const std::string& l) { return Contains(l, " " + code + " "); }, 10s);
}

// Checks both outcomes of SASL PLAIN. The right password yields 903 followed by a 900 logged-in
// line; the wrong one yields 904 and no 900. In both cases registration still completes.
TEST(ServicesServer, AnAccountRegisteredWithNickServLogsInBySaslPlain) {
    if (!ServicesServer::Available()) {
        GTEST_SKIP() << "inspircd, anope or openssl is not installed";
    }
    ServicesServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(server.RegisterAccount("carol", "s3cret-pw")) << server.Log();

    struct Case {
        const char* password;
        const char* result; // the numeric that ends the exchange
    };
    for (const Case& c : {Case{"s3cret-pw", "903"}, Case{"wrong-pw", "904"}}) {
        SCOPED_TRACE(c.password);
        RawIrcClient client("127.0.0.1", server.Port());
        // Sent before NICK and USER so the server holds registration open until CAP END, leaving
        // room for the SASL exchange.
        client.SendLine("CAP LS 302");
        client.BeginRegister("dave");
        // The LS line shows the offered capabilities; with version 302 the sasl capability lists
        // its mechanisms after "sasl=".
        auto offered = client.Received().WaitFor(
            [](const std::string& l) { return Contains(l, " CAP * LS "); });
        ASSERT_TRUE(offered);
        EXPECT_TRUE(Contains(*offered, "sasl=")) << *offered;
        EXPECT_TRUE(Contains(*offered, "PLAIN")) << *offered;
        EXPECT_TRUE(Contains(*offered, "EXTERNAL")) << *offered;

        client.SendLine("CAP REQ :sasl");
        ASSERT_TRUE(client.Received().WaitFor(
            [](const std::string& l) { return Contains(l, " CAP dave ACK :sasl"); }));
        // The server answers "AUTHENTICATE +" once it is ready for the encoded credentials.
        client.SendLine("AUTHENTICATE PLAIN");
        ASSERT_TRUE(client.Received().WaitForLine("AUTHENTICATE :+", 10s)) << server.Log();
        // PLAIN takes the authorization identity, the login name and the password, separated by
        // NUL bytes. The length 12 is given so the literal's embedded NULs are kept instead of
        // ending the string.
        client.SendLine("AUTHENTICATE " + Base64(std::string("carol\0carol\0", 12) + c.password));
        auto result = WaitForNumeric(client, c.result);
        ASSERT_TRUE(result) << server.Log();
        // Registration goes on either way.
        client.SendLine("CAP END");
        EXPECT_TRUE(client.WaitForWelcome()) << server.Log();
        const auto lines = client.Received().Lines();
        const auto loggedIn = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return Contains(l, " 900 dave ");
        });
        // Searches every received line, so a 900 sent before or after the 903 is found either way.
        if (std::string_view(c.result) == "903") {
            ASSERT_NE(loggedIn, lines.end());
            EXPECT_TRUE(Contains(*loggedIn, " carol :You are now logged in as carol")) << *loggedIn;
        } else {
            EXPECT_EQ(loggedIn, lines.end()) << *loggedIn;
        }
    }
}

// "AB:CD:..." as the server and the services write it: "abcd...".
std::string ServicesFingerprint(const std::string& colonHex) {
    std::string hex;
    for (char c : colonHex) {
        if (c != ':') {
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return hex;
}

// Tests SASL EXTERNAL over TLS. Once the client certificate's fingerprint is on carol's list,
// presenting that certificate logs in as carol. Without a certificate the attempt fails with 904,
// and registration still completes.
TEST(ServicesServer, AClientCertificateOnAnAccountLogsInBySaslExternalOverTls) {
    if (!ServicesServer::Available()) {
        GTEST_SKIP() << "inspircd, anope or openssl is not installed";
    }
    ServicesServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(server.RegisterAccount("carol", "s3cret-pw")) << server.Log();
    const auto& certificate = TestCertificates::Get().client;
    // AddCertificate returns the fingerprint NickServ reports. It must equal the test
    // certificate's fingerprint with colons removed and letters lower-cased.
    EXPECT_EQ(server.AddCertificate("carol", "s3cret-pw", certificate.certificate),
              ServicesFingerprint(certificate.fingerprint))
        << server.Log();

    struct Case {
        const char* certificate; // with none the services have nothing to match
        const char* result;
    };
    for (const Case& c : {Case{certificate.certificate.c_str(), "903"}, Case{"", "904"}}) {
        SCOPED_TRACE(c.result);
        const TlsClientContext tls(c.certificate);
        RawIrcClient client("127.0.0.1", server.TlsPort(), &tls);
        client.SendLine("CAP LS 302");
        client.BeginRegister("dave");
        client.SendLine("CAP REQ :sasl");
        ASSERT_TRUE(client.Received().WaitFor(
            [](const std::string& l) { return Contains(l, " CAP dave ACK :sasl"); }));
        client.SendLine("AUTHENTICATE EXTERNAL");
        ASSERT_TRUE(client.Received().WaitForLine("AUTHENTICATE :+", 10s)) << server.Log();
        // "+" is an empty response: EXTERNAL takes the identity from the TLS certificate, not from
        // anything the client sends.
        client.SendLine("AUTHENTICATE +");
        ASSERT_TRUE(WaitForNumeric(client, c.result)) << server.Log();
        client.SendLine("CAP END");
        EXPECT_TRUE(client.WaitForWelcome()) << server.Log();
        const auto lines = client.Received().Lines();
        const bool loggedIn = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return Contains(l, " 900 dave ") &&
                   Contains(l, " carol :You are now logged in as carol");
        });
        // The client is logged in exactly when the case expects success.
        EXPECT_EQ(loggedIn, std::string_view(c.result) == "903");
    }
}

// The bouncer, registered upstream as alice, stays in #room while no client is attached. Three
// messages bob sends must then be replayed, in order and each with a server-time tag, to a client
// that attaches later.
TEST(ZncBouncer, KeepsTheRoomsLinesWhileNoClientIsAttachedAndReplaysThemWithTheirTimes) {
    if (!NgircdServer::Available() || !ZncBouncer::Available()) {
        GTEST_SKIP() << "ngircd or znc is not installed";
    }
    NgircdServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    ZncBouncer::Options options;
    options.serverPort = server.Port();
    ZncBouncer bouncer(options);
    ASSERT_TRUE(bouncer.Start()) << bouncer.Log();

    // The bouncer joins the room by itself; bob sees it there before he speaks.
    RawIrcClient bob("127.0.0.1", server.Port());
    ASSERT_TRUE(bob.Register("bob"));
    bob.SendLine("JOIN #room");
    ASSERT_TRUE(bob.Received().WaitFor(
        [](const std::string& l) {
            // Either the NAMES reply (353) lists alice or a JOIN from alice arrives, depending on
            // whether the bouncer was already in the room.
            return (Contains(l, " 353 ") && Contains(l, "alice")) ||
                   (Contains(l, ":alice!") && Contains(l, " JOIN "));
        },
        10s))
        << bouncer.Log();
    for (const char* text : {"first", "second", "third"}) {
        bob.SendLine(std::string("PRIVMSG #room :") + text);
    }
    // ngircd echoes nothing to the sender; a PING afterwards shows the three were read.
    bob.SendLine("PING :done");
    ASSERT_TRUE(bob.Received().WaitFor([](const std::string& l) { return Contains(l, "done"); }));

    RawIrcClient client("127.0.0.1", bouncer.Port());
    client.SendLine("CAP LS 302");
    // The bouncer authenticates its user by the PASS line sent before NICK and USER.
    client.SendLine("PASS " + bouncer.LoginPassword());
    client.BeginRegister("alice");
    // Requesting server-time makes the replayed lines carry an "@time=" tag holding the time each
    // was received.
    client.SendLine("CAP REQ :server-time");
    client.SendLine("CAP END");
    ASSERT_TRUE(client.WaitForWelcome()) << bouncer.Log();
    ASSERT_TRUE(client.Received().WaitFor(
        [](const std::string& l) { return Contains(l, "PRIVMSG #room :third"); }, 10s))
        << bouncer.Log();

    std::vector<std::string> times;
    for (const std::string& line : client.Received().Lines()) {
        if (Contains(line, " PRIVMSG #room :")) {
            // line.substr(6, ...) takes what lies between "@time=" and the first space; "@time=T
            // :bob!... PRIVMSG #room :first" gives "T".
            ASSERT_TRUE(line.starts_with("@time=")) << line;
            times.push_back(line.substr(6, line.find(' ') - 6));
        }
    }
    ASSERT_EQ(times.size(), 3u);
    // server-time values share one fixed-width ISO 8601 form, so string order matches time order.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

} // namespace
