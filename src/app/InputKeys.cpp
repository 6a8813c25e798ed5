/*
 * Filters an input box's key presses and edits. Up and Down go to the history and Tab goes to the
 * current network's completion, with the conversation and nicknames fetched through the callbacks
 * at each press. An edit that brings in a line break is undone and its text handed to `pasted`,
 * using the last single-line text kept in beforePaste_.
 */
#include "InputKeys.h"

#include "InputHistory.h"
#include "NicknameCompletion.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

TInputKeys::TInputKeys(QLineEdit* input, TInputHistory& history,
                       std::function<TNicknameCompletion&()> completion,
                       std::function<QString()> conversation,
                       std::function<QStringList()> nicknames,
                       std::function<bool(const QString&)> pasted)
    : QObject(input), input_(input), history_(history), completion_(std::move(completion)),
      conversation_(std::move(conversation)), nicknames_(std::move(nicknames)),
      pasted_(std::move(pasted)), beforePaste_(input->text()) {
    input->installEventFilter(this);
    // Multi-line text is never recorded here, so beforePaste_ still holds the box's last
    // single-line text when a paste arrives.
    connect(input, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!HasLineBreak(text))
            beforePaste_ = text;
    });
    connect(input, &QLineEdit::textEdited, this, &TInputKeys::Edited);
}

void TInputKeys::Edited(const QString& text) {
    if (!HasLineBreak(text))
        return;
    // Taken once the box has finished its edit: the question a long paste asks is a window of
    // its own.
    QMetaObject::invokeMethod(
        this,
        [this, text, before = beforePaste_] {
            // Restoring the old text first means that a refused paste leaves the box exactly as it
            // was.
            input_->setText(before);
            if (pasted_(text))
                input_->clear();
        },
        Qt::QueuedConnection);
}

bool TInputKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one, such as Shift+Up, leaves the key to the box's own
    // handling.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        if (const auto line = history_.Older(conversation_(), input_->text()))
            Show(*line);
        // The key is consumed even at the top of the history, so the box never handles it itself.
        return true;
    case Qt::Key_Down:
        if (const auto line = history_.Newer(conversation_()))
            Show(*line);
        return true;
    case Qt::Key_Tab:
        if (input_->text().isEmpty())
            return false; // the focus moves on
        Complete();
        return true;
    default:
        return false;
    }
}

void TInputKeys::Show(const QString& line) {
    input_->setText(line);
    // The cursor goes to the end of the recalled line.
    input_->setCursorPosition(int(line.size()));
}

void TInputKeys::Complete() {
    const auto result = completion_().Complete(conversation_(), input_->text(),
                                             input_->cursorPosition(), nicknames_());
    // When completion finds nothing, the text and cursor stay unchanged.
    if (result) {
        input_->setText(result->text);
        input_->setCursorPosition(result->cursor);
    }
}
