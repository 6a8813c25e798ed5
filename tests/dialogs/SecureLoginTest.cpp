// The connect dialog's TLS box, account fields and client certificate, where its secrets may
// go, and "+port" entries in the server dialogs.
#include "LoginSecrets.h"
#include "LoginUnit.h"
#include "NewServerUnit.h"
#include "ServerLogins.h"
#include "ServersUnit.h"

#include "QtPrinting.h"
#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedDialogs;
using testsupport::TempProgramFolder;

struct SecureDialogs {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    TServerListFiles lists{folder.Path(), dialogs};
    TServerLogins logins{folder.Path()};
    TNewServerForm newServer{dialogs, lists};
    TServersForm browser{dialogs, lists, newServer};
    TLoginForm login{dialogs};
    SecureDialogs() {
        login.SetServerBrowser(&browser);
        login.SetServerLogins(&logins);
    }
    QStringList AccountFields() const {
        return {login.Account->text(), login.AccountPassword->text(), login.Certificate->text()};
    }
    // Types into a field and leaves it, as the user does.
    void TypeInto(QLineEdit* field, const QString& text) {
        login.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&login));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
};

TEST(SecureLogin, PortsWithTheMarkOr6697TickTheTlsBox) {
    struct Case {
        const char* name;
        QString port;
        QString shown;
        bool tls;
    };
    const Case cases[] = {
        {"marked", "+7000", "7000", true},
        {"6697 unmarked", "6697", "6697", true},
        {"plain", "6667", "6667", false},
        {"marked 6697", "+6697", "6697", true},
    };
    SecureDialogs d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.login.TlsChk->setChecked(!c.tls); // what the last entry left is replaced
        d.login.ApplyServerEntry({"irc.a.net", c.port, "--", "--"});
        EXPECT_EQ(d.login.ServerPort->text(), c.shown);
        EXPECT_EQ(d.login.UseTls(), c.tls);
    }

    // Typing 6697 ticks the box; the user may untick it, and the connection is then plain.
    d.login.show();
    d.login.ApplyServerEntry({"irc.a.net", "6667", "--", "--"});
    d.TypeInto(d.login.ServerPort, "6697");
    EXPECT_TRUE(d.login.UseTls());
    d.login.TlsChk->setChecked(false);
    d.login.Username->setText("alice");
    d.login.GoBtnClick();
    EXPECT_EQ(d.login.result(), QDialog::Accepted);
    EXPECT_FALSE(d.login.UseTls());
    EXPECT_EQ(d.login.ServerPort->text(), "6697");

    // A marked port put into the field by the program passes the check and becomes the box.
    d.login.ServerPort->setText("+7000");
    d.login.GoBtnClick();
    EXPECT_EQ(d.login.ServerPort->text(), "7000");
    EXPECT_TRUE(d.login.UseTls());

    d.login.ResetBtnClick();
    EXPECT_EQ(d.login.ServerPort->text(), "6667");
    EXPECT_FALSE(d.login.UseTls());
    EXPECT_TRUE(d.dialogs.Messages().isEmpty());
}

TEST(SecureLogin, AccountFieldsComeFromTheChosenOrTypedServersRecord) {
    SecureDialogs d;
    ASSERT_TRUE(d.logins.Store("irc.a.net", 6697, {"alice", "pw a", "/certs/a.pem", ""}));
    ASSERT_TRUE(d.logins.Store("irc.b.net", 6667, {"bob", "pw b", "", "AA:BB"}));
    d.login.show();

    // A list entry: its record, port mark or not.
    d.login.ApplyServerEntry({"irc.a.net", "+6697", "--", "--"});
    EXPECT_EQ(d.AccountFields(), QStringList({"alice", "pw a", "/certs/a.pem"}));
    // Another entry without a record: nothing of the first server's carries over.
    d.login.ApplyServerEntry({"irc.c.net", "6667", "--", "--"});
    EXPECT_EQ(d.AccountFields(), QStringList({"", "", ""}));

    // A typed server: its record once host and port are left.
    d.TypeInto(d.login.ServerHost, "irc.b.net");
    EXPECT_EQ(d.AccountFields(), QStringList({"bob", "pw b", ""}));
    d.TypeInto(d.login.ServerPort, "7000"); // no record for this port
    EXPECT_EQ(d.AccountFields(), QStringList({"", "", ""}));

    // What the user typed for a server without a record stays while they type its address.
    d.login.Account->setText("carol");
    d.TypeInto(d.login.ServerHost, "irc.new.net");
    d.TypeInto(d.login.ServerPort, "6697");
    EXPECT_EQ(d.login.SaslAccount(), "carol");
    EXPECT_TRUE(d.login.UseTls());

    // Both passwords show each character as "*".
    d.login.AccountPassword->setText("pw b");
    d.login.Password->setText("pw");
    EXPECT_EQ(d.login.AccountPassword->displayText(), "****");
    EXPECT_EQ(d.login.Password->displayText(), "**");
}

TEST(SecureLogin, TheCertificateIsChosenThroughTheFileQuestionAndMustExist) {
    SecureDialogs d;
    d.folder.Write("me.pem", "-----BEGIN CERTIFICATE-----\n");
    d.login.show();
    d.login.ServerHost->setText("irc.a.net");
    d.login.Username->setText("alice");

    d.dialogs.AnswerOpenFile(std::nullopt); // cancelled: the field stays as it was
    d.login.CertificateBtnClick();
    EXPECT_EQ(d.login.ClientCertificate(), "");
    d.dialogs.AnswerOpenFile(d.folder.FilePath("me.pem"));
    QTest::mouseClick(d.login.CertificateBtn, Qt::LeftButton);
    EXPECT_EQ(d.login.ClientCertificate(), d.folder.FilePath("me.pem"));
    ASSERT_EQ(d.dialogs.Calls().size(), 2);
    EXPECT_EQ(d.dialogs.Calls()[1].text,
              QDir::homePath() + "|PEM Certificates (*.pem *.crt)"); // starts at home
    d.login.GoBtnClick();
    EXPECT_EQ(d.login.result(), QDialog::Accepted);

    d.login.setResult(QDialog::Rejected);
    d.login.Certificate->setText(d.folder.FilePath("gone.pem"));
    d.login.GoBtnClick();
    EXPECT_NE(d.login.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"The Client Certificate File Was Not Found:\n" +
                                                d.folder.FilePath("gone.pem")});
    EXPECT_EQ(d.login.focusWidget(), d.login.Certificate);
}

TEST(SecureLogin, ASecretGoesOverTlsOrToThePlainConnectionItWasGivenFor) {
    const TConnectionTarget secure{"irc.a.net", 6697, true};
    const TConnectionTarget plain{"irc.a.net", 6697, false};
    const TConnectionTarget other{"irc.b.net", 6667, false};
    TLoginSecrets secrets;
    EXPECT_TRUE(secrets.ServerPasswordGoesTo(secure));
    EXPECT_FALSE(secrets.ServerPasswordGoesTo(plain));

    // The server password: given for a secure connection, it never goes in clear, even to the
    // same port; given for a plain one, it goes there and to no other plain one.
    secrets.PasswordTyped();
    secrets.Confirmed(secure);
    EXPECT_FALSE(secrets.ServerPasswordGoesTo(plain));
    secrets.PasswordTyped();
    secrets.Confirmed(plain);
    EXPECT_TRUE(secrets.ServerPasswordGoesTo(plain));
    secrets.Confirmed(other); // the dialog closed for another server, the password untouched
    EXPECT_FALSE(secrets.ServerPasswordGoesTo(other));
    EXPECT_TRUE(secrets.ServerPasswordGoesTo(plain));

    // The account: a saved record's goes over TLS alone; one typed goes where it was given.
    secrets.AccountFilled();
    EXPECT_FALSE(secrets.AccountGivenFor(plain));
    EXPECT_FALSE(secrets.AccountPasswordGoesTo(plain));
    EXPECT_TRUE(secrets.AccountPasswordGoesTo(secure));
    secrets.AccountTyped();
    EXPECT_TRUE(secrets.AccountGivenFor(plain));
    secrets.Confirmed(plain);
    EXPECT_TRUE(secrets.AccountPasswordGoesTo(plain));
    EXPECT_FALSE(secrets.AccountPasswordGoesTo(other));
    EXPECT_TRUE(secrets.AccountGivenFor(plain)); // asked about again at the next Connect
    secrets.AccountFilled();                     // another server's record replaces it
    EXPECT_FALSE(secrets.AccountPasswordGoesTo(plain));
}

// The dialog warns before an account password goes unencrypted, No by default; a saved one is
// never offered for a plain connection.
TEST(SecureLogin, AnAccountPasswordForAPlainConnectionIsSentOnlyWhenTheUserSaysSo) {
    SecureDialogs d;
    ASSERT_TRUE(d.logins.Store("irc.a.net", 6697, {"carol", "saved pw", "", ""}));
    d.login.show();
    d.login.Username->setText("alice");
    d.login.ApplyServerEntry({"irc.a.net", "6697", "--", "--"});
    const TConnectionTarget plain{"irc.a.net", 6697, false};
    const auto connect = [&] {
        d.login.setResult(QDialog::Rejected);
        d.login.GoBtnClick();
        const bool accepted = d.login.result() == QDialog::Accepted;
        d.login.show(); // opened again, as for the next connect
        return accepted;
    };

    // The saved account, TLS unticked: no question, for it will not be sent.
    d.login.TlsChk->setChecked(false);
    EXPECT_TRUE(connect());
    EXPECT_TRUE(d.dialogs.Calls().isEmpty());
    EXPECT_FALSE(d.login.Secrets().AccountPasswordGoesTo(plain));

    // Typed for this plain connection: asked; No keeps the dialog open at the TLS box.
    d.TypeInto(d.login.AccountPassword, "typed pw");
    d.dialogs.AnswerYesNoWarning(false);
    EXPECT_FALSE(connect());
    ASSERT_EQ(d.dialogs.Calls().size(), 1);
    EXPECT_EQ(d.dialogs.Calls()[0].caption, "Unencrypted Login");
    EXPECT_TRUE(d.dialogs.Calls()[0].text.startsWith(
        "The connection to irc.a.net:6697 is not encrypted: the password of account carol"));
    EXPECT_EQ(d.login.focusWidget(), d.login.TlsChk);
    EXPECT_FALSE(d.login.Secrets().AccountPasswordGoesTo(plain));
    d.dialogs.AnswerYesNoWarning(true);
    EXPECT_TRUE(connect());
    EXPECT_TRUE(d.login.Secrets().AccountPasswordGoesTo(plain));

    // Over TLS nothing is asked.
    d.login.TlsChk->setChecked(true);
    EXPECT_TRUE(connect());
    EXPECT_EQ(d.dialogs.Calls().size(), 2);
}

TEST(SecureLogin, TheAddServerDialogTakesAMarkedPortAndTheBrowserShowsItAsStored) {
    SecureDialogs d;
    d.dialogs.AnswerModal([&](QDialog&) {
        d.newServer.show();
        d.newServer.Port->clear();
        d.newServer.Port->setFocus();
        QTest::keyClicks(d.newServer.Port, "+6+6a97123"); // a "+" only first; five digits
        EXPECT_EQ(d.newServer.Port->text(), "+66971");
        QTest::keyClick(d.newServer.Port, Qt::Key_Backspace);
        d.newServer.OkBtnClick();
        return d.newServer.result();
    });
    d.newServer.AddServerFromDialog(ServerListKind::Servers, "Server", "Add New Server",
                                    {"irc.a.net", "6667", "", ""});
    EXPECT_EQ(d.folder.Read("servers.ini"), "irc.a.net +6697 -- --\r\n");
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"New Server has been Added"});

    d.dialogs.AnswerModal([&](QDialog&) {
        EXPECT_EQ(d.browser.ServerListView->topLevelItem(0)->text(1), "+6697");
        return int(QDialog::Rejected);
    });
    d.browser.BrowseServerList(ServerListKind::Servers);
}

} // namespace
