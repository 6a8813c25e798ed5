#pragma once
// The private chat pane, shared by every private chat: partner, text and input bar.

#include <QFrame>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;

class TPrivateFrame : public QFrame {
    Q_OBJECT
public:
    explicit TPrivateFrame(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;   // the pane's picture, set by the window that owns the pictures
    QLabel* Username = nullptr; // the partner's nickname
    QPushButton* CloseBtn = nullptr;
    QTextEdit* OutputArea = nullptr;
    QComboBox* MsgType = nullptr;
    QLineEdit* InputArea = nullptr;
    QPushButton* SendBtn = nullptr;
    QMenu* PopupMenu1 = nullptr; // header and text: clear, save as, close
    QAction* ClearChatText1 = nullptr;
    QAction* SaveChatTextAs1 = nullptr;
    QAction* CloseChat1 = nullptr;
};
