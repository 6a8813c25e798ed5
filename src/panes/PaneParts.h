#pragma once
// Pieces the three panes share: the header bar, the output view and the input bar.

#include <QList>
#include <QSize>
#include <QString>
#include <utility>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace panes {

// Sets a hint of the form "short|long": the short part is the tooltip, the long part goes to the
// main window's status bar. A hint without a bar is both. Both show as plain text.
void SetHint(QWidget* widget, const QString& hint);
// The whole text is both the tooltip and the status line's hint, as plain text: for hints that
// carry names from a server, where "|" is a character like any other.
void SetWholeHint(QWidget* widget, const QString& hint);

// Header bar, 25 pixels high, with a picture (`image`, of `imageSize`) and a title label.
QFrame* MakeHeader(QWidget* parent, QLabel*& image, QSize imageSize, QLabel*& title,
                   const QString& titleColour);

// The read-only rich-text view of a pane. While it shows its last line it goes on showing it
// when its text grows or it is resized; scrolled back by the user, it stays where he left it.
QTextEdit* MakeOutputArea(QWidget* parent);

// Puts the caret after the last line of a pane's view and scrolls the view to its very end.
void ShowNewestLine(QTextEdit* output);

// The flat red "X" button at the right of a header.
QPushButton* MakeCloseButton(QWidget* parent, const QString& objectName, const QString& hint);

// A context menu of the given items (a null name makes a separator), shown on a right click
// on each of `owners`. A caption marks the letter that chooses its item with "&".
QMenu* MakePopup(QWidget* parent, const QString& objectName,
                 const QList<std::pair<const char*, const char*>>& items,
                 const QList<QWidget*>& owners);

// Input bar, 25 pixels high: message type, input box and Send button.
QFrame* MakeInputBar(QWidget* parent, QComboBox*& msgType, QLineEdit*& input, QPushButton*& send);

} // namespace panes
