#pragma once
// Pieces the three panes share: the header bar, the output view and the input bar.

#include <QSize>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace panes {

// Sets a hint of the form "short|long": the short part is the tooltip, the long part goes to the
// main window's status bar. A hint without a bar is both.
void SetHint(QWidget* widget, const QString& hint);

// Header bar, 25 pixels high, with a picture (`image`, of `imageSize`) and a title label.
QFrame* MakeHeader(QWidget* parent, QLabel*& image, QSize imageSize, QLabel*& title,
                   const QString& titleColour);

// The read-only rich-text view of a pane.
QTextEdit* MakeOutputArea(QWidget* parent);

// The flat red "X" button at the right of a header.
QPushButton* MakeCloseButton(QWidget* parent, const QString& objectName, const QString& hint);

// Input bar, 25 pixels high: message type, input box and Send button.
QFrame* MakeInputBar(QWidget* parent, QComboBox*& msgType, QLineEdit*& input, QPushButton*& send);

} // namespace panes
