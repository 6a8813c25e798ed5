#pragma once
// Dialogs that answer from a script: each question takes the next scripted answer, every call is
// recorded, and a question without a scripted answer fails the test at once instead of waiting.

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

namespace testsupport {

// One question or message the program put to the user.
struct DialogCall {
    QString kind;    // "ShowMessage", "AskYesNo", "ExecModal", ...
    QString caption; // caption of the box, or the dialog's window title
    QString text;    // text or prompt; for a save dialog, its folder and file name joined by "|"
};

class ScriptedDialogs : public platform::Dialogs {
public:
    ~ScriptedDialogs() override;

    // Script the next answers, in the order the questions will come.
    void AnswerConfirm(bool ok);
    void AnswerYesNo(bool yes);
    void AnswerYesNoWarning(bool yes);
    // The answer is what `decide` returns; it runs while the question is open, as long as a person
    // takes to answer (it may run the event loop).
    void AnswerYesNoWarning(std::function<bool()> decide);
    void AnswerInput(const QString& text);
    // The text prompt's Cancel: InputQuery gives its default, AskText nothing.
    void AnswerInputCancelled();
    void AnswerFont(std::optional<QFont> font);
    void AnswerSaveFile(std::optional<platform::SaveFileChoice> choice);
    void AnswerOpenFile(std::optional<QString> path);
    // `fill` may set the dialog's controls; it returns QDialog::Accepted or Rejected.
    void AnswerModal(std::function<int(QDialog&)> fill);

    const QList<DialogCall>& Calls() const { return calls_; }
    // Messages shown (ShowMessage, ShowInformation, ShowError), text only.
    QStringList Messages() const;
    bool AllAnswersUsed() const { return answers_.empty(); }

    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNoWarning(QWidget* parent, const QString& caption, const QString& text) override;
    QString InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                       const QString& defaultText) override;
    std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& defaultText) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<platform::SaveFileChoice> ChooseSaveFile(QWidget* parent, const QString& title,
                                                           const QString& folder,
                                                           const QString& fileName) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                          const QString& path, const QString& filter) override;
    int ExecModal(QDialog& dialog) override;

private:
    struct Answer {
        QString kind;
        bool yes = false;
        std::optional<QString> text;
        std::optional<QFont> font;
        std::optional<platform::SaveFileChoice> save;
        std::function<int(QDialog&)> modal;
        std::function<bool()> decide;
    };
    // The next answer, which must be of `kind`; records a test failure otherwise.
    std::optional<Answer> Next(const QString& kind);

    std::deque<Answer> answers_;
    QList<DialogCall> calls_;
};

} // namespace testsupport
