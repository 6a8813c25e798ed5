#pragma once
// Small pieces the server dialogs share.

#include <QString>
#include <QStyle>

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

// Writes a checked field's normalised text back and, when its rule failed, tells the user and
// puts the focus on the field. Returns whether the field passed.
struct FieldCheck;
namespace platform {
class Dialogs;
}
bool ApplyFieldCheck(platform::Dialogs& dialogs, QWidget* parent, QLineEdit* field,
                     const FieldCheck& check);
