#pragma once
// The status pane: the status view's text under its header, and an input box for commands.

#include <QFrame>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;

class TStatusFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr; // the pane's picture, set by the window that owns the pictures
    QLabel* StatusLAbel = nullptr;
    QPushButton* CloseNetworkBtn = nullptr; // shown while there are several networks
    QTextEdit* OutputArea = nullptr;
    QComboBox* MsgType = nullptr; // hidden: the status view takes commands only
    QLineEdit* InputArea = nullptr;
    QPushButton* SendBtn = nullptr;
    QMenu* PopupMenu1 = nullptr; // header and text: clear, save as, close the network
    QAction* ClearStatusText2 = nullptr;
    QAction* SaveStatusTextAs1 = nullptr;
    QAction* CloseNetwork1 = nullptr;
};
