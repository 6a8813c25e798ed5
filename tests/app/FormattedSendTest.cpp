// Text typed with the formatting keys goes out with its codes, the ones at its ends included,
// and our own line shows formatted.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "FormatCodes.h"
#include "RoomFrameUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace {

using norvale::test::FakeIrcServer;

TEST_F(ConnectionTest, TypedFormattingCodesGoOutAsTypedAndShowInOurOwnLine) {
    FakeIrcServer server;
    ASSERT_NO_FATAL_FAILURE(ConnectAndRegister(server));
    server.SendLine(":alice!u@h JOIN :#a");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#a") != nullptr; }));
    form->FindConversationTab("#a")->click();

    QLineEdit* input = form->RoomFrame1->InputArea;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(input, "hi ");
    QTest::keyClick(input, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(input, "4there ");
    QTest::keyClick(input, Qt::Key_U, Qt::ControlModifier);
    form->RoomFrame1->SendBtn->click();
    EXPECT_TRUE(WaitForWire(server, "PRIVMSG #a :\x02hi \x03"
                                    "4there \x1f"));

    const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
    ASSERT_TRUE(WaitFor([&] { return pane.lastBlock().text() == "<alice> hi there "; }));
    QList<QTextCharFormat> formats;
    for (auto it = pane.lastBlock().begin(); !it.atEnd(); ++it) {
        formats << it.fragment().charFormat();
    }
    ASSERT_EQ(formats.size(), 5);
    // The room's font is bold: bold text is heavier still.
    EXPECT_EQ(formats[3].fontWeight(), QFont::Black);
    EXPECT_EQ(formats[4].foreground().color(), richtext::CodeColour(4));
}

} // namespace
