// Connecting over TLS from the window: the connect dialog's box, the status bar's padlock, the
// question about a certificate the system does not trust (one at a time, No by default, small
// and on its own lines whatever the certificate holds), and pins that hold.
#include "ConnectionFixture.h"
#include "FakeIrcServer.h"
#include "NewServerUnit.h"
#include "OptionsUnit.h"
#include "QtDialogs.h"
#include "ServerLogins.h"
#include "TestCertificates.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cstdlib>

namespace {

using norvale::test::CertificateFiles;
using norvale::test::FakeIrcServer;
using norvale::test::TestCertificates;
using testsupport::DialogCall;

const TestCertificates& Certificates() {
    return TestCertificates::Get();
}

FakeIrcServer::Tls Serving(const CertificateFiles& files) {
    return {files.certificate, files.key};
}

class SecureConnectionTest : public ConnectionTest {
protected:
    static void SetUpTestSuite() {
        // The engine trusts what OpenSSL's default paths name: here, the test authority alone.
        ASSERT_EQ(::setenv("SSL_CERT_FILE", Certificates().caFile.c_str(), 1), 0);
        ASSERT_EQ(::setenv("SSL_CERT_DIR", Certificates().folder.c_str(), 1), 0);
    }

    // Connects through the connect dialog with the TLS box as given; `answers` scripts what is
    // asked after the dialog.
    void ConnectThroughDialog(const FakeIrcServer& server, bool tls,
                              const QString& certificate = QString(),
                              const std::function<void()>& answers = {}) {
        dialogs.AnswerModal([=, this, &server](QDialog&) {
            FillLogin("127.0.0.1", QString::number(server.Port()), "", "alice");
            form->LoginForm->TlsChk->setChecked(tls);
            form->LoginForm->Certificate->setText(certificate);
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
        if (answers)
            answers();
        form->GoConnectBtnClick();
    }
    bool PadlockShown() const { return form->SecurePanel->isVisibleTo(form.get()); }
    QString StoredPin(const FakeIrcServer& server) const {
        return TServerLogins(folder.Path()).Find("127.0.0.1", server.Port()).pin;
    }
};

TEST_F(SecureConnectionTest, ATrustedServerShowsThePadlockAndTheProtocolUntilTheEnd) {
    form->OptionsForm()->Settings().SetSwitch("DebugInChk", true);
    const CertificateFiles& client = Certificates().client;
    FakeIrcServer server(Serving(Certificates().server));
    server.SetGreeting({":irc.test NOTICE * :hello"});
    ConnectThroughDialog(server, true, QString::fromStdString(client.certificate));
    ASSERT_TRUE(WaitForWire(server, "NICK alice"));
    EXPECT_TRUE(dialogs.AllAnswersUsed()); // nothing asked: the test authority vouches for it
    EXPECT_TRUE(PadlockShown());
    EXPECT_EQ(form->SecureProtocol->text(), "TLSv1.3");
    EXPECT_TRUE(form->SecurePanel->toolTip().startsWith("Secure connection: TLSv1.3, TLS_"));
    EXPECT_FALSE(form->SecurePanel->findChild<QLabel*>("SecureIcon")->pixmap().isNull());
    EXPECT_EQ(server.ClientFingerprint(), client.fingerprint); // our certificate went along
    // What the dialog held is kept for this server.
    EXPECT_EQ(TServerLogins(folder.Path()).Find("127.0.0.1", server.Port()).certificate,
              QString::fromStdString(client.certificate));

    // The raw echo says once how the connection is secured, before its first line.
    const auto echoed = [this](const QString& text) {
        return ErrorLogMessages().indexOf(QRegularExpression("^\\[Raw IN\\]: .*" + text + "$"));
    };
    ASSERT_TRUE(WaitFor([&] { return echoed(":hello") >= 0; }));
    server.SendLine(":irc.test NOTICE * :again");
    ASSERT_TRUE(WaitFor([&] { return echoed(":again") >= 0; }));
    const QStringList secured = ErrorLogMessages().filter("Secure connection");
    ASSERT_EQ(secured.size(), 1);
    EXPECT_TRUE(secured[0].startsWith("[Raw IN]: *** Secure connection: TLSv1.3, cipher TLS_"));
    EXPECT_LT(ErrorLogMessages().indexOf(secured[0]), echoed(":hello"));

    // "Add to Favorites..." proposes the port with the mark that keeps the connection secure.
    QString proposedPort;
    dialogs.AnswerModal([&](QDialog&) {
        proposedPort = form->NewServerForm->Port->text();
        return int(QDialog::Rejected);
    });
    form->AddtoFavorites1Click();
    EXPECT_EQ(proposedPort, "+" + QString::number(server.Port()));

    form->GoDisconnect();
    EXPECT_FALSE(PadlockShown());

    // A plain connection shows no padlock and says nothing of TLS.
    FakeIrcServer plain;
    ConnectThroughDialog(plain, false);
    ASSERT_TRUE(WaitForWire(plain, "NICK alice"));
    EXPECT_FALSE(PadlockShown());
    EXPECT_EQ(ErrorLogMessages().filter("Secure connection").size(), 1);
}

// The server asks for our client certificate: it gets it only once the user trusts its own.
TEST_F(SecureConnectionTest, ASelfSignedCertificateIsTrustedOnlyWhenTheUserSaysSo) {
    const CertificateFiles& selfSigned = Certificates().selfSigned;
    const QString client = QString::fromStdString(Certificates().client.certificate);
    FakeIrcServer server(Serving(selfSigned));
    const QString address = "127.0.0.1:" + QString::number(server.Port());
    const QString refusal = "The server's certificate is not trusted: self-signed certificate";

    // No (the default): the refusal stands, nothing of ours was sent and nothing is pinned.
    ConnectThroughDialog(server, true, client, [this] { dialogs.AnswerYesNoWarning(false); });
    ASSERT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_TRUE(StatusLines().contains(refusal));
    const DialogCall question = dialogs.Calls().back();
    EXPECT_EQ(question.kind, "AskYesNoWarning");
    EXPECT_EQ(question.caption, "Certificate Not Trusted");
    EXPECT_TRUE(question.text.startsWith(refusal + "\n\nServer: " + address));
    EXPECT_TRUE(question.text.contains(QString::fromStdString(selfSigned.fingerprint)));
    EXPECT_TRUE(question.text.contains("Trust this one certificate for " + address + "?"));
    // The error log has the certificate's details, the status view the plain words.
    const QStringList failures = ErrorLogMessages().filter("CONNECT FAILED: Host: 127.0.0.1");
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("subject CN=")) << failures[0].toStdString();
    ASSERT_TRUE(server.WaitForClient() && server.WaitForClientGone());
    EXPECT_EQ(server.ClientFingerprint(), "");
    EXPECT_EQ(server.Received().Count(), 0u);
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    EXPECT_TRUE(StoredPin(server).isEmpty());

    // Yes: pinned for this server, and connected again at once, with our certificate.
    ConnectThroughDialog(server, true, client, [this] { dialogs.AnswerYesNoWarning(true); });
    ASSERT_TRUE(WaitForWire(server, "NICK alice"));
    EXPECT_TRUE(PadlockShown());
    EXPECT_EQ(server.ClientFingerprint(), Certificates().client.fingerprint);
    EXPECT_EQ(StoredPin(server), QString::fromStdString(selfSigned.fingerprint));
    EXPECT_EQ(TServerLogins(folder.Path()).Find("127.0.0.1", server.Port() + 1).pin, "");
    form->GoDisconnect();

    // The next connect asks nothing.
    const qsizetype asked = dialogs.Calls().size();
    ConnectThroughDialog(server, true, client);
    ASSERT_TRUE(WaitForWire(server, "NICK alice") && server.WaitForClient(3));
    EXPECT_TRUE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(dialogs.Calls().size(), asked + 1); // the connect dialog alone
}

// A certificate made to flood or forge the question: 1,200 names, the first holding CR LF and a
// line of the question's own. The question, the status view and the error log name a few of
// them on one line; the question stays small.
TEST_F(SecureConnectionTest, ACertificatesNamesAreFewAndOnOneLineWhereverTheyAreShown) {
    const CertificateFiles& crowded = Certificates().crowded;
    FakeIrcServer server(Serving(crowded));
    ConnectThroughDialog(server, true, {}, [this] { dialogs.AnswerYesNoWarning(false); });
    ASSERT_TRUE(dialogs.AllAnswersUsed());
    const QString names = "spoof.example\\x0D\\x0AServer: 127.0.0.1, name2.example, "
                          "name3.example, name4.example, name5.example and 1195 more";
    const QString refusal = "The server's certificate was issued for " + names + ", not 127.0.0.1";
    const DialogCall question = dialogs.Calls().back();
    EXPECT_TRUE(question.text.startsWith(refusal + "\n\nServer: 127.0.0.1:"))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QString::fromStdString(crowded.fingerprint)));
    EXPECT_LT(question.text.size(), 600);
    const auto linesStartingServer = [](const QStringList& lines) {
        return lines.filter(QRegularExpression("^Server: ")).size();
    };
    EXPECT_EQ(linesStartingServer(question.text.split('\n')), 1);
    EXPECT_TRUE(StatusLines().contains(refusal));
    EXPECT_EQ(linesStartingServer(StatusLines()), 0);
    ASSERT_EQ(ErrorLogMessages().filter(refusal).size(), 1);
    EXPECT_EQ(linesStartingServer(ErrorLogMessages()), 0);

    // As the desktop shows it: No the default, and short enough for any screen.
    QTimer poll;
    int height = 0;
    bool noIsDefault = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            height = box->sizeHint().height();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start(5);
    EXPECT_FALSE(
        platform::QtDialogs().AskYesNoWarning(form.get(), question.caption, question.text));
    EXPECT_TRUE(noIsDefault);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 400);
}

TEST_F(SecureConnectionTest, AChangedCertificateIsRefusedWithBothFingerprints) {
    const TestCertificates& c = Certificates();
    FakeIrcServer server(Serving(c.changed));
    ASSERT_TRUE(TServerLogins(folder.Path())
                    .Store("127.0.0.1", server.Port(),
                           {"", "", "", QString::fromStdString(c.selfSigned.fingerprint)}));
    const QString refusal = QString::fromStdString(
        "The server's certificate has changed: it was " + c.selfSigned.fingerprint +
        ", it is now " + c.changed.fingerprint + ". The connection was refused.");

    ConnectThroughDialog(server, true, {}, [this] { dialogs.AnswerYesNoWarning(false); });
    ASSERT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_TRUE(StatusLines().contains(refusal));
    const DialogCall warning = dialogs.Calls().back();
    EXPECT_EQ(warning.kind, "AskYesNoWarning");
    EXPECT_EQ(warning.caption, "Certificate Changed");
    EXPECT_TRUE(warning.text.startsWith(refusal));
    EXPECT_TRUE(warning.text.endsWith("\n\nReplace the pinned certificate with the new one?"));
    EXPECT_TRUE(server.WaitForClientGone());
    EXPECT_EQ(server.Received().Count(), 0u);
    EXPECT_FALSE(form->Net().IdIRC1->Connected());
    EXPECT_EQ(StoredPin(server), QString::fromStdString(c.selfSigned.fingerprint));

    // Replacing it, against the default, connects with the new one pinned.
    ConnectThroughDialog(server, true, {}, [this] { dialogs.AnswerYesNoWarning(true); });
    ASSERT_TRUE(WaitForWire(server, "NICK alice"));
    EXPECT_EQ(StoredPin(server), QString::fromStdString(c.changed.fingerprint));
}

// A certificate refused on a try of the reconnect is asked about once: while the question is
// open the tries wait, and after a No they stop until the user connects himself. A Yes goes on
// with the reconnect, back into the room.
TEST_F(SecureConnectionTest, ARefusedCertificateStopsTheReconnectAndIsAskedAboutOnce) {
    const TestCertificates& c = Certificates();
    form->Net().SpeedUpConnectionTimers(100);
    for (const bool trust : {false, true}) {
        SCOPED_TRACE(trust ? "Yes" : "No");
        FakeIrcServer server(Serving(c.selfSigned));
        server.SetGreeting({":irc.test 004 alice irc.test v1 iosw biklmnopstv"});
        const auto pin = [&](const std::string& fingerprint) {
            ASSERT_TRUE(TServerLogins(folder.Path())
                            .Store("127.0.0.1", server.Port(),
                                   {"", "", "", QString::fromStdString(fingerprint)}));
        };
        pin(c.selfSigned.fingerprint);
        ConnectThroughDialog(server, true);
        ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })); // welcomed
        form->JoinRoom("#room", "");
        ASSERT_TRUE(WaitForWire(server, "JOIN #room"));
        server.SendLine(":alice!a@127.0.0.1 JOIN #room");
        ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#room") != nullptr; }));

        // The pin no longer matches what the server shows, as when its certificate changed.
        pin(c.changed.fingerprint);
        const qsizetype asked = dialogs.Calls().size();
        bool waitingWhileAsked = true;
        dialogs.AnswerYesNoWarning([&] {
            waitingWhileAsked = form->Net().WaitingToReconnect();
            return trust;
        });
        server.CloseClient();
        ASSERT_TRUE(WaitFor([&] { return dialogs.AllAnswersUsed(); }))
            << StatusLines().join("\n").toStdString();
        EXPECT_FALSE(waitingWhileAsked);
        EXPECT_EQ(dialogs.Calls().size(), asked + 1);
        EXPECT_EQ(dialogs.Calls().back().caption, "Certificate Changed");
        if (!trust) {
            EXPECT_FALSE(form->Net().WaitingToReconnect());
            EXPECT_EQ(form->GoConnectBtn->text(), "  Connect  ");
            EXPECT_FALSE(StatusLines().contains("*** Reconnecting in 4 s (try 2)..."));
            EXPECT_TRUE(server.WaitForClient(2)); // the refused try counts once its handshake ended
            EXPECT_EQ(server.ClientCount(), 2u);
            EXPECT_EQ(StoredPin(server), QString::fromStdString(c.changed.fingerprint));
            continue;
        }
        const auto joins = [&] {
            const auto lines = server.Received().Lines();
            return std::count(lines.begin(), lines.end(), "JOIN #room");
        };
        ASSERT_TRUE(WaitFor([&] { return joins() == 2; }));
        EXPECT_EQ(server.ClientCount(), 3u);
        EXPECT_EQ(StoredPin(server), QString::fromStdString(c.selfSigned.fingerprint));
        form->GoDisconnect();
    }
}

// A plain link to the port of a server whose account is saved, after a server password was given
// for a secure connection there: a man in the middle answering in plain text, offering account
// login, gets neither password, and the status view says why the user is not logged in.
TEST_F(SecureConnectionTest, SavedSecretsNeverGoOverAPlainConnection) {
    FakeIrcServer server;
    // A TLS client reads this greeting as no TLS at all and gives up at once.
    server.SetGreeting({":irc.test NOTICE * :plain text here"});
    server.AddReply("CAP LS 302", {":irc.test CAP * LS :sasl=PLAIN"});
    server.AddReply("CAP REQ :sasl", {":irc.test CAP alice ACK :sasl"});
    server.AddReply("CAP END", {":irc.test 001 alice :Welcome alice",
                                ":irc.test 004 alice irc.test v1 iosw biklmnopstv"});
    server.AddReply("USER ", {":irc.test 001 alice :Welcome alice",
                              ":irc.test 004 alice irc.test v1 iosw biklmnopstv"});
    ASSERT_TRUE(TServerLogins(folder.Path())
                    .Store("127.0.0.1", server.Port(), {"carol", "s3cret", "", ""}));
    // The server password, given for a secure connection to this port (which fails).
    dialogs.AnswerModal([&](QDialog&) {
        FillLogin("127.0.0.1", QString::number(server.Port()), "", "alice");
        form->LoginForm->ShowServerLogin(); // the saved account, as when the user leaves the port
        form->LoginForm->TlsChk->setChecked(true);
        form->LoginForm->Password->setText("srvpw");
        form->LoginForm->GoBtnClick();
        return form->LoginForm->result();
    });
    form->GoConnectBtnClick();
    ASSERT_TRUE(WaitForStatusLine("*** CONNECT FAILED: Connection to 127.0.0.1 Failed..."));

    form->OptionsForm()->Settings().SetText("DefaultNickname", "alice");
    form->ConnectToLink("127.0.0.1", server.Port(), "", false);
    ASSERT_TRUE(WaitFor([&] { return form->GoRoomsBtn->isEnabled(); })); // welcomed
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    for (const std::string& line : server.Received().Lines()) {
        for (const std::string secret : {"PASS", "AUTHENTICATE", "CAP REQ :sasl"})
            EXPECT_NE(line.rfind(secret, 0), 0u) << line;
    }
    EXPECT_TRUE(WaitForWire(server, "NICK alice"));
    EXPECT_TRUE(StatusLines().contains("*** The server password is not sent: it was given for "
                                       "another connection, and this one is not encrypted."));
    EXPECT_TRUE(StatusLines().contains("*** Not logging in as carol: its password was saved or "
                                       "given for another connection, and this one is not "
                                       "encrypted."));
}

} // namespace
