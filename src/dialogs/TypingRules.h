#pragma once
// What a one-line edit lets the user type: a length limit, lower-case letters, digits only
// (perhaps after a "+").
// Unlike QLineEdit::setMaxLength, the limit holds for typing alone: text the program puts into
// the field is never cut.

#include <QObject>
#include <QString>

class QLineEdit;

struct TypingRuleSet {
    int maxLength = 0; // 0: no limit
    bool lowerCase = false;
    bool digitsOnly = false;
    // With digitsOnly: a "+" may stand first (a TLS port, "+6697"); the limit counts the digits.
    bool leadingPlus = false;
};

class TTypingRules : public QObject {
    Q_OBJECT
public:
    // Attaches the rules to `edit`; the rules object is owned by the edit.
    static void Attach(QLineEdit* edit, TypingRuleSet rules);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTypingRules(QLineEdit* edit, TypingRuleSet rules);
    void Edited(const QString& text);

    QLineEdit* edit_;
    TypingRuleSet rules_;
    QString beforeInput_; // the text as it stood when the user's latest input began
};
