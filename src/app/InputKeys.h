#pragma once
// The keys of a pane's input box that reach beyond its text: Up and Down walk the lines sent
// from the conversation, Tab completes a nickname. Tab in an empty box moves the focus on.

#include <QObject>
#include <QStringList>
#include <functional>

class QLineEdit;
class TInputHistory;
class TNicknameCompletion;

class TInputKeys : public QObject {
public:
    // `conversation` names the conversation the box writes to now; `nicknames` gives the
    // nicknames that Tab completes there.
    TInputKeys(QLineEdit* input, TInputHistory& history, TNicknameCompletion& completion,
               std::function<QString()> conversation, std::function<QStringList()> nicknames);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const QString& line);
    void Complete();

    QLineEdit* input_;
    TInputHistory& history_;
    TNicknameCompletion& completion_;
    std::function<QString()> conversation_;
    std::function<QStringList()> nicknames_;
};
