#include "TypingRules.h"

#include <QLineEdit>

void TTypingRules::Attach(QLineEdit* edit, TypingRuleSet rules) {
    new TTypingRules(edit, rules);
}

TTypingRules::TTypingRules(QLineEdit* edit, TypingRuleSet rules)
    : QObject(edit), edit_(edit), rules_(rules), accepted_(edit->text()) {
    // Program changes arrive through textChanged only; they are taken as they are.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        previous_ = accepted_;
        accepted_ = text;
    });
    connect(edit, &QLineEdit::textEdited, this, &TTypingRules::Edited);
}

void TTypingRules::Edited(const QString& typed) {
    // textChanged may already have recorded the typed text; the text before it is then previous_.
    const QString before = accepted_ == typed ? previous_ : accepted_;
    QString text = typed;
    if (rules_.digitsOnly)
        text.removeIf([](QChar ch) { return ch < QLatin1Char('0') || ch > QLatin1Char('9'); });
    if (rules_.lowerCase) {
        for (QChar& ch : text) {
            if (ch.isUpper())
                ch = ch.toLower();
        }
    }
    // Typing that makes the text longer than the limit is refused; deleting is always allowed.
    if (rules_.maxLength > 0 && text.size() > rules_.maxLength && text.size() > before.size())
        text = before;
    if (text == typed)
        return;
    const int cursor = edit_->cursorPosition() - static_cast<int>(typed.size() - text.size());
    edit_->setText(text);
    edit_->setCursorPosition(qBound(0, cursor, static_cast<int>(text.size())));
}
