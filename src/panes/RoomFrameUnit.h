#pragma once
// The room pane, shared by every room: title, text, user list and input bar.

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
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
    QListWidget* UserList = nullptr; // sorted nicknames with their mode prefixes
    QComboBox* MsgType = nullptr;
    QLineEdit* InputArea = nullptr;
    QPushButton* SendBtn = nullptr;
};
