// The engine logs into accounts that IRC services keep (InspIRCd with anope on loopback): SASL
// PLAIN with the account's password, SASL EXTERNAL over TLS with a client certificate on the
// account's list. A failed login leaves registration to go on without an account.
#include "../irc/EventRecorder.h"
#include "IdIRC.h"
#include "ServicesServer.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace norvale::test;

namespace {

const char* const kAccount = "carol";
const char* const kPassword = "s3cret-pw";

bool IsWelcome(const std::string& event) {
    return event.rfind("OnServerWelcome(", 0) == 0;
}

// Ends the connection before the handlers' locals go away (declare it after them).
struct DisconnectAtEnd {
    TIdIRC& irc;
    ~DisconnectAtEnd() { irc.Disconnect(); }
};

// The outcome as the event recorder writes it: "OnSasl(<outcome>|<account>|<text>)".
std::string Sasl(TIdSaslOutcome outcome, const std::string& account, const std::string& text) {
    return "OnSasl(" + std::to_string(static_cast<int>(outcome)) + "|" + account + "|" + text + ")";
}

class ServicesE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine trusts the test authority, which signed the server's certificate.
        ASSERT_EQ(::setenv("SSL_CERT_FILE", TestCertificates::Get().caFile.c_str(), 1), 0);
        ASSERT_EQ(::setenv("SSL_CERT_DIR", TestCertificates::Get().folder.c_str(), 1), 0);
    }
    void SetUp() override {
        if (!ServicesServer::Available()) {
            GTEST_SKIP() << "inspircd, anope or openssl is not installed";
        }
        ASSERT_TRUE(server.Start()) << server.Log();
        ASSERT_TRUE(server.RegisterAccount(kAccount, kPassword)) << server.Log();
    }
    // A fresh engine for each login: nickname alice, the account carol.
    static void Prepare(TIdIRC& irc, std::uint16_t port) {
        irc.SetHost("127.0.0.1");
        irc.SetPort(port);
        irc.SetNickname("alice");
        irc.SetUsername("al");
        irc.SetRealName("Alice Tester");
        irc.SetSaslAccount(kAccount);
    }

    // What became of a connection's login: whether the welcome came (registration went on),
    // whether the connection was secure, and the login's outcomes in order.
    struct Login {
        bool welcomed = false;
        bool secure = false;
        std::vector<std::string> outcomes;
    };
    Login ConnectAndLogIn(TIdIRC& irc) const {
        EventRecorder events(irc);
        DisconnectAtEnd end{irc};
        irc.Connect();
        Login login;
        login.secure = irc.TlsInfo().Secure;
        login.welcomed = events.Events().WaitFor(IsWelcome, 10s).has_value();
        for (const std::string& event : events.Events().Lines()) {
            if (event.rfind("OnSasl(", 0) == 0) {
                login.outcomes.push_back(event);
            }
        }
        return login;
    }

    ServicesServer server;
};

TEST_F(ServicesE2E, SaslPlainLogsInWithThePasswordAndRegistrationGoesOnWithoutIt) {
    struct Case {
        const char* password;
        std::vector<std::string> outcomes;
    };
    const Case cases[] = {
        {kPassword,
         {Sasl(TIdSaslOutcome::LoggedIn, kAccount, "You are now logged in as carol"),
          Sasl(TIdSaslOutcome::Succeeded, kAccount, "SASL authentication successful")}},
        {"wrong-pw", {Sasl(TIdSaslOutcome::Failed, kAccount, "SASL authentication failed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        TIdIRC irc;
        Prepare(irc, server.Port());
        irc.SetSaslPassword(c.password);
        irc.SetSaslMechanism(TIdSaslMechanism::Plain);
        const Login login = ConnectAndLogIn(irc);
        EXPECT_TRUE(login.welcomed) << server.Log();
        EXPECT_EQ(login.outcomes, c.outcomes);
    }
}

TEST_F(ServicesE2E, SaslExternalLogsInOverTlsWithTheCertificateOnTheAccount) {
    const CertificateFiles& certificate = TestCertificates::Get().client;
    ASSERT_FALSE(server.AddCertificate(kAccount, kPassword, certificate.certificate).empty())
        << server.Log();

    struct Case {
        std::string certificate; // none: nothing for the services to know the client by
        std::vector<std::string> outcomes;
    };
    const Case cases[] = {
        {certificate.certificate,
         {Sasl(TIdSaslOutcome::LoggedIn, kAccount, "You are now logged in as carol"),
          Sasl(TIdSaslOutcome::Succeeded, kAccount, "SASL authentication successful")}},
        {"", {Sasl(TIdSaslOutcome::Failed, kAccount, "SASL authentication failed")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certificate);
        TIdIRC irc;
        Prepare(irc, server.TlsPort());
        irc.SetUseTLS(true);
        irc.SetClientCertificate(c.certificate);
        irc.SetSaslMechanism(TIdSaslMechanism::External);
        const Login login = ConnectAndLogIn(irc);
        EXPECT_TRUE(login.secure);
        EXPECT_TRUE(login.welcomed) << server.Log();
        EXPECT_EQ(login.outcomes, c.outcomes);
    }
}

} // namespace
