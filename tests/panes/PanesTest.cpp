#include "PrivateFrameUnit.h"
#include "QtPrinting.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "UserList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
        panes::AddNickname(room.UserList, nick);
    }
    EXPECT_EQ(panes::Nicknames(room.UserList),
              (QStringList{"~eve", "&fay", "@amy", "%dan", "+carl", "alice", "Bob", "zed"}));
    EXPECT_EQ(panes::FindNickname(room.UserList, "BOB")->text(), "Bob");
    EXPECT_EQ(panes::FindNickname(room.UserList, "amy"), nullptr);
    EXPECT_EQ(room.UserList->selectionMode(), QAbstractItemView::SingleSelection);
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
