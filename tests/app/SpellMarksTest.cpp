// Spell checking in the window's input boxes: misspelt words drawn with a red wave, names of the
// room and the partner left alone, and the context menu's suggestions and "Add to Dictionary".

#include "MainFormFixture.h"

#include "Dictionaries.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "SpellChecker.h"
#include "SpellMarks.h"
#include "UserList.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

class SpellMarksTest : public MainFormTest {
protected:
    void SetUp() override {
        if (!spelling::InstalledLanguages(spelling::SystemDictionaryFolders()).contains("en_US")) {
            GTEST_SKIP() << "hunspell-en-us is not installed";
        }
        MainFormTest::SetUp();
        StartUp();
        form->resize(1600, 700); // room for the whole line: the box does not scroll
        form->OptionsForm()->Settings().SetText("SpellLanguage", "en_US");
    }

    // Types `text` into the box as a user would, then moves the cursor off the last word.
    void Type(QLineEdit* input, const QString& text) {
        input->setFocus();
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Home);
        form->OptionsForm()->SpellChecker().WaitForDictionary();
    }

    static QStringList Marked(QLineEdit* input) {
        QStringList words;
        for (const spelling::WordSpan& span : input->findChild<panes::TSpellMarks*>()->Marked()) {
            words << input->text().mid(span.start, span.length);
        }
        return words;
    }

    // Where a word of the box stands on screen, from the cursor's place before and after it.
    static std::pair<int, int> Columns(QLineEdit* input, const QString& word) {
        const int start = int(input->text().indexOf(word));
        const int kept = input->cursorPosition();
        input->setCursorPosition(start);
        const int left = input->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        input->setCursorPosition(start + int(word.size()));
        const int right = input->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        input->setCursorPosition(kept);
        return {left, right};
    }

    // Red wave pixels below the text, between two columns. The wave is thin, so its pixels are
    // red blended with the white below: strongly red, not pure red.
    static int RedPixels(QLineEdit* input, std::pair<int, int> columns) {
        const QImage image = input->grab().toImage();
        int red = 0;
        for (int x = columns.first; x < columns.second; ++x) {
            for (int y = image.height() / 2; y < image.height(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                red += pixel.red() > 230 && pixel.red() - pixel.green() > 80 &&
                               pixel.red() - pixel.blue() > 80
                           ? 1
                           : 0;
            }
        }
        return red;
    }

    // The box's context menu for a right click on `word`, as the user opens it.
    QMenu* ContextMenu(QLineEdit* input, const QString& word) {
        const auto [left, right] = Columns(input, word);
        const QPoint at((left + right) / 2, input->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
        QApplication::sendEvent(input, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_TRUE(menu != nullptr);
        return menu;
    }

    static QStringList Captions(const QMenu* menu) {
        QStringList captions;
        for (const QAction* item : menu->actions()) {
            captions << (item->isSeparator() ? "-" : item->text());
        }
        return captions;
    }
};

TEST_F(SpellMarksTest, RoomInputMarksMisspeltWordsButNotTheRoomsNames) {
    QLineEdit* input = form->RoomFrame1->InputArea;
    form->RoomFrame1->UserList->Add("@zorblax");
    form->RoomFrame1->show();
    Type(input, "hello zorblax, the wrold is teh #roomz https://norvale.example/qwxz");
    QTRY_COMPARE(Marked(input), (QStringList{"wrold", "teh"}));
    EXPECT_GT(RedPixels(input, Columns(input, "wrold")), 5);
    EXPECT_EQ(RedPixels(input, Columns(input, "zorblax")), 0);
    EXPECT_EQ(RedPixels(input, Columns(input, "hello")), 0);

    // The word being typed waits until the cursor leaves it.
    input->end(false);
    QTest::keyClicks(input, " misspeld");
    EXPECT_EQ(Marked(input), (QStringList{"wrold", "teh"}));
    QTest::keyClick(input, Qt::Key_Space);
    EXPECT_EQ(Marked(input), (QStringList{"wrold", "teh", "misspeld"}));

    // Switched off in the options, the marks go.
    form->OptionsForm()->Settings().SetSwitch("SpellCheckChk", false);
    EXPECT_TRUE(Marked(input).isEmpty());
    EXPECT_EQ(RedPixels(input, Columns(input, "wrold")), 0);
}

TEST_F(SpellMarksTest, ContextMenuOffersSuggestionsAndAddsToTheDictionary) {
    QLineEdit* input = form->PrivateFrame1->InputArea;
    form->PrivateFrame1->Username->setText("Qwyrtle");
    form->PrivateFrame1->show();
    Type(input, "hi qwyrtle, the wrold is teh best");
    QTRY_COMPARE(Marked(input), (QStringList{"wrold", "teh"}));

    QMenu* menu = ContextMenu(input, "wrold");
    ASSERT_TRUE(menu);
    const QStringList captions = Captions(menu);
    const qsizetype add = captions.indexOf("Add to Dictionary");
    ASSERT_GT(add, 0) << captions.join(" | ").toStdString();
    EXPECT_LE(add, 5); // a few suggestions at most
    EXPECT_TRUE(captions.mid(0, add).contains("world"));
    EXPECT_EQ(captions.value(add + 1), "-");
    EXPECT_TRUE(captions.mid(add).join("|").contains("Paste")); // the usual edit items follow
    menu->actions()[captions.indexOf("world")]->trigger();
    menu->close();
    EXPECT_EQ(input->text(), "hi qwyrtle, the world is teh best");
    EXPECT_EQ(Marked(input), QStringList{"teh"});

    menu = ContextMenu(input, "teh");
    ASSERT_TRUE(menu);
    menu->actions()[Captions(menu).indexOf("Add to Dictionary")]->trigger();
    menu->close();
    EXPECT_TRUE(Marked(input).isEmpty());
    EXPECT_EQ(folder.Read("dictionary.txt"), "teh\r\n");

    // A correct word's menu is the usual one.
    menu = ContextMenu(input, "best");
    ASSERT_TRUE(menu);
    EXPECT_FALSE(Captions(menu).contains("Add to Dictionary"));
    menu->close();
}

TEST_F(SpellMarksTest, InputMethodTextIsLeftToTheInputMethod) {
    QLineEdit* input = form->RoomFrame1->InputArea;
    form->RoomFrame1->show();
    Type(input, "the wrold is ");
    input->end(false);
    QTRY_COMPARE(Marked(input), QStringList{"wrold"});

    // While an input method composes, its text stays on screen and the marks wait.
    QInputMethodEvent composing("teh", {});
    QApplication::sendEvent(input, &composing);
    const QImage whileComposing = input->grab().toImage();
    ASSERT_TRUE(form->OptionsForm()->SpellChecker().AddWord("wrold")); // its mark would go
    EXPECT_EQ(input->grab().toImage(), whileComposing);

    QInputMethodEvent committed;
    committed.setCommitString("teh ");
    QApplication::sendEvent(input, &committed);
    EXPECT_EQ(input->text(), "the wrold is teh ");
    QTRY_COMPARE(Marked(input), QStringList{"teh"});
}

} // namespace
