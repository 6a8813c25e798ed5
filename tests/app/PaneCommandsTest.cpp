// The panes' commands through the real window: leave, close, private chat from the list, clear
// and save as, with scripted answers. Sending over a connection is in the connected tests.
#include "ConversationFixture.h"

#include "IdIRC.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::SaveFileChoice;

// A failed send must not clear what the user typed, from either the room's Send button or Return
// in a private chat. The join event naming the user's own nickname opens the #a tab, which Click
// then brings to the front.
TEST_F(ConversationTest, SendingWhileDisconnectedKeepsTheInputAndSaysSo) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->RoomFrame1->InputArea->setText("hello");
    // A non-default message type is chosen so the later check shows that a refused send also
    // leaves the selector where it was.
    form->RoomFrame1->MsgType->setCurrentIndex(1);
    form->RoomFrame1->SendBtn->click();
    EXPECT_EQ(RoomPane().last(), "*** You Are Not Connected");
    EXPECT_EQ(form->RoomFrame1->InputArea->text(), "hello");
    EXPECT_EQ(form->RoomFrame1->MsgType->currentIndex(), 1);

    form->OpenConversationTab("bob");
    form->PrivateFrame1->InputArea->setText("hi");
    QTest::keyClick(form->PrivateFrame1->InputArea, Qt::Key_Return);
    // The private pane starts empty, so the not-connected line must be its only line.
    EXPECT_EQ(PrivatePane(), QStringList{"*** You Are Not Connected"});
    EXPECT_EQ(form->PrivateFrame1->InputArea->text(), "hi");
}

TEST_F(ConversationTest, LeavingAsksFirstThenRemovesTheTabAndTheLog) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    // The scripted answer is given to the next yes/no question, so a No here must leave the room
    // open with its log on disk.
    dialogs.AnswerYesNo(false);
    form->RoomFrame1->LeaveBtn->click();
    EXPECT_TRUE(form->RoomFrame1->isVisible());
    // Flushing writes any buffered log lines to disk, so the file's existence depends on the
    // room's log and not on timing.
    form->Net().Conversations().FlushLogs();
    EXPECT_TRUE(folder.Exists("#a.txt"));

    // The menu action is a second way into the same leave command, and the dialog's caption and
    // text are checked on it.
    dialogs.AnswerYesNo(true);
    form->RoomFrame1->LeaveChatRoom1->trigger();
    EXPECT_EQ(dialogs.Calls().last().caption, "Confirm Exit Room");
    EXPECT_EQ(dialogs.Calls().last().text, "Are You Sure You Want To Leave This Chat Room? ");
    EXPECT_EQ(StatusLines().last(), "*** You have left room #a");
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_TRUE(form->StatusToolBtn->isChecked());
    // Only the Status tab is left, and the Status view is shown with its tool button checked.
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"Status", 0, false}}));
    EXPECT_FALSE(folder.Exists("#a.txt"));
    EXPECT_TRUE(ErrorLogMessages().isEmpty());

    // A room whose log was never written: left all the same, with a warning in the error log.
    form->OpenConversationTab("#quiet");
    // LeaveBtnClick acts on the pane now shown, which OpenConversationTab made #quiet.
    dialogs.AnswerYesNo(true);
    form->LeaveBtnClick();
    EXPECT_EQ(ErrorLogMessages(), QStringList{"Warning - Error Deleting (May not exist) " +
                                              folder.FilePath("#quiet.txt")});
}

// Closing a private chat asks no question and deletes its log. A later message from the same
// nickname then opens a pane that holds only the new line.
TEST_F(ConversationTest, ClosingAPrivateChatAsksNothingAndStartsAfreshOnTheNextMessage) {
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "first");
    Click("carol");
    form->PrivateFrame1->CloseBtn->click();
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_EQ(TabRow().size(), 1u);
    EXPECT_FALSE(folder.Exists("carol.txt"));
    EXPECT_TRUE(dialogs.Calls().isEmpty());

    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "again");
    Click("carol");
    EXPECT_EQ(PrivatePane(), QStringList{"<carol> again"});
}

// The 353 reply fills the user list with the prefixed names. The list entry is found as "@bob",
// but the private chat is named "bob" without the prefix.
TEST_F(ConversationTest, APrivateChatOpensFromTheSelectedListEntry) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #a :@bob +carol");
    // The action is triggered before any entry is selected, so the room pane must stay shown.
    form->RoomFrame1->PrivateChat1->trigger(); // nothing selected: nothing happens
    EXPECT_TRUE(form->RoomFrame1->isVisible());

    panes::TUserList* list = form->RoomFrame1->UserList;
    list->setCurrentItem(list->Find("@bob"));
    form->RoomFrame1->PrivateChat1->trigger();
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "bob");
    EXPECT_EQ(TabRow().front(), (Tab{"bob", 4, false}));
}

// Before clearing, the pane holds two lines: the join line and bob's message. After a Yes, one
// timestamped line is left, and the log is rewritten to match the pane.
TEST_F(ConversationTest, ClearingLeavesOneLineInThePaneAndTheLog) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().AddRoomMessage("#a", "bob", "hello");
    dialogs.AnswerYesNo(false);
    form->RoomFrame1->ClearChatRoomText1->trigger();
    EXPECT_EQ(RoomPane().size(), 2);

    dialogs.AnswerYesNo(true);
    form->RoomFrame1->ClearChatRoomText1->trigger();
    ASSERT_EQ(RoomPane().size(), 1);
    EXPECT_TRUE(RoomPane().front().startsWith("Chat text cleared for #a at "));
    EXPECT_EQ(LogLines("#a"), RoomPane());

    // To make the log impossible to write, carol's flushed log is removed and a directory of the
    // same name is put in its place.
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "x");
    Click("carol");
    form->Net().Conversations().FlushLogs();
    ASSERT_TRUE(QFile::remove(folder.FilePath("carol.txt")));
    ASSERT_TRUE(QDir(folder.Path()).mkdir("carol.txt")); // the log cannot be written
    dialogs.AnswerYesNo(true);
    form->PrivateFrame1->ClearChatText1->trigger();
    // The question is the call before the last, because the failed save adds one more call after
    // it.
    EXPECT_EQ(dialogs.Calls()[dialogs.Calls().size() - 2].text,
              "Are You Sure You Want To CLEAR The Chat Text?");
    EXPECT_TRUE(PrivatePane().front().startsWith("Chat text cleared for carol at "));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    // The pane is still cleared, and the write error is reported once in a message that begins
    // with the file's path.
    EXPECT_TRUE(dialogs.Messages().front().startsWith("Error Saving File " +
                                                      folder.FilePath("carol.txt") + "\n"));

    // The file names are taken before clearing the status view, to show that clearing it creates
    // no file.
    const QStringList files = folder.Files();
    dialogs.AnswerYesNo(true);
    form->StatusFrame1->ClearStatusText2->trigger();
    ASSERT_EQ(StatusLines().size(), 1);
    EXPECT_TRUE(StatusLines().front().startsWith("Status text cleared at "));
    EXPECT_EQ(folder.Files(), files);
}

// The message has braces and a backslash in it. Plain text must keep them as they are, and RTF
// must escape them so that reloading gives back the pane's lines and colours.
TEST_F(ConversationTest, SaveAsWritesPlainTextOrRtfByTheChosenName) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().AddRoomMessage("#a", "bob", "hello {\\b there}");
    const QString chatlogs = folder.FilePath("chatlogs");
    struct Case {
        QString file;
        bool plain;
    };
    for (const Case& c :
         {Case{"one.TXT", true}, Case{"two.rtf", false}, Case{"three.log", false}}) {
        // The dialog always answers with the RTF format, so only the chosen name decides. ".TXT"
        // in any case gives plain text, and every other extension gives RTF.
        dialogs.AnswerSaveFile(SaveFileChoice{chatlogs + "/" + c.file, platform::SaveFormat::Rtf});
        form->RoomFrame1->SaveChatRoomTextAs1->trigger();
        const QByteArray bytes = folder.Read("chatlogs/" + c.file);
        EXPECT_EQ(bytes.startsWith("{\\rtf"), !c.plain) << c.file.toStdString();
        if (c.plain) {
            EXPECT_EQ(bytes, "*** You have joined room #a\n<bob> hello {\\b there}\n");
        } else {
            QTextDocument doc;
            richtext::Load(doc, bytes);
            EXPECT_EQ(Lines(doc), RoomPane());
            EXPECT_EQ(Colours(doc, 1), Colours(*form->RoomFrame1->OutputArea->document(), 1));
        }
    }
    EXPECT_EQ(dialogs.Calls().last().caption, "Save Chat Room Text As...");
    // The text recorded for the save dialog joins the start folder and the suggested file with
    // '|'. The suggested file is the room's name plus ".txt" in the chatlogs folder.
    EXPECT_EQ(dialogs.Calls().last().text, chatlogs + "|" + chatlogs + "/#a.txt");

    // Cancel writes nothing; a failed write says so and is logged.
    const QStringList before = QDir(chatlogs).entryList(QDir::Files);
    // With no choice given, the dialog counts as cancelled and nothing is written. The save after
    // it fails because its folder does not exist, and it must produce one message and one error
    // log entry.
    dialogs.AnswerSaveFile(std::nullopt);
    form->RoomFrame1->SaveChatRoomTextAs1->trigger();
    EXPECT_EQ(QDir(chatlogs).entryList(QDir::Files), before);
    const QString bad = chatlogs + "/missing/x.txt";
    dialogs.AnswerSaveFile(SaveFileChoice{bad, platform::SaveFormat::PlainText});
    form->RoomFrame1->SaveChatRoomTextAs1->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(
        dialogs.Messages().front().startsWith("Failed To Save File!\nFile: " + bad + "\nError: "));
    ASSERT_EQ(ErrorLogMessages().size(), 1);
    EXPECT_TRUE(ErrorLogMessages().front().startsWith("SAVE ERROR (User chat room save) "));
    EXPECT_TRUE(ErrorLogMessages().front().endsWith(" File: " + bad));
}

// The status view suggests STATUSINF.txt. The first save is cancelled so that only the dialog's
// caption and text are checked.
TEST_F(ConversationTest, TheStatusViewSavesAsStatusinfAndKeepsTheWelcomeFormatting) {
    form->StatusToolBtn->click();
    const QString chatlogs = folder.FilePath("chatlogs");
    dialogs.AnswerSaveFile(std::nullopt);
    form->StatusFrame1->SaveStatusTextAs1->trigger();
    EXPECT_EQ(dialogs.Calls().last().caption, "Save Status Text As...");
    EXPECT_EQ(dialogs.Calls().last().text, chatlogs + "|" + chatlogs + "/STATUSINF.txt");

    // A welcome text with fonts, bold and colours of its own.
    QTextDocument& pane = *form->StatusFrame1->OutputArea->document();
    // The welcome text has a bold red line in one font and a plain line in another, so the saved
    // RTF must keep each of these settings.
    richtext::Load(pane, "{\\rtf1{\\fonttbl{\\f0 Courier New;}{\\f1 Arial;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;}"
                         "\\f0\\b\\cf1 Bold red\\b0\\cf0\\par \\f1 plain\\par}");
    form->Net().AddStatusNotice("*** a notice");
    dialogs.AnswerSaveFile(SaveFileChoice{chatlogs + "/status.rtf", platform::SaveFormat::Rtf});
    form->StatusFrame1->SaveStatusTextAs1->trigger();
    QTextDocument saved;
    ASSERT_TRUE(richtext::LoadFile(saved, chatlogs + "/status.rtf"));
    ASSERT_EQ(Lines(saved), StatusLines());
    // Three lines are compared: the two welcome lines and the notice that follows them.
    for (int line = 0; line < 3; ++line) {
        const QTextCharFormat before = pane.findBlockByNumber(line).begin().fragment().charFormat();
        const QTextCharFormat after = saved.findBlockByNumber(line).begin().fragment().charFormat();
        EXPECT_EQ(after.foreground().color(), before.foreground().color()) << line;
        EXPECT_EQ(after.font().family(), before.font().family()) << line;
        EXPECT_EQ(after.font().bold(), before.font().bold()) << line;
    }
    // The first line is also checked against fixed values, so that the test cannot pass when both
    // documents have lost their formatting in the same way.
    EXPECT_TRUE(saved.firstBlock().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(saved.firstBlock().begin().fragment().charFormat().foreground().color(),
              QColor(255, 0, 0));

    // A private chat suggests its nickname plus ".txt" as the file name.
    form->OpenConversationTab("carol");
    dialogs.AnswerSaveFile(std::nullopt);
    form->PrivateFrame1->SaveChatTextAs1->trigger();
    EXPECT_EQ(dialogs.Calls().last().caption, "Save Chat Text As...");
    EXPECT_EQ(dialogs.Calls().last().text, chatlogs + "|" + chatlogs + "/carol.txt");
}

} // namespace
