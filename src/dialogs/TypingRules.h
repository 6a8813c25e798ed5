#pragma once
// What a one-line edit lets the user type: a length limit, lower-case letters, digits only.
// Unlike QLineEdit::setMaxLength, the limit holds for typing alone: text the program puts into
// the field is never cut.

#include <QObject>
#include <QString>

class QLineEdit;

struct TypingRuleSet {
    int maxLength = 0; // 0: no limit
    bool lowerCase = false;
    bool digitsOnly = false;
};

class TTypingRules : public QObject {
    Q_OBJECT
public:
    // Attaches the rules to `edit`; the rules object is owned by the edit.
    static void Attach(QLineEdit* edit, TypingRuleSet rules);

private:
    TTypingRules(QLineEdit* edit, TypingRuleSet rules);
    void Edited(const QString& text);

    QLineEdit* edit_;
    TypingRuleSet rules_;
    QString accepted_; // the field's text as last seen
    QString previous_; // the text before that
};
