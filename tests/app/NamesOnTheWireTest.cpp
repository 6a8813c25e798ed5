// Names a server sent in Windows-1252 go back in the same bytes: the names request of a room,
// messages to a room and to people, the part, and a join from the rooms list. Text the user
// types goes out in UTF-8 all the same.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "UserList.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

using norvale::test::FakeIrcServer;

class NamesOnTheWireTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        ConnectAndRegister(server);
    }
    QToolButton* Tab(const QString& name) const { return form->FindConversationTab(name); }
    bool WaitForTab(const QString& name) {
        return WaitFor([&] { return Tab(name) != nullptr; });
    }
    void Say(QLineEdit* input, QPushButton* send, const QString& text) {
        input->setText(text);
        send->click();
    }

    FakeIrcServer server;
};

QString Latin(const char* bytes) {
    return textcodec::DecodeWireText(std::string(bytes));
}

TEST_F(NamesOnTheWireTest, NamesSentInWindows1252GoBackInTheirOwnBytes) {
    const QString cafe = Latin("#caf\xE9");
    ASSERT_EQ(cafe, QString::fromUtf8("#caf\xC3\xA9"));
    server.SendLine(":alice!u@h JOIN :#caf\xE9");
    server.SendLine(":irc.test 353 alice = #caf\xE9 :@J\xF6rg alice");
    server.SendLine(":irc.test 366 alice #caf\xE9 :End of NAMES list");
    ASSERT_TRUE(WaitForTab(cafe));
    Tab(cafe)->click();
    panes::TUserList* list = form->RoomFrame1->UserList;
    ASSERT_TRUE(WaitFor([&] { return list->count() == 2; }));

    // The room's name keeps its byte; the typed text is UTF-8.
    Say(form->RoomFrame1->InputArea, form->RoomFrame1->SendBtn, QString::fromUtf8("h\xC3\xA9llo"));
    EXPECT_TRUE(WaitForWire(server, "PRIVMSG #caf\xE9 :h\xC3\xA9llo"));

    // A private chat opened from the list, and one a message opened.
    list->setCurrentItem(list->Find(Latin("@J\xF6rg")));
    form->RoomFrame1->PrivateChat1->trigger();
    ASSERT_EQ(form->PrivateFrame1->Username->text(), Latin("J\xF6rg"));
    Say(form->PrivateFrame1->InputArea, form->PrivateFrame1->SendBtn, "hi");
    EXPECT_TRUE(WaitForWire(server, "PRIVMSG J\xF6rg :hi"));
    server.SendLine(":M\xFC"
                    "ller!u@h PRIVMSG alice :hallo");
    ASSERT_TRUE(WaitForTab(Latin("M\xFCller")));
    Tab(Latin("M\xFCller"))->click();
    form->PrivateFrame1->MsgType->setCurrentIndex(1);
    Say(form->PrivateFrame1->InputArea, form->PrivateFrame1->SendBtn, "waves");
    EXPECT_TRUE(WaitForWire(server, "PRIVMSG M\xFCller :\x01"
                                    "ACTION waves\x01"));

    // A room of the rooms list is joined by the name the list was given, blank and all.
    TRoomsForm& rooms = *form->RoomsForm;
    rooms.show(); // as the modal run shows it: the rooms are listed afresh
    ASSERT_TRUE(WaitForWire(server, "LIST"));
    server.SendLine(":irc.test 321 alice Channel :Users  Name");
    server.SendLine(":irc.test 322 alice #s\xFC\xDF 3 :s\xFC\xDF");
    server.SendLine(":irc.test 323 alice :End of LIST");
    ASSERT_TRUE(WaitFor([&] { return rooms.RowTexts(0).size() == 1 && !rooms.IsListing(); }));
    rooms.RoomListView->selectRow(0);
    rooms.JoinBtn->click();
    EXPECT_TRUE(WaitForWire(server, "JOIN #s\xFC\xDF "));

    // Put out of the room, the window knows no longer who is in it: showing it asks the server,
    // by the room's own bytes.
    server.SendLine(":J\xF6rg!u@h KICK #caf\xE9 alice :out");
    ASSERT_TRUE(WaitForStatusLine("*** alice was Kicked from room " + cafe + " by " +
                                  Latin("J\xF6rg") + " (out)"));
    Tab(cafe)->click();
    EXPECT_TRUE(WaitForWire(server, "NAMES #caf\xE9"));
    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveBtn->click();
    EXPECT_TRUE(WaitForWire(server, "PART #caf\xE9 :Bye Bye."));

    // The record ends with the connection: the next server means its own rooms by the names.
    form->GoDisconnect();
    EXPECT_EQ(form->Net().NameBytes(cafe), "#caf\xC3\xA9");
}

} // namespace
