#pragma once
// The status pane: the status view's text under its header.

#include <QFrame>

class QLabel;
class QTextEdit;

class TStatusFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr; // the pane's picture, set by the window that owns the pictures
    QLabel* StatusLAbel = nullptr;
    QTextEdit* OutputArea = nullptr;
};
