// Formatting codes in the panes, the logs and saved files, the option that strips them, and
// addresses in the panes that open when clicked.
#include "ConversationFixture.h"

#include "FormatCodes.h"

#include <QLineEdit>

namespace {

using platform::SaveFileChoice;

// The literal is split after each code followed by a digit or hex letter, because C++ reads every
// hex digit after \x into one escape, so "\x034" would become a single character instead of code 3
// then "4". The codes, as ExpectCodedFormats checks them: \x02 toggles bold, \x03 takes a
// foreground and background number ("4,12"), \x0f resets, \x1d italic, \x1f underline, \x1e
// strike-out and \x04 a six-digit hex colour.
const QString kCoded = "\x02"
                       "bold\x02 plain \x03"
                       "4,12red\x0f \x1ditalic\x1d \x1fund\x1f \x1estruck\x1e \x04"
                       "00ff80hex";
// kCoded with every code and its parameters removed: "4,12" and "00ff80" vanish along with the
// control characters.
const QString kShown = "bold plain red italic und struck hex";

// The format of the fragment of `line` that holds `text`.
QTextCharFormat FormatOf(const QTextDocument& doc, int line, const QString& text) {
    const QTextBlock block = doc.findBlockByNumber(line);
    // The first fragment whose text contains `text` wins, so each probe must occur once in the
    // line.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(text)) {
            return it.fragment().charFormat();
        }
    }
    // An empty format lets the caller's checks run on; this failure is already recorded.
    ADD_FAILURE() << "no run holds " << text.toStdString();
    return {};
}

// Whether the line's runs show what kCoded sets, the rest in `colour`.
void ExpectCodedFormats(const QTextDocument& doc, int line, const QColor& colour) {
    // The same checks run on panes, logs and saved files, so each failure is tagged with its block
    // number.
    SCOPED_TRACE(line);
    EXPECT_TRUE(FormatOf(doc, line, "bold").fontWeight() == QFont::Bold);
    // "plain" follows the second \x02, which turns bold off again.
    EXPECT_FALSE(FormatOf(doc, line, "plain").fontWeight() == QFont::Bold);
    EXPECT_EQ(FormatOf(doc, line, "red").foreground().color(), richtext::CodeColour(4));
    EXPECT_EQ(FormatOf(doc, line, "red").background().color(), richtext::CodeColour(12));
    EXPECT_TRUE(FormatOf(doc, line, "italic").fontItalic());
    EXPECT_TRUE(FormatOf(doc, line, "und").fontUnderline());
    EXPECT_TRUE(FormatOf(doc, line, "struck").fontStrikeOut());
    EXPECT_EQ(FormatOf(doc, line, "hex").foreground().color(), QColor(0x00, 0xff, 0x80));
    // Text under no colour code keeps the colour of the pane or log, passed in by the caller.
    EXPECT_EQ(FormatOf(doc, line, "plain").foreground().color(), colour);
}

// Returns the document so that loading and checking fit in one expression.
QTextDocument* Loaded(QTextDocument& doc, const QByteArray& bytes) {
    richtext::Load(doc, bytes);
    return &doc;
}

TEST_F(ConversationTest, FormattingCodesShowInPanesLogsAndSavedRtfAndNotInPlainText) {
    // The panes' default fonts are bold: regular ones, as the user may choose, show the bold code.
    for (QTextEdit* pane : {form->RoomFrame1->OutputArea, form->StatusFrame1->OutputArea}) {
        QFont regular = pane->font();
        regular.setBold(false);
        pane->setFont(regular);
    }
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    form->Net().IdIRC1Join(nullptr, "me", "host", "#b");
    Click("#a");
    form->Net().AddRoomMessage("#a", "bob", kCoded);
    form->Net().AddRoomMessage("#b", "bob", kCoded); // not shown: appended to its log alone
    form->Net().AddStatusMessage("status " + kCoded);

    const QColor other = Setting("ColOtherMsg");
    // Block 0 holds "*** You have joined room #a", so bob's line is block 1.
    EXPECT_EQ(RoomPane().value(1), "<bob> " + kShown);
    ExpectCodedFormats(*form->RoomFrame1->OutputArea->document(), 1, other);
    EXPECT_EQ(StatusLines().last(), "status " + kShown);
    ExpectCodedFormats(*form->StatusFrame1->OutputArea->document(), int(StatusLines().size()) - 1,
                       Setting("ColRemoteStatus"));
    // Writes out pending log lines so that the files read next hold bob's line, for the shown room
    // and the hidden one alike.
    form->Net().Conversations().FlushLogs();
    for (const QString room : {"#a", "#b"}) {
        QTextDocument log;
        ASSERT_TRUE(richtext::LoadFile(log, form->Net().LogStore().ConversationLogPath(room)));
        EXPECT_EQ(Lines(log).value(1), "<bob> " + kShown);
        ExpectCodedFormats(log, 1, other);
    }

    const QString chatlogs = folder.FilePath("chatlogs");
    // The answer is queued before the trigger, so the save dialog gets it without user input.
    dialogs.AnswerSaveFile(SaveFileChoice{chatlogs + "/a.rtf", platform::SaveFormat::Rtf});
    form->RoomFrame1->SaveChatRoomTextAs1->trigger();
    QTextDocument saved;
    ExpectCodedFormats(*Loaded(saved, folder.Read("chatlogs/a.rtf")), 1, other);
    // The plain-text save drops every code and ends each line with a line break.
    dialogs.AnswerSaveFile(SaveFileChoice{chatlogs + "/a.txt", platform::SaveFormat::PlainText});
    form->RoomFrame1->SaveChatRoomTextAs1->trigger();
    EXPECT_EQ(folder.Read("chatlogs/a.txt"),
              "*** You have joined room #a\n<bob> " + kShown.toUtf8() + "\n");
}

TEST_F(ConversationTest, TheStripOptionTakesCodesOutOfEveryPane) {
    SetSwitch("StripColCodesChk", true);
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    form->Net().AddRoomMessage("#a", "bob", kCoded);
    form->Net().AddRoomNotice("#a", "bob", kCoded);
    form->Net().AddStatusMessage(kCoded);

    EXPECT_EQ(RoomPane().mid(1), (QStringList{"<bob> " + kShown, kShown}));
    EXPECT_EQ(StatusLines().last(), kShown);
    const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
    // With codes stripped, the line's last run has the message colour instead of code 4's red.
    EXPECT_EQ(Colours(pane, 1).last(), Setting("ColOtherMsg"));
    EXPECT_EQ(Colours(pane, 2), QList<QColor>{Setting("ColNoticeMsg")});
    EXPECT_FALSE(FormatOf(pane, 1, "bold").fontWeight() == QFont::Bold);
    // No background property is set at all, not merely a default one.
    EXPECT_FALSE(FormatOf(pane, 1, "red").hasProperty(QTextFormat::BackgroundBrush));
}

// The middle of the character at `position` of the pane, in its viewport.
QPoint PointOf(QTextEdit* pane, int position) {
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    const QRect before = pane->cursorRect(cursor);
    cursor.setPosition(position + 1);
    // x is the midpoint of the cursor before and after the character, e.g. 100 and 108 give 104,
    // so the click lands on the character itself.
    return QPoint((before.center().x() + pane->cursorRect(cursor).center().x()) / 2,
                  before.center().y());
}

TEST_F(ConversationTest, AClickOnAnAddressOpensExactlyThatAddress) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    const QString text = "see (http://example.com/a_(b)). or www.example.org. "
                         "irc://irc.example.net/#room! plain";
    form->Net().AddRoomMessage("#a", "bob", text);
    QTextEdit* pane = form->RoomFrame1->OutputArea;
    const QTextBlock line = pane->document()->findBlockByNumber(1);
    const auto click = [&](const QString& at, int offset) {
        // A document position is the block's start plus the offset within the block's text.
        const int position = line.position() + int(line.text().indexOf(at)) + offset;
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, PointOf(pane, position));
    };

    click("http", 0);
    click("http", 23); // the address's last character, its own ")"
    click("http", 24); // the ")" after it
    click("www", 8);
    click("plain", 2);
    click(". or", 0); // the full stop after the address
    click("see", 3);
    // Only the clicks at 640, 641 and 643 open anything; the ")" and "." after an address, "plain"
    // and "see" open nothing.
    EXPECT_EQ(desktop.opened,
              (QList<QUrl>{QUrl("http://example.com/a_(b)"), QUrl("http://example.com/a_(b)"),
                           QUrl("http://www.example.org")}));
    // An irc:// address is offered as a connection.
    dialogs.AnswerYesNo(false);
    click("irc://", 3);
    ASSERT_FALSE(dialogs.Calls().isEmpty());
    EXPECT_EQ(dialogs.Calls().last().kind, "AskYesNo");
    EXPECT_EQ(dialogs.Calls().last().text, "Connect to irc.example.net:6667 and join #room?");
    EXPECT_EQ(desktop.opened.size(), 3);
    // A drag selects; it opens nothing.
    const QPoint from = PointOf(pane, line.position() + int(line.text().indexOf("www")));
    // A press, a 40-pixel move and a release make a drag, which opens nothing.
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(pane->viewport(), from + QPoint(40, 0));
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_EQ(desktop.opened.size(), 3);
    // The address is underlined where it is shown.
    EXPECT_TRUE(FormatOf(*pane->document(), 1, "www.example.org").fontUnderline());
    EXPECT_FALSE(FormatOf(*pane->document(), 1, " plain").fontUnderline());
}

TEST_F(ConversationTest, FormattingKeysPutTheirCodesIntoTheInputBox) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    QLineEdit* input = form->RoomFrame1->InputArea;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(input, "b");
    QTest::keyClick(input, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(input, "4,2c");
    // Ctrl+B, Ctrl+I, Ctrl+U and Ctrl+K give \x02, \x1d, \x1f and \x03, the codes kCoded uses; the
    // string is split so "4" is not read into the \x03 escape.
    EXPECT_EQ(input->text(), "\x02"
                             "b\x1d\x1f\x03"
                             "4,2c");
    // The box's own Ctrl keys still work.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects everything and Ctrl+X cuts it, so the box is empty afterwards.
    QTest::keyClick(input, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(input->text().isEmpty());
    QLineEdit* privateInput = form->PrivateFrame1->InputArea;
    // The private chat's box has the same keys, here pressed without giving it focus first.
    QTest::keyClick(privateInput, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(privateInput->text(), "\x03");
}

} // namespace
