/*
 * Builds the room pane like the private one, except that its middle row puts a fixed-width user
 * list beside the output view. The header and output view share one context menu; the user list
 * has its own.
 */
#include "RoomFrameUnit.h"

#include "PaneParts.h"
#include "ProgramColours.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TRoomFrame::TRoomFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("RoomFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header =
        panes::MakeHeader(this, Image1, QSize(16, 16), Username, platform::kHeadingColour);
    Username->setObjectName("Username");
    LeaveBtn = panes::MakeCloseButton(header, "LeaveBtn", "Leave Room | Click to Leave this Room.");
    header->layout()->addWidget(LeaveBtn);
    layout->addWidget(header);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    OutputArea = panes::MakeOutputArea(this);
    UserList = new panes::TUserList(this);
    UserList->setObjectName("UserList");
    UserList->setSelectionMode(QAbstractItemView::SingleSelection);
    UserList->setFixedWidth(159);
    UserList->setStyleSheet("font-weight: bold; font-family: Tahoma; font-size: 13px;");
    // Only the output view stretches, with factor 1; the list keeps its 159 pixels as the pane
    // widens.
    middle->addWidget(OutputArea, 1);
    middle->addWidget(UserList);
    // The middle row takes the pane's spare height; the header and input bar keep their fixed 25
    // pixels.
    layout->addLayout(middle, 1);

    layout->addWidget(panes::MakeInputBar(this, MsgType, InputArea, SendBtn));

    PopupMenu2 = panes::MakePopup(this, "PopupMenu2",
                                  {{"ClearChatRoomText1", "&Clear Chat Room Text"},
                                   {nullptr, nullptr},
                                   {"SaveChatRoomTextAs1", "&Save Chat Room Text As..."},
                                   {nullptr, nullptr},
                                   {"LeaveChatRoom1", "&Leave Chat Room"}},
                                  {header, OutputArea});
    // Each action is looked up by the object name given in the item list above; a mismatch leaves
    // the field null.
    ClearChatRoomText1 = PopupMenu2->findChild<QAction*>("ClearChatRoomText1");
    SaveChatRoomTextAs1 = PopupMenu2->findChild<QAction*>("SaveChatRoomTextAs1");
    LeaveChatRoom1 = PopupMenu2->findChild<QAction*>("LeaveChatRoom1");
    // The null item adds a separator after Private Chat.
    UserPopup = panes::MakePopup(
        this, "UserPopup", {{"PrivateChat1", "&Private Chat"}, {nullptr, nullptr}}, {UserList});
    PrivateChat1 = UserPopup->findChild<QAction*>("PrivateChat1");
}
