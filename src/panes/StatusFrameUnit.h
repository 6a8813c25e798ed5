#pragma once
// The status pane: the status view's text under its header.

#include <QFrame>

class QLabel;
class QTextEdit;

class TStatusFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStatusFrame(QWidget* parent = nullptr);

    QLabel* StatusLAbel = nullptr;
    QTextEdit* OutputArea = nullptr;
};
