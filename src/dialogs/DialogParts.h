#pragma once
// Small pieces the server dialogs share.

#include <QString>
#include <QStyle>

class QFont;
class QLineEdit;
class QToolBar;
class QToolButton;
class QWidget;

// A large tool button with its picture above the caption.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QString& hint, QStyle::StandardPixmap picture);

// A one-line edit named `name`, with a hint (tooltip) and a cue shown while empty.
QLineEdit* MakeLineEdit(QWidget* parent, const char* name, const QString& hint,
                        const QString& cue = QString());

// A password field that shows each character as "*".
void ShowPasswordAsStars(QLineEdit* edit);

// `text` as it fits in `lines` lines of `width` pixels in `font`: unchanged when it fits,
// otherwise the lines broken explicitly and the last one ending in an ellipsis.
QString ElideToLines(const QString& text, const QFont& font, int width, int lines);

// Writes a checked field's normalised text back and, when its rule failed, tells the user and
// puts the focus on the field. Returns whether the field passed.
struct FieldCheck;
namespace platform {
class Dialogs;
}
bool ApplyFieldCheck(platform::Dialogs& dialogs, QWidget* parent, QLineEdit* field,
                     const FieldCheck& check);
