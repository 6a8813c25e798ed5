#pragma once
// The status pane: the status view's text under its header.

#include <QFrame>

class QAction;
class QLabel;
class QMenu;
class QTextEdit;

class TStatusFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr; // the pane's picture, set by the window that owns the pictures
    QLabel* StatusLAbel = nullptr;
    QTextEdit* OutputArea = nullptr;
    QMenu* PopupMenu1 = nullptr; // header and text: clear, save as
    QAction* ClearStatusText2 = nullptr;
    QAction* SaveStatusTextAs1 = nullptr;
};
