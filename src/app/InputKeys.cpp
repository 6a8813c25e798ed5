#include "InputKeys.h"

#include "InputHistory.h"
#include "NicknameCompletion.h"

#include <QKeyEvent>
#include <QLineEdit>

TInputKeys::TInputKeys(QLineEdit* input, TInputHistory& history, TNicknameCompletion& completion,
                       std::function<QString()> conversation,
                       std::function<QStringList()> nicknames)
    : QObject(input), input_(input), history_(history), completion_(completion),
      conversation_(std::move(conversation)), nicknames_(std::move(nicknames)) {
    input->installEventFilter(this);
}

bool TInputKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        if (const auto line = history_.Older(conversation_(), input_->text()))
            Show(*line);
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
    input_->setCursorPosition(int(line.size()));
}

void TInputKeys::Complete() {
    const auto result = completion_.Complete(conversation_(), input_->text(),
                                             input_->cursorPosition(), nicknames_());
    if (result) {
        input_->setText(result->text);
        input_->setCursorPosition(result->cursor);
    }
}
