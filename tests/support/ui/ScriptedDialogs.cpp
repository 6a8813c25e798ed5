/*
 * Scripts dialog answers for widget tests. The Answer methods queue entries in answers_ in order.
 * Each override first appends a DialogCall to calls_, and each question then takes the front
 * answer through Next, which checks that its kind matches. An empty queue or a wrong kind records
 * a non-fatal gtest failure, and the question falls back to false, nullopt, the default text or
 * Rejected. The destructor checks that every scripted answer was used.
 */
#include "ScriptedDialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace testsupport {

ScriptedDialogs::~ScriptedDialogs() {
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // on a non-empty deque.
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) never asked for, "
                                  << "the first for " << answers_.front().kind.toStdString();
}

void ScriptedDialogs::AnswerConfirm(bool ok) {
    // The braces fill Answer in field order: kind, yes, text, font, save, modal, decide.
    answers_.push_back({"Confirm", ok, {}, {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerYesNo(bool yes) {
    answers_.push_back({"AskYesNo", yes, {}, {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerYesNoWarning(bool yes) {
    answers_.push_back({"AskYesNoWarning", yes, {}, {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerYesNoWarning(std::function<bool()> decide) {
    // yes stays false but is never read, because AskYesNoWarning prefers decide whenever it is
    // set.
    answers_.push_back({"AskYesNoWarning", false, {}, {}, {}, {}, std::move(decide)});
}
void ScriptedDialogs::AnswerInput(const QString& text) {
    answers_.push_back({"InputQuery", false, text, {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerInputCancelled() {
    // An empty text marks Cancel; AskText passes it on as nullopt.
    answers_.push_back({"InputQuery", false, std::nullopt, {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerFont(std::optional<QFont> font) {
    answers_.push_back({"ChooseFont", false, {}, std::move(font), {}, {}, {}});
}
void ScriptedDialogs::AnswerSaveFile(std::optional<platform::SaveFileChoice> choice) {
    answers_.push_back({"ChooseSaveFile", false, {}, {}, std::move(choice), {}, {}});
}
void ScriptedDialogs::AnswerOpenFile(std::optional<QString> path) {
    // The chosen path shares the text field with InputQuery answers; only kind keeps them apart.
    answers_.push_back({"ChooseOpenFile", false, std::move(path), {}, {}, {}, {}});
}
void ScriptedDialogs::AnswerModal(std::function<int(QDialog&)> fill) {
    answers_.push_back({"ExecModal", false, {}, {}, {}, std::move(fill), {}});
}

// Captions are dropped, and the texts keep the order in which they were shown.
QStringList ScriptedDialogs::Messages() const {
    QStringList texts;
    for (const auto& call : calls_) {
        if (call.kind == "ShowMessage" || call.kind == "ShowInformation" ||
            call.kind == "ShowError") {
            texts << call.text;
        }
    }
    return texts;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::Next(const QString& kind) {
    if (answers_.empty()) {
        // Every caller appends its DialogCall before calling Next, so calls_.back() is the
        // question being asked.
        ADD_FAILURE() << "unscripted " << kind.toStdString() << ": "
                      << calls_.back().text.toStdString();
        return std::nullopt;
    }
    // A mismatched answer is still consumed, so later questions take the answers after it.
    Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.kind != kind) {
        ADD_FAILURE() << "asked " << kind.toStdString() << " (" << calls_.back().text.toStdString()
                      << ") but the script answers " << answer.kind.toStdString();
        return std::nullopt;
    }
    return answer;
}

// Messages are only recorded and never take a scripted answer.
void ScriptedDialogs::ShowMessage(QWidget*, const QString& text) {
    calls_.append({"ShowMessage", {}, text});
}

void ScriptedDialogs::ShowInformation(QWidget*, const QString& caption, const QString& text) {
    calls_.append({"ShowInformation", caption, text});
}

void ScriptedDialogs::ShowError(QWidget*, const QString& text) {
    calls_.append({"ShowError", {}, text});
}

bool ScriptedDialogs::Confirm(QWidget*, const QString& caption, const QString& text) {
    calls_.append({"Confirm", caption, text});
    const auto answer = Next("Confirm");
    // Without a usable answer the question counts as declined.
    return answer && answer->yes;
}

bool ScriptedDialogs::AskYesNo(QWidget*, const QString& caption, const QString& text) {
    calls_.append({"AskYesNo", caption, text});
    const auto answer = Next("AskYesNo");
    return answer && answer->yes;
}

bool ScriptedDialogs::AskYesNoWarning(QWidget*, const QString& caption, const QString& text) {
    calls_.append({"AskYesNoWarning", caption, text});
    const auto answer = Next("AskYesNoWarning");
    // A decide function overrides the stored yes.
    if (answer && answer->decide) {
        return answer->decide();
    }
    return answer && answer->yes;
}

QString ScriptedDialogs::InputQuery(QWidget*, const QString& caption, const QString& prompt,
                                    const QString& defaultText) {
    // Records and answers through AskText, so both are scripted with AnswerInput. Cancel or a
    // failure yields defaultText.
    return AskText(nullptr, caption, prompt, defaultText).value_or(defaultText);
}

std::optional<QString> ScriptedDialogs::AskText(QWidget*, const QString& caption,
                                                const QString& prompt, const QString&) {
    calls_.append({"InputQuery", caption, prompt});
    const auto answer = Next("InputQuery");
    if (!answer || !answer->text) {
        return std::nullopt;
    }
    // Longer scripted texts are cut. For example, 300 characters come back as the first 255.
    return answer->text->left(255);
}

std::optional<QFont> ScriptedDialogs::ChooseFont(QWidget*, const QFont& initial) {
    calls_.append({"ChooseFont", {}, initial.toString()});
    const auto answer = Next("ChooseFont");
    // A font answer may itself be nullopt, which stands for a cancelled font dialog.
    return answer ? answer->font : std::nullopt;
}

std::optional<platform::SaveFileChoice> ScriptedDialogs::ChooseSaveFile(QWidget*,
                                                                        const QString& title,
                                                                        const QString& folder,
                                                                        const QString& fileName) {
    // For example, folder "/tmp" and file "log.txt" are recorded as "/tmp|log.txt".
    calls_.append({"ChooseSaveFile", title, folder + "|" + fileName});
    const auto answer = Next("ChooseSaveFile");
    return answer ? answer->save : std::nullopt;
}

std::optional<QString> ScriptedDialogs::ChooseOpenFile(QWidget*, const QString& title,
                                                       const QString& path, const QString& filter) {
    // The path and filter are joined with "|" in the same way.
    calls_.append({"ChooseOpenFile", title, path + "|" + filter});
    const auto answer = Next("ChooseOpenFile");
    return answer ? answer->text : std::nullopt;
}

int ScriptedDialogs::ExecModal(QDialog& dialog) {
    // For modal dialogs the text field holds the dialog's objectName, not a prompt.
    calls_.append({"ExecModal", dialog.windowTitle(), dialog.objectName()});
    const auto answer = Next("ExecModal");
    // A scripted answer without a fill function rejects the dialog.
    if (!answer || !answer->modal) {
        return QDialog::Rejected;
    }
    return answer->modal(dialog);
}

} // namespace testsupport
