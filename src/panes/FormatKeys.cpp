#include "FormatKeys.h"

#include "FormatCodes.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace panes {

namespace {

// The code a key puts in, or 0 for any other key.
char16_t CodeOfKey(const QKeyEvent& key) {
    if (key.modifiers() != Qt::ControlModifier) {
        return 0;
    }
    switch (key.key()) {
    case Qt::Key_B:
        return richtext::code::Bold;
    case Qt::Key_I:
        return richtext::code::Italic;
    case Qt::Key_U:
        return richtext::code::Underline;
    case Qt::Key_K:
        return richtext::code::Colour;
    default:
        return 0;
    }
}

} // namespace

TFormatKeys::TFormatKeys(QLineEdit* input) : QObject(input), input_(input) {
    input->installEventFilter(this);
}

bool TFormatKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input_) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys belong to the box, whatever shortcut elsewhere in the window uses them.
        if (CodeOfKey(*static_cast<QKeyEvent*>(event)) != 0) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const char16_t code = CodeOfKey(*static_cast<QKeyEvent*>(event));
        if (code != 0) {
            input_->insert(QString(QChar(code)));
            return true;
        }
    }
    return false;
}

} // namespace panes
