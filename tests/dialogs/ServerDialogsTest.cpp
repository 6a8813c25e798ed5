/*
 * Tests the connect dialog, the server browser and the add-server dialog, wired together over list
 * files in a temporary program folder. Tests write list files into the folder; the browser reads
 * them through TServerListFiles and shows them as rows. A chosen row comes back from
 * BrowseServerList as a ServerEntry, which the connect dialog applies to its fields. Modal runs
 * and questions are answered by callbacks queued on ScriptedDialogs, which also records every
 * message and call. Each answer must be queued before the call that opens its dialog.
 */
#include "LoginUnit.h"
#include "NewServerUnit.h"
#include "ServersUnit.h"

#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedDialogs;
using testsupport::TempProgramFolder;

// The three server dialogs wired as the program wires them, on a temporary program folder.
struct ServerDialogs {
    // Members are built in the order they are declared, and the later members are built from the
    // earlier ones. The folder and dialogs must therefore stay above lists, newServer, browser and
    // login, or those would receive objects not yet constructed.
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    TServerListFiles lists{folder.Path(), dialogs};
    TNewServerForm newServer{dialogs, lists};
    TServersForm browser{dialogs, lists, newServer};
    TLoginForm login{dialogs};
    // Linking the browser lets the connect dialog's Favorites and Servers buttons open it.
    ServerDialogs() { login.SetServerBrowser(&browser); }

    // Each row is joined into one string in column order: host, port, description, channel. That
    // order differs from the file's. For example, the file line "irc.a.net 7000 #x About a"
    // becomes "irc.a.net|7000|About a|#x".
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < browser.ServerListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = browser.ServerListView->topLevelItem(i);
            rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join('|');
        }
        return rows;
    }
};

// The difference in lightness between the background of a row's port cell (its commonest
// colour) and the colour furthest from it (its text): near 0, the text cannot be seen. The
// port cell has no picture to stand out instead of the text.
int RowContrast(QTreeWidget& view, QTreeWidgetItem* row) {
    // Column 1 is the port cell. visualRect is in viewport coordinates, so the picture is grabbed
    // from the viewport and not from the view itself.
    const int rowIndex = view.indexOfTopLevelItem(row);
    const QRect area = view.visualRect(view.model()->index(rowIndex, 1));
    const QImage image = view.viewport()->grab(area).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // If the grabbed area is empty, no pixels are counted, and the function returns 0.
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, std::abs(qGray(it.key()) - qGray(background)));
    return contrast;
}

// Each failing case breaks several fields at once but expects only the first check's message.
// "host first", for instance, also has port 1, channel "x", no nickname and the password "a b".
// This proves the checks run in order: host, port, channel, nickname, password. The "all good"
// case shows the text written back: the host trimmed and lowercased, an empty port turned into
// 6667, and an all-space password emptied.
TEST(LoginForm, ConnectChecksFieldsInOrderAndWritesNormalisedTextBack) {
    struct Case {
        const char* name;
        QString host, port, channel, nickname, password;
        QString message;        // empty: the dialog closes with OK
        const char* focusField; // field holding the focus after a failure
    };
    const Case cases[] = {
        {"all good", " IRC.Example.NET ", "", "", "alice", "   ", "", nullptr},
        {"host first", "localhost", "1", "x", "", "a b",
         "You must enter a valid Server Host Name!\nE.g. irc.somedomain.com", "ServerHost"},
        {"port second", "irc.a.net", "1023", "x", "", "",
         "You must enter a valid Server TCP/IP Port Number (1024-65536)\nE.g. 6667 (Default)",
         "ServerPort"},
        {"channel third", "irc.a.net", "6667", "#", "", "",
         "You must enter a valid Channel Name (Too Short!)\nE.g. #somechannelname", "Channel"},
        {"nickname fourth", "irc.a.net", "6667", "", "", "",
         "You must enter a valid Chat Username/Nickname (NO Spaces!)\nE.g. Myusername", "Username"},
        {"password last", "irc.a.net", "6667", "#ok", "bob", "zebra fish",
         "Enter a valid Password (NO Spaces!)\nE.g. Zebrafish47", "Password"},
    };
    // A fresh ScriptedDialogs and form for each case keeps messages and the dialog result from
    // carrying over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        TLoginForm login(dialogs);
        login.show();
        login.ServerHost->setText(c.host);
        login.ServerPort->setText(c.port);
        login.Channel->setText(c.channel);
        login.Username->setText(c.nickname);
        login.Password->setText(c.password);
        login.GoBtnClick();
        if (c.message.isEmpty()) {
            EXPECT_EQ(login.result(), QDialog::Accepted);
            EXPECT_TRUE(dialogs.Messages().isEmpty());
            EXPECT_EQ(login.ServerHost->text(), "irc.example.net");
            EXPECT_EQ(login.ServerPort->text(), "6667");
            EXPECT_EQ(login.Password->text(), "");
        } else {
            EXPECT_NE(login.result(), QDialog::Accepted);
            EXPECT_EQ(dialogs.Messages(), QStringList{c.message});
            ASSERT_NE(login.focusWidget(), nullptr);
            // Focus is compared by objectName, so the form's fields must keep these exact object
            // names.
            EXPECT_EQ(login.focusWidget()->objectName(), QString(c.focusField));
        }
    }
}

// keyClicks passes through the typing rules, unlike setText. "IRC.Example.NET" is lowercased to 15
// characters, so only 10 of the 30 x's fit under the 25-character cap.
TEST(LoginForm, TypingRulesLimitOnlyWhatIsTyped) {
    ScriptedDialogs dialogs;
    TLoginForm login(dialogs);
    login.show();
    login.ServerHost->clear();
    QTest::keyClicks(login.ServerHost, "IRC.Example.NET");
    EXPECT_EQ(login.ServerHost->text(), "irc.example.net");
    QTest::keyClicks(login.ServerHost, QString(30, 'x'));
    EXPECT_EQ(login.ServerHost->text().size(), 25);

    login.ServerPort->clear();
    // The letter is dropped and only five digits are kept: 6,6,6,7,9 out of 6,6,6,7,9,9,9 gives
    // "66679".
    QTest::keyClicks(login.ServerPort, "66a67999");
    EXPECT_EQ(login.ServerPort->text(), "66679");

    // This host has 44 characters, more than the typing cap of 25. Set by the program, it is kept
    // whole, and Backspace still removes a character from it.
    const QString longHost = "irc." + QString(36, 'h') + ".net";
    login.ApplyServerEntry({longHost, "6667", "--", "--"});
    EXPECT_EQ(login.ServerHost->text(), longHost);
    QTest::keyClick(login.ServerHost, Qt::Key_Backspace);
    EXPECT_EQ(login.ServerHost->text(), longHost.chopped(1));
}

// Applying an entry shows "--" as an empty channel and description and clears the server password,
// but keeps the nickname. Reset empties host, channel and description and puts the port back to
// 6667. It leaves the nickname and password as they were.
TEST(LoginForm, ApplyEntryAndResetTouchOnlyTheirFields) {
    ScriptedDialogs dialogs;
    TLoginForm login(dialogs);
    login.Username->setText("alice");
    login.Password->setText("secret");
    login.ApplyServerEntry({"irc.a.net", "7000", "--", "--"});
    EXPECT_EQ(login.ServerHost->text(), "irc.a.net");
    EXPECT_EQ(login.ServerPort->text(), "7000");
    EXPECT_EQ(login.Channel->text(), "");
    EXPECT_EQ(login.ServerDescription->text(), "");
    EXPECT_EQ(login.Password->text(), "");
    EXPECT_EQ(login.Username->text(), "alice");

    login.ApplyServerEntry({"irc.b.net", "6667", "#fish", "About fish"});
    login.Password->setText("secret");
    login.ResetBtnClick();
    EXPECT_EQ(login.ServerHost->text(), "");
    EXPECT_EQ(login.ServerPort->text(), "6667");
    EXPECT_EQ(login.Channel->text(), "");
    EXPECT_EQ(login.ServerDescription->text(), "");
    EXPECT_EQ(login.Username->text(), "alice");
    EXPECT_EQ(login.Password->text(), "secret");
}

// A new ServerDialogs for each kind makes each run start with empty lists. The Update button shows
// only for Servers and is disabled for both kinds. A rejected browse returns no entry.
TEST(ServersForm, EmptyListsAndTheUpdateButton) {
    for (auto kind : {ServerListKind::Favorites, ServerListKind::Servers}) {
        ServerDialogs d;
        d.dialogs.AnswerModal([&](QDialog&) {
            EXPECT_EQ(d.browser.windowTitle(), ServerListWord(kind));
            EXPECT_EQ(d.browser.Prompt->text(), ServerListWord(kind));
            EXPECT_EQ(d.browser.Details->text(),
                      "You currently do not have any " + ServerListWord(kind) + " to display.");
            EXPECT_FALSE(d.browser.GoBtn->isEnabled());
            EXPECT_FALSE(d.browser.DelBtn->isEnabled());
            EXPECT_EQ(d.browser.UpdateBtn->isVisibleTo(&d.browser),
                      kind == ServerListKind::Servers);
            EXPECT_FALSE(d.browser.UpdateBtn->isEnabled());
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(d.browser.BrowseServerList(kind).has_value());
    }
}

TEST(ServersForm, SelectingShowsDetailsAndChoosesTheRowAsShown) {
    ServerDialogs d;
    // The file lists irc.b.net first, but the rows show irc.a.net first. Row 1 is therefore
    // irc.b.net, and its "--" channel is returned as stored.
    d.folder.Write("servers.ini", "irc.b.net 6667 -- About b\r\nirc.a.net 7000 #x About a\r\n");
    d.dialogs.AnswerModal([&](QDialog&) {
        EXPECT_EQ(d.Rows(),
                  QStringList({"irc.a.net|7000|About a|#x", "irc.b.net|6667|About b|--"}));
        d.browser.ServerListView->topLevelItem(1)->setSelected(true);
        EXPECT_EQ(d.browser.Details->text(),
                  "Server: irc.b.net   Port: 6667   Default Channel: --\nAbout b");
        EXPECT_TRUE(d.browser.GoBtn->isEnabled());
        d.browser.GoBtnClick();
        return d.browser.result();
    });
    EXPECT_EQ(d.browser.BrowseServerList(ServerListKind::Servers),
              (ServerEntry{"irc.b.net", "6667", "--", "About b"}));

    // A double click chooses as Select does.
    d.dialogs.AnswerModal([&](QDialog&) {
        QTreeWidgetItem* row = d.browser.ServerListView->topLevelItem(0);
        row->setSelected(true);
        // The signal is emitted directly, so this relies on the browser's own connection to
        // itemDoubleClicked and not on mouse handling.
        emit d.browser.ServerListView->itemDoubleClicked(row, 0);
        return d.browser.result();
    });
    EXPECT_EQ(d.browser.BrowseServerList(ServerListKind::Servers)->host, "irc.a.net");
}

// Confirm answered No leaves the row in place; Yes removes it and the details show the empty-list
// text. Deleting the last line leaves faves.ini present but empty.
TEST(ServersForm, DeleteAsksThenRebuildsTheRows) {
    ServerDialogs d;
    d.folder.Write("faves.ini", "irc.a.net 6667 -- --\r\n");
    d.dialogs.AnswerModal([&](QDialog&) {
        d.browser.ServerListView->topLevelItem(0)->setSelected(true);
        d.dialogs.AnswerConfirm(false);
        d.browser.DelBtnClick();
        EXPECT_EQ(d.Rows().size(), 1);

        d.dialogs.AnswerConfirm(true);
        d.browser.DelBtnClick();
        EXPECT_TRUE(d.Rows().isEmpty());
        EXPECT_EQ(d.browser.Details->text(), "You currently do not have any Favorites to display.");
        return int(QDialog::Rejected);
    });
    d.browser.BrowseServerList(ServerListKind::Favorites);
    const auto calls = d.dialogs.Calls();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[1].kind, "Confirm");
    EXPECT_EQ(calls[1].text, "Are you sure you want to Delete 'irc.a.net(6667) --'?");
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"The selected Item has been Deleted."});
    EXPECT_TRUE(d.folder.Exists("faves.ini"));
    EXPECT_EQ(d.folder.Read("faves.ini"), "");
}

TEST(ServersForm, DeletingALineRemovedByHandChangesNothing) {
    ServerDialogs d;
    d.folder.Write("faves.ini", "irc.a.net 6667 -- --\r\n");
    d.dialogs.AnswerModal([&](QDialog&) {
        d.browser.ServerListView->topLevelItem(0)->setSelected(true);
        // The file is replaced behind the open browser while its old row is selected. Deleting
        // that row then shows no message and leaves the new file exactly as written, and one row
        // still shows.
        d.folder.Write("faves.ini", "irc.z.net 6667 -- --\r\n");
        d.dialogs.AnswerConfirm(true);
        d.browser.DelBtnClick();
        EXPECT_EQ(d.Rows().size(), 1);
        return int(QDialog::Rejected);
    });
    d.browser.BrowseServerList(ServerListKind::Favorites);
    EXPECT_TRUE(d.dialogs.Messages().isEmpty());
    EXPECT_EQ(d.folder.Read("faves.ini"), "irc.z.net 6667 -- --\r\n");
}

TEST(ServersForm, AddShowsTheNewRowBeforeTheSuccessMessage) {
    ServerDialogs d;
    d.folder.Write("faves.ini", "irc.m.net 6667 -- --\r\n");
    QStringList rowsWhenAdded;
    // The add dialog's answer is queued inside the browser's callback, just before AddBtnClick
    // opens it. Rows are read after AddBtnClick returns, while the browser is still open, so the
    // new row must already show by then.
    d.dialogs.AnswerModal([&](QDialog&) {
        d.dialogs.AnswerModal([&](QDialog&) {
            EXPECT_EQ(d.newServer.windowTitle(), "Add New Favorites");
            EXPECT_EQ(d.newServer.Port->text(), "6667");
            d.newServer.Host->setText("irc.a.net");
            d.newServer.Desc->setText("ab");
            d.newServer.OkBtnClick(); // D1 refuses two characters
            EXPECT_NE(d.newServer.result(), QDialog::Accepted);
            // An empty description passes where "ab" does not, and it is stored as "--".
            d.newServer.Desc->setText("");
            d.newServer.OkBtnClick();
            return d.newServer.result();
        });
        d.browser.AddBtnClick();
        rowsWhenAdded = d.Rows();
        return int(QDialog::Rejected);
    });
    d.browser.BrowseServerList(ServerListKind::Favorites);
    EXPECT_EQ(rowsWhenAdded, QStringList({"irc.a.net|6667|--|--", "irc.m.net|6667|--|--"}));
    EXPECT_EQ(d.dialogs.Messages(),
              QStringList({"You must enter a valid Description (Too Short! Min 3 chars)\nE.g. "
                           "Good chat room about fish.",
                           "New Favorites has been Added"}));
    EXPECT_EQ(d.folder.Read("faves.ini"), "irc.a.net 6667 -- --\r\nirc.m.net 6667 -- --\r\n");
}

TEST(NewServerForm, AFailedWriteIsNotFollowedByASuccessMessage) {
    ServerDialogs d;
    // A folder where the list file should be: the list reads as empty and cannot be written.
    ASSERT_TRUE(QDir(d.folder.Path()).mkdir("faves.ini"));
    d.dialogs.AnswerModal([&](QDialog&) {
        d.newServer.Host->setText("irc.a.net");
        d.newServer.OkBtnClick();
        return d.newServer.result();
    });
    EXPECT_FALSE(d.newServer.AddServerFromDialog(ServerListKind::Favorites, "Favorites",
                                                 "Add New Favorites", {"", "6667", "", ""}));
    EXPECT_EQ(d.dialogs.Messages(), QStringList{"Error Saving " + d.folder.FilePath("faves.ini")});
}

TEST(NewServerForm, SameServerTwiceIsRefused) {
    ServerDialogs d;
    for (int i = 0; i < 2; ++i) {
        d.dialogs.AnswerModal([&](QDialog&) {
            // An emptied port is stored as 6667. The same host, port, channel and description
            // given a second time is refused, and the file keeps one line.
            d.newServer.Port->setText("");
            d.newServer.OkBtnClick();
            return d.newServer.result();
        });
        d.newServer.AddServerFromDialog(ServerListKind::Servers, "Server", "Add New Server",
                                        {"irc.a.net", "", "#fish", "Fish talk"});
    }
    EXPECT_EQ(d.dialogs.Messages(),
              QStringList({"New Server has been Added", "Item Already Exists!"}));
    EXPECT_EQ(d.folder.Read("servers.ini"), "irc.a.net 6667 #fish Fish talk\r\n");
}

// Choosing a favorite fills host, channel and description and clears the server password. A
// rejected Servers browse clears only the description.
TEST(LoginForm, BrowserChoiceFillsTheDialogAndNoChoiceClearsTheDescription) {
    ServerDialogs d;
    d.folder.Write("faves.ini", "irc.a.net 7000 #x About a\r\n");
    d.login.Password->setText("secret");
    d.dialogs.AnswerModal([&](QDialog&) {
        d.browser.ServerListView->topLevelItem(0)->setSelected(true);
        d.browser.GoBtnClick();
        return d.browser.result();
    });
    d.login.FavBtnClick();
    EXPECT_EQ(d.login.ServerHost->text(), "irc.a.net");
    EXPECT_EQ(d.login.Channel->text(), "#x");
    EXPECT_EQ(d.login.ServerDescription->text(), "About a");
    EXPECT_EQ(d.login.Password->text(), "");

    d.dialogs.AnswerModal([](QDialog&) { return int(QDialog::Rejected); });
    d.login.ServersBtnClick();
    EXPECT_EQ(d.login.ServerDescription->text(), "");
    EXPECT_EQ(d.login.ServerHost->text(), "irc.a.net");
    EXPECT_EQ(d.login.Channel->text(), "#x");
}

TEST(LoginForm, EnterInAFieldConnectsWithTheChecks) {
    const struct {
        const char* field;
        QString nickname;
        bool accepted;
    } cases[] = {{"ServerHost", "alice", true},      {"ServerPort", "alice", true},
                 {"Channel", "alice", true},         {"Username", "alice", true},
                 {"Password", "alice", true},        {"Account", "alice", true},
                 {"AccountPassword", "alice", true}, {"Username", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ScriptedDialogs dialogs;
        TLoginForm login(dialogs);
        login.show();
        login.ServerHost->setText("irc.a.net");
        login.Username->setText(c.nickname);
        // Fields are found by object name, and Return in any of them runs the same checks as
        // Connect. An empty nickname fails with exactly one message.
        auto* field = login.findChild<QLineEdit*>(c.field);
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(login.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialogs.Messages().size(), c.accepted ? 0 : 1);
    }
}

TEST(LoginForm, FieldsLineUpAndShowTheirCuesWhole) {
    ScriptedDialogs dialogs;
    TLoginForm login(dialogs);
    login.show();
    // Every field's left edge, mapped into the dialog, must match the host field's. Each field
    // must also be wider than its placeholder text, so the cue shows whole.
    const int column = login.ServerHost->mapTo(&login, QPoint()).x();
    for (QLineEdit* field : {login.ServerPort, login.Channel, login.Username, login.Password,
                             login.Account, login.AccountPassword, login.Certificate}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->mapTo(&login, QPoint()).x(), column);
        EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(field->placeholderText()));
    }
    EXPECT_EQ(login.TlsChk->mapTo(&login, QPoint()).x(), column);
    EXPECT_GE(login.TlsChk->width(), login.TlsChk->sizeHint().width());
    // The certificate's button ends where the other fields end.
    EXPECT_EQ(login.CertificateBtn->mapTo(&login, QPoint(login.CertificateBtn->width(), 0)).x(),
              login.Username->mapTo(&login, QPoint(login.Username->width(), 0)).x());
    // Pictures of one size keep every button's picture and caption on the same lines.
    for (QToolButton* button : {login.FavBtn, login.ServersBtn, login.ResetBtn, login.CancelBtn}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The icon's actual size must equal the button's icon size, so no picture is drawn smaller
        // than the others.
        EXPECT_EQ(button->icon().actualSize(button->iconSize()), button->iconSize());
        EXPECT_EQ(button->geometry().top(), login.GoBtn->geometry().top());
        EXPECT_EQ(button->height(), login.GoBtn->height());
    }
}

TEST(LoginForm, ALongDescriptionIsShortenedToTwoLines) {
    ScriptedDialogs dialogs;
    TLoginForm login(dialogs);
    login.show();
    // The sentence repeated eight times is far wider than the label. It must come out as at most
    // two lines, each within the label's contents width, with the end replaced by the ellipsis
    // character. The short description must show unchanged.
    const QString longText =
        QString("Fish chat for everyone who likes fish ").repeated(8).trimmed();
    for (const QString& description : {QString("Fish chat"), longText}) {
        login.ApplyServerEntry({"irc.a.net", "6667", "--", description});
        const QString shown = login.ServerDescription->text();
        const QStringList lines = shown.split('\n');
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(login.ServerDescription->fontMetrics().horizontalAdvance(line),
                      login.ServerDescription->contentsRect().width());
        if (description == longText) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(shown.startsWith("Fish chat for everyone"));
        } else {
            EXPECT_EQ(shown, description);
        }
    }
}

TEST(ServerDialogs, TextFromAListFileIsNeverMarkup) {
    ServerDialogs d;
    // A description holding "<b>" must show literally in both the browser's details and the
    // connect dialog, which both label as plain text.
    d.folder.Write("faves.ini", "irc.a.net 7000 #x <b>Fish</b> chat\r\n");
    d.dialogs.AnswerModal([&](QDialog&) {
        d.browser.ServerListView->topLevelItem(0)->setSelected(true);
        EXPECT_EQ(d.browser.Details->textFormat(), Qt::PlainText);
        EXPECT_TRUE(d.browser.Details->text().endsWith("\n<b>Fish</b> chat"));
        d.browser.GoBtnClick();
        return d.browser.result();
    });
    d.login.FavBtnClick();
    EXPECT_EQ(d.login.ServerDescription->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.login.ServerDescription->text(), "<b>Fish</b> chat");
}

TEST(ServersForm, TheChosenRowStaysReadable) {
    ServerDialogs d;
    d.folder.Write("servers.ini", "irc.a.net 6667 -- About a\r\nirc.b.net 6667 -- About b\r\n");
    // A separate top-level widget takes the activation, so the row can be checked while the
    // browser's window is inactive.
    QWidget elsewhere;
    d.dialogs.AnswerModal([&](QDialog&) {
        d.browser.show();
        QTreeWidget& view = *d.browser.ServerListView;
        view.setFocus();
        view.setCurrentItem(view.topLevelItem(0));
        QTest::keyClick(&view, Qt::Key_Down);
        QTreeWidgetItem* chosen = view.topLevelItem(1);
        EXPECT_TRUE(chosen->isSelected());
        // The chosen row's port text must stay above a lightness difference of 100 in three
        // states: with the list focused, with the focus on Select, and with another window active.
        EXPECT_GT(RowContrast(view, chosen), 100) << "focused";
        d.browser.GoBtn->setFocus();
        EXPECT_GT(RowContrast(view, chosen), 100) << "focus elsewhere";
        elsewhere.show();
        elsewhere.activateWindow();
        QApplication::setActiveWindow(&elsewhere);
        EXPECT_GT(RowContrast(view, chosen), 100) << "window inactive";
        return int(QDialog::Rejected);
    });
    d.browser.BrowseServerList(ServerListKind::Servers);
}

} // namespace
