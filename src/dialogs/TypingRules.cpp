#include "TypingRules.h"

#include <QEvent>
#include <QLineEdit>

void TTypingRules::Attach(QLineEdit* edit, TypingRuleSet rules) {
    new TTypingRules(edit, rules);
}

TTypingRules::TTypingRules(QLineEdit* edit, TypingRuleSet rules)
    : QObject(edit), edit_(edit), rules_(rules), beforeInput_(edit->text()) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &TTypingRules::Edited);
}

bool TTypingRules::eventFilter(QObject* watched, QEvent* event) {
    // Every way the user can change the text starts with one of these events; the text seen
    // here is the one the edit is about to change, whatever the program put there before.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        beforeInput_ = edit_->text();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TTypingRules::Edited(const QString& typed) {
    QString text = typed;
    if (rules_.digitsOnly) {
        const bool marked = rules_.leadingPlus && text.startsWith(QLatin1Char('+'));
        text.removeIf([](QChar ch) { return ch < QLatin1Char('0') || ch > QLatin1Char('9'); });
        if (marked)
            text.prepend(QLatin1Char('+'));
    }
    if (rules_.lowerCase) {
        for (QChar& ch : text) {
            if (ch.isUpper())
                ch = ch.toLower();
        }
    }
    // Typing that makes the text longer than the limit is refused; deleting is always allowed.
    const auto counted = [this](const QString& t) {
        return t.size() - (rules_.leadingPlus && t.startsWith(QLatin1Char('+')) ? 1 : 0);
    };
    if (rules_.maxLength > 0 && counted(text) > rules_.maxLength &&
        text.size() > beforeInput_.size())
        text = beforeInput_;
    if (text != typed) {
        const int cursor = edit_->cursorPosition() - static_cast<int>(typed.size() - text.size());
        edit_->setText(text);
        edit_->setCursorPosition(qBound(0, cursor, static_cast<int>(text.size())));
    }
    beforeInput_ = text;
}
