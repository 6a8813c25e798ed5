// The main window logs into an account the services keep (InspIRCd with anope on loopback) and
// says in the status view which account it is logged in as, or why the login failed; either
// way it goes on to register. Saved secrets and the client certificate go only to a server
// whose connection is secure and trusted.
#include "ConnectionFixture.h"

#include "IdIRC.h"
#include "OptionsUnit.h"
#include "ServerLogins.h"
#include "ServicesServer.h"
#include "TestCertificates.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <cstdlib>

namespace {

using norvale::test::ServicesServer;
using norvale::test::TestCertificates;

class AccountLoginE2E : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (!ServicesServer::Available())
            GTEST_SKIP() << "inspircd, anope or openssl is not installed";
        // The engine trusts the test authority, which signed the server's certificate.
        ASSERT_EQ(::setenv("SSL_CERT_FILE", TestCertificates::Get().caFile.c_str(), 1), 0);
        ASSERT_EQ(::setenv("SSL_CERT_DIR", TestCertificates::Get().folder.c_str(), 1), 0);
        ASSERT_TRUE(server.Start()) << server.Log();
        ASSERT_TRUE(server.RegisterAccount("carol", "s3cret-pw")) << server.Log();
    }

    ServicesServer server;
};

TEST_F(AccountLoginE2E, TheStatusViewSaysWhichAccountItLoggedIntoOrWhyNot) {
    const std::string certificate = TestCertificates::Get().client.certificate;
    ASSERT_FALSE(server.AddCertificate("carol", "s3cret-pw", certificate).empty()) << server.Log();

    struct Case {
        const char* name;
        QString password;
        bool tls; // with the certificate that is on the account's list, which logs in by itself
        QString line;
    };
    const Case cases[] = {
        {"PLAIN", "s3cret-pw", false, "*** Logged in as carol"},
        {"PLAIN, wrong password", "wrong-pw", false,
         "*** Login to account carol failed: SASL authentication failed"},
        {"EXTERNAL", "", true, "*** Logged in as carol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString port = QString::number(c.tls ? server.TlsPort() : server.Port());
        dialogs.AnswerModal([&](QDialog&) {
            FillLogin("127.0.0.1", port, "", "alice");
            form->LoginForm->TlsChk->setChecked(c.tls);
            form->LoginForm->Account->setText("carol");
            form->LoginForm->AccountPassword->setText(c.password);
            form->LoginForm->Certificate->setText(c.tls ? QString::fromStdString(certificate)
                                                        : QString());
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        if (!c.tls)
            dialogs.AnswerYesNoWarning(true); // the typed password may go unencrypted
        form->GoConnectBtnClick();
        EXPECT_TRUE(WaitForStatusLine(c.line, 10000)) << server.Log();
        // Registration goes on after the login, whatever became of it.
        EXPECT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); }, 10000));
        EXPECT_EQ(form->Net().CurrentNickname, "alice");
        EXPECT_EQ(StatusLines().filter("*** Log").size(), 1)
            << StatusLines().join('\n').toStdString();
        form->GoDisconnect();
        ASSERT_TRUE(WaitFor([&] { return !form->Net().IdIRC1->Connected(); }));
        form->StatusFrame1->OutputArea->clear();
    }
}

} // namespace

namespace {

// A saved account logs in over TLS only: over a plain connection (a link, say, to the port it
// was saved for) no AUTHENTICATE leaves, and the status view says why.
TEST_F(AccountLoginE2E, ASavedAccountLogsInOverTlsAndNeverInClear) {
    form->OptionsForm()->Settings().SetSwitch("DebugOutChk", true);
    form->OptionsForm()->Settings().SetText("DefaultNickname", "alice");
    struct Case {
        const char* name;
        bool tls;
        QString line;
    };
    const Case cases[] = {
        {"plain", false,
         "*** Not logging in as carol: its password was saved or given for another connection, "
         "and this one is not encrypted."},
        {"TLS", true, "*** Logged in as carol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = c.tls ? server.TlsPort() : server.Port();
        ASSERT_TRUE(
            TServerLogins(folder.Path()).Store("127.0.0.1", port, {"carol", "s3cret-pw", "", ""}));
        form->ConnectToLink("127.0.0.1", port, "", c.tls);
        ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); }, 10000)) << server.Log();
        EXPECT_TRUE(StatusLines().contains(c.line));
        EXPECT_EQ(ErrorLogMessages().filter("[Raw OUT]: AUTHENTICATE").isEmpty(), !c.tls);
        EXPECT_EQ(StatusLines().filter("*** Log").size(), c.tls ? 1 : 0);
        form->GoDisconnect();
        ASSERT_TRUE(WaitFor([&] { return !form->Net().IdIRC1->Connected(); }));
    }
}

// A server whose certificate the system does not trust asks for the client certificate that
// logs into carol: refused, it gets nothing; trusted, the certificate logs in on the connect
// that follows.
TEST_F(AccountLoginE2E, TheClientCertificateGoesOnlyToAServerTheUserTrusts) {
    const std::string certificate = TestCertificates::Get().client.certificate;
    ASSERT_FALSE(server.AddCertificate("carol", "s3cret-pw", certificate).empty()) << server.Log();
    // From now on the test authority vouches for nothing.
    const auto trustAgain = qScopeGuard([] {
        ::setenv("SSL_CERT_FILE", TestCertificates::Get().caFile.c_str(), 1);
        ::setenv("SSL_CERT_DIR", TestCertificates::Get().folder.c_str(), 1);
    });
    ASSERT_EQ(::setenv("SSL_CERT_FILE", TestCertificates::Get().selfSigned.certificate.c_str(), 1),
              0);
    ASSERT_EQ(::setenv("SSL_CERT_DIR", folder.Path().toLocal8Bit().constData(), 1), 0);
    for (const bool trust : {false, true}) {
        SCOPED_TRACE(trust ? "trusted" : "refused");
        dialogs.AnswerModal([&](QDialog&) {
            FillLogin("127.0.0.1", QString::number(server.TlsPort()), "", "alice");
            form->LoginForm->TlsChk->setChecked(true);
            form->LoginForm->Account->setText("carol");
            form->LoginForm->Certificate->setText(QString::fromStdString(certificate));
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        dialogs.AnswerYesNoWarning(trust);
        form->GoConnectBtnClick();
        ASSERT_TRUE(dialogs.AllAnswersUsed());
        EXPECT_EQ(dialogs.Calls().back().caption, "Certificate Not Trusted");
        if (!trust) {
            EXPECT_TRUE(WaitForStatusLine("The server's certificate is not trusted: unable to get "
                                          "local issuer certificate"));
            EXPECT_FALSE(form->Net().IdIRC1->Connected());
            continue;
        }
        EXPECT_TRUE(WaitForStatusLine("*** Logged in as carol", 10000)) << server.Log();
    }
}

} // namespace
