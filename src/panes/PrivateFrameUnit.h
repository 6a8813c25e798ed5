#pragma once
// The private chat pane, shared by every private chat: partner, text and input bar.

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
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
};
