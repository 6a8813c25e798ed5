#include "PrivateFrameUnit.h"
#include "QtPrinting.h"
#include "RoomFrameUnit.h"
#include "ServerFeatures.h"
#include "StatusFrameUnit.h"
#include "UserList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(Panes, OutputAreasAreReadOnlyRichTextViews) {
    TStatusFrame status;
    TRoomFrame room;
    TPrivateFrame privateChat;
    for (QTextEdit* output : {status.OutputArea, room.OutputArea, privateChat.OutputArea}) {
        EXPECT_TRUE(output->isReadOnly());
        EXPECT_EQ(output->objectName(), "OutputArea");
        EXPECT_EQ(output->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    EXPECT_EQ(status.StatusLAbel->text(), "Status Information");
}

TEST(Panes, RoomUserListKeepsNicknamesSorted) {
    TRoomFrame room;
    for (const QString nick : {"zed", "@amy", "Bob", "+carl", "%dan", "alice", "&fay", "~eve"}) {
        room.UserList->Add(nick);
    }
    EXPECT_EQ(room.UserList->Entries(),
              (QStringList{"~eve", "&fay", "@amy", "%dan", "+carl", "alice", "Bob", "zed"}));
    EXPECT_EQ(room.UserList->Find("BOB")->text(), "Bob");
    EXPECT_EQ(room.UserList->Find("amy")->text(), "@amy");
    EXPECT_EQ(room.UserList->selectionMode(), QAbstractItemView::SingleSelection);
}

// Lookups go through an index beside the rows; it must follow the rows however they change.
TEST(Panes, UserListLookupsFollowTheRows) {
    panes::TUserList list;
    for (const QString nick : {"bob", "@Bob", "BOB", "+amy", "J\u00f6rg", "dan"}) {
        list.Add(nick);
    }
    // One entry per user, whatever letter case and signs the user is named with; only the
    // letters A to Z fold.
    EXPECT_EQ(list.Entries(), (QStringList{"@bob", "+amy", "dan", "J\u00f6rg"}));
    EXPECT_EQ(list.Find("BOB")->text(), "@bob");
    EXPECT_EQ(list.Find("+BOB")->text(), "@bob");
    EXPECT_EQ(list.Find("J\u00d6RG"), nullptr);
    EXPECT_EQ(list.Find("j\u00f6rg")->text(), "J\u00f6rg");
    EXPECT_EQ(list.Remove("BOB"), "@bob");
    EXPECT_EQ(list.Remove("bob"), std::nullopt);

    // Rows taken, deleted, edited or cleared by the widget's own calls leave no stale entry.
    delete list.takeItem(list.Entries().indexOf("+amy"));
    EXPECT_EQ(list.Find("amy"), nullptr);
    list.item(0)->setText("@carl");
    EXPECT_EQ(list.Find("dan"), nullptr);
    EXPECT_EQ(list.Find("CARL"), list.item(0));
    list.clear();
    EXPECT_EQ(list.Find("carl"), nullptr);
    list.Add("@carl");
    EXPECT_EQ(list.Find("carl"), list.item(0));
}

// The signs the server names: their order sorts the list, a user keeps every sign given (the
// highest shows), and a user leaves the list whatever signs the user holds.
TEST(Panes, UserListFollowsTheServersSigns) {
    TServerFeatures rules;
    rules.ReadIsupport("005 me PREFIX=(qaohv)~&@%+ CASEMAPPING=rfc1459 :are supported");
    panes::TUserList list;
    list.SetRules(&rules);
    for (const QString nick : {"+dave", "@+bob", "~&@carol", "[eve]", "&fay", "%gus"}) {
        list.Add(nick);
    }
    ASSERT_EQ(list.Entries(), (QStringList{"~carol", "&fay", "@bob", "%gus", "+dave", "[eve]"}));
    const struct {
        const char* nickname;
        char16_t sign;
        bool on;
        QStringList expected;
    } steps[] = {
        {"bob", u'@', false, {"~carol", "&fay", "%gus", "+bob", "+dave", "[eve]"}},
        {"CAROL", u'~', false, {"&carol", "&fay", "%gus", "+bob", "+dave", "[eve]"}},
        {"carol", u'&', false, {"&fay", "@carol", "%gus", "+bob", "+dave", "[eve]"}},
        // "[" folds to "{", which sorts after the letters.
        {"{EVE}", u'%', true, {"&fay", "@carol", "%gus", "%[eve]", "+bob", "+dave"}},
        {"bob", u'+', false, {"&fay", "@carol", "%gus", "%[eve]", "+dave", "bob"}},
        {"fay", u'q', true, {"&fay", "@carol", "%gus", "%[eve]", "+dave", "bob"}}, // no sign
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(list.SetSign(step.nickname, QChar(step.sign), step.on)) << step.nickname;
        EXPECT_EQ(list.Entries(), step.expected) << step.nickname;
    }
    EXPECT_FALSE(list.SetSign("nobody", u'@', true));
    EXPECT_TRUE(list.Rename("{EVE}", "eva"));
    EXPECT_TRUE(list.SetSign("eva", u'%', false)); // the signs went with the name
    EXPECT_EQ(list.Find("EVA")->text(), "eva");
    for (const QString nick : {"FAY", "carol", "gus", "BOB", "dave", "eva"}) {
        EXPECT_TRUE(list.Remove(nick).has_value()) << nick.toStdString();
    }
    EXPECT_EQ(list.count(), 0);

    // Rules that arrive after the list was filled sort it and find its users anew.
    TServerFeatures later;
    panes::TUserList early;
    early.SetRules(&later);
    for (const QString nick : {"!zed", "@amy", "bob"}) {
        early.Add(nick);
    }
    EXPECT_EQ(early.Entries(), (QStringList{"@amy", "!zed", "bob"}));
    later.ReadIsupport("005 me PREFIX=(Yov)!@+ :are supported");
    early.RulesChanged();
    EXPECT_EQ(early.Entries(), (QStringList{"!zed", "@amy", "bob"}));
    ASSERT_NE(early.Find("zed"), nullptr);
    EXPECT_EQ(early.Find("zed")->text(), "!zed");
}

// Rows keep the size they were measured at: the list must lay them out as a list that measures
// every row each time, a name too wide for the list included.
TEST(Panes, UserListRowsLieWhereAMeasuringListPutsThem) {
    TRoomFrame room;
    QListWidget measuring;
    measuring.setSortingEnabled(true);
    measuring.setFixedWidth(room.UserList->width());
    measuring.setStyleSheet(room.UserList->styleSheet());
    room.show();
    measuring.show();
    for (const QString nick :
         {"zed", "@amy", "+a_rather_long_nickname_wider_than_the_list", "%dan", "W", "~eve"}) {
        room.UserList->Add(nick);
        measuring.addItem(new panes::TNicknameItem(nick));
    }
    const auto expectSameRows = [&](const char* when) {
        room.UserList->doItemsLayout();
        measuring.doItemsLayout();
        ASSERT_EQ(room.UserList->Entries().size(), measuring.count());
        for (int row = 0; row < measuring.count(); ++row) {
            EXPECT_EQ(room.UserList->item(row)->text(), measuring.item(row)->text());
            EXPECT_EQ(room.UserList->visualItemRect(room.UserList->item(row)),
                      measuring.visualItemRect(measuring.item(row)))
                << when << " " << row;
        }
        EXPECT_GT(measuring.horizontalScrollBar()->maximum(), 0) << when;
        EXPECT_EQ(room.UserList->horizontalScrollBar()->maximum(),
                  measuring.horizontalScrollBar()->maximum())
            << when;
    };
    expectSameRows("as built");
    // A new font measures every row again.
    for (QListWidget* list : {static_cast<QListWidget*>(room.UserList), &measuring}) {
        list->setStyleSheet("font-weight: bold; font-size: 20px;");
    }
    expectSameRows("with a larger font");
}

TEST(Panes, InputBarsOfferSayAndActionWithTheirHints) {
    TRoomFrame room;
    TPrivateFrame privateChat;
    for (auto [msgType, input, send] :
         {std::tuple{room.MsgType, room.InputArea, room.SendBtn},
          std::tuple{privateChat.MsgType, privateChat.InputArea, privateChat.SendBtn}}) {
        EXPECT_EQ(msgType->count(), 2);
        EXPECT_EQ(msgType->itemText(0), "SAY");
        EXPECT_EQ(msgType->itemText(1), "ACTION");
        EXPECT_EQ(msgType->currentIndex(), 0);
        EXPECT_EQ(input->placeholderText(), "<Enter Your Message Here>");
        EXPECT_EQ(input->toolTip(), "");
        EXPECT_EQ(input->statusTip(), "Enter your message and press Enter or click Send");
        EXPECT_EQ(send->text(), "Send");
        EXPECT_EQ(send->toolTip(), "Send Message");
    }
    EXPECT_EQ(room.LeaveBtn->statusTip(), "Click to Leave this Room.");
    EXPECT_EQ(privateChat.CloseBtn->toolTip(), "Close Tab");
}

} // namespace
