#pragma once
// The main window and a server to connect it to; the connect dialog is answered by the script.

#include "LoginUnit.h"
#include "MainFormFixture.h"
#include "StatusFrameUnit.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

class ConnectionTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        StartUp();
    }
    void TearDown() override {
        form->GoDisconnect();
        MainFormTest::TearDown();
    }

    // Scripts the connect dialog: fills its fields and presses its Connect button, which checks
    // them as the user's click does.
    void AnswerConnectDialog(const QString& host, const QString& port, const QString& channel,
                             const QString& nickname = "alice") {
        dialogs.AnswerModal([=, this](QDialog&) {
            FillLogin(host, port, channel, nickname);
            form->LoginForm->GoBtnClick();
            return form->LoginForm->result();
        });
    }
    // Connects as alice through the dialog to the fake server, which welcomes her at once.
    template <typename Server> void ConnectAndRegister(Server& server) {
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient());
        server.SendLine(":irc.test 004 alice irc.test v1 iosw biklmnopstv");
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Net().CurrentNickname == "alice"; }, 5000));
    }
    // Scripts the connect dialog to close with OK on the given texts without its checks.
    void AcceptConnectDialogAsIs(const QString& host, const QString& port, const QString& channel,
                                 const QString& nickname = "alice") {
        dialogs.AnswerModal([=, this](QDialog&) {
            FillLogin(host, port, channel, nickname);
            return int(QDialog::Accepted);
        });
    }
    void FillLogin(const QString& host, const QString& port, const QString& channel,
                   const QString& nickname) {
        form->LoginForm->ServerHost->setText(host);
        form->LoginForm->ServerPort->setText(port);
        form->LoginForm->Channel->setText(channel);
        form->LoginForm->Username->setText(nickname);
    }

    // Shows a conversation. A click on a room's tab may ask the server for names it has not told
    // yet, through the send queue: a tab already shown is not clicked again, so that polling a
    // pane does not queue lines ahead of the user's.
    void ShowConversation(const QString& name) {
        QToolButton* tab = form->FindConversationTab(name);
        if (!tab->isChecked())
            tab->click();
    }
    QStringList StatusLines() const { return Lines(*form->StatusFrame1->OutputArea->document()); }
    bool WaitForStatusLine(const QString& line, int ms = 5000) {
        return QTest::qWaitFor([&] { return StatusLines().contains(line); }, ms);
    }
    // Waits, with the window's events running, until the server has received `line`.
    template <typename Server>
    bool WaitForWire(const Server& server, const std::string& line, int ms = 5000) {
        return QTest::qWaitFor(
            [&] {
                const auto lines = server.Received().Lines();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            ms);
    }
    bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
        return QTest::qWaitFor(condition, ms);
    }
    // Colour of the status line that reads `text`.
    QColor StatusLineColour(const QString& text) const {
        const QTextDocument& doc = *form->StatusFrame1->OutputArea->document();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (block.text() == text)
                return block.begin().fragment().charFormat().foreground().color();
        }
        return {};
    }
    int ConnectImage() const { return form->GoConnectBtn->property("imageIndex").toInt(); }
};
