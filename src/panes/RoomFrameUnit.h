#pragma once
// The room pane, shared by every room: title, text, user list and input bar.

#include "UserList.h"

#include <QFrame>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;

class TRoomFrame : public QFrame {
    Q_OBJECT
public:
    explicit TRoomFrame(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;   // the pane's picture, set by the window that owns the pictures
    QLabel* Username = nullptr; // the shown room's name
    QPushButton* LeaveBtn = nullptr;
    QTextEdit* OutputArea = nullptr;
    panes::TUserList* UserList = nullptr; // sorted nicknames with their mode prefixes
    QComboBox* MsgType = nullptr;
    QLineEdit* InputArea = nullptr;
    QPushButton* SendBtn = nullptr;
    QMenu* PopupMenu2 = nullptr; // header and text: clear, save as, leave
    QAction* ClearChatRoomText1 = nullptr;
    QAction* SaveChatRoomTextAs1 = nullptr;
    QAction* LeaveChatRoom1 = nullptr;
    QMenu* UserPopup = nullptr; // user list: private chat
    QAction* PrivateChat1 = nullptr;
};
