#pragma once
// The keys of a pane's input box that reach beyond its text: Up and Down walk the lines sent
// from the conversation, Tab completes a nickname. Tab in an empty box moves the focus on.
// A paste that brings line breaks into the box is handed on as the lines it makes.

#include <QObject>
#include <QStringList>
#include <functional>

class QLineEdit;
class TInputHistory;
class TNicknameCompletion;

class TInputKeys : public QObject {
public:
    // `completion` gives the completion of the network the box writes to now, `conversation`
    // names the conversation; `nicknames` gives the nicknames that Tab completes there. `pasted` gets the box's text once a paste has put line
    // breaks into it, and says whether it was sent: then the box is emptied, else it holds again
    // what it held before the paste.
    TInputKeys(QLineEdit* input, TInputHistory& history,
               std::function<TNicknameCompletion&()> completion,
               std::function<QString()> conversation, std::function<QStringList()> nicknames,
               std::function<bool(const QString&)> pasted);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const QString& line);
    void Complete();
    void Edited(const QString& text);

    QLineEdit* input_;
    TInputHistory& history_;
    std::function<TNicknameCompletion&()> completion_;
    std::function<QString()> conversation_;
    std::function<QStringList()> nicknames_;
    std::function<bool(const QString&)> pasted_;
    QString beforePaste_; // the box's text before the edit under way, while it had one line
};
