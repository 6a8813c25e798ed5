// The scripted dialogs answer in order and fail the test, never wait, on an unscripted question.
#include "ScriptedDialogs.h"
#include "QtPrinting.h"

#include <QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedDialogs;

// Answers are queued by kind. ShowMessage needs none, and the 300-character input answer comes
// back as 255, the same limit the real dialogs keep.
TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryCall) {
    ScriptedDialogs dialogs;
    dialogs.AnswerYesNo(false);
    dialogs.AnswerInput(QString(300, 'n'));
    dialogs.AnswerModal([](QDialog& dialog) {
        dialog.setWindowTitle("filled");
        return int(QDialog::Accepted);
    });
    QDialog dialog;
    dialogs.ShowMessage(nullptr, "note");
    EXPECT_FALSE(dialogs.AskYesNo(nullptr, "Confirm Clear", "Sure?"));
    EXPECT_EQ(dialogs.InputQuery(nullptr, "Nick", "New nickname", "old"), QString(255, 'n'));
    EXPECT_EQ(dialogs.ExecModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), "filled");
    QStringList kinds;
    for (const auto& call : dialogs.Calls()) {
        // Calls lists every question in the order asked, answered or not.
        kinds << call.kind;
    }
    EXPECT_EQ(kinds, (QStringList{"ShowMessage", "AskYesNo", "InputQuery", "ExecModal"}));
    EXPECT_EQ(dialogs.Messages(), QStringList{"note"});
    // All three queued answers were used.
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST(ScriptedDialogs, UnscriptedOrMismatchedQuestionsFailTheTest) {
    // EXPECT_NONFATAL_FAILURE passes only if the block records a non-fatal failure whose message
    // contains the given text. An unscripted ExecModal gives Rejected.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            QDialog dialog;
            EXPECT_EQ(dialogs.ExecModal(dialog), QDialog::Rejected);
        },
        "unscripted ExecModal");
    // An answer queued for Confirm does not answer AskYesNo: the call fails the test and gives
    // false.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.AnswerConfirm(true);
            EXPECT_FALSE(dialogs.AskYesNo(nullptr, "c", "t"));
        },
        "the script answers Confirm");
    // The temporary is destroyed within the block, and its leftover Yes/No answer fails the test
    // there.
    EXPECT_NONFATAL_FAILURE({ ScriptedDialogs().AnswerYesNo(true); }, "never asked for");
}

} // namespace
