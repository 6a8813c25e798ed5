// The options dialog: loading at creation, what its controls change at once, saving at close.

#include "Dialogs.h"
#include "Dictionaries.h"
#include "OptionsUnit.h"
#include "SpellChecker.h"

#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the options form. A temporary folder holds its files, three text edits stand in for
// the status, room and private panes, dialogs are scripted, and each error line is gathered in
// errorLog.
class OptionsDialog : public ::testing::Test {
protected:
    // Every file the form reads or writes lives in this folder, so no test can go on without it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Building the form loads config.ini and welcome.rtf straight away, so tests write those files
    // before calling Create. The version passed in shows in the status header.
    std::unique_ptr<TOptionsForm> Create() {
        return std::make_unique<TOptionsForm>(
            dir.path() + "/", dialogs, PaneOutputs{&status, &room, &privateChat},
            [this](const QString& line) { errorLog.append(line); }, "V100a");
    }

    // Bytes are written as given, so a test controls the exact line endings of the file.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file must end with CR LF. Dropping those two characters keeps split from adding an empty
    // last entry. A missing file gives an empty list.
    QStringList ConfigLines() {
        QFile file(dir.filePath("config.ini"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.endsWith("\r\n"));
        text.chop(2);
        return text.split("\r\n");
    }

    // Keys are taken in file order, the part before the first '=', so tests can compare the order
    // in which they are written.
    QStringList ConfigKeys() {
        QStringList keys;
        for (const QString& line : ConfigLines()) {
            keys.append(line.section('=', 0, 0));
        }
        return keys;
    }

    // The pane background is read from the palette's Base colour.
    static QColor Background(const QTextEdit& area) { return area.palette().color(QPalette::Base); }

    QTemporaryDir dir;
    QTextEdit status;
    QTextEdit room;
    QTextEdit privateChat;
    // Scripts one opening of the dialog: `whileOpen` runs on the shown dialog, which is then
    // closed, unless `close` is false (a scripted run may end without closing the window).
    void ScriptOpening(std::function<void(QDialog&)> whileOpen = {}, bool close = true) {
        // Every scripted opening returns Rejected. The tests judge the dialog by what it saves
        // when it ends, not by this code.
        dialogs.AnswerModal([whileOpen, close](QDialog& dialog) {
            dialog.show();
            if (whileOpen) {
                whileOpen(dialog);
            }
            if (close) {
                dialog.close();
            }
            return int(QDialog::Rejected);
        });
    }
    // Only modal runs are counted; font questions and messages are other kinds of call.
    int ModalRuns() const {
        return static_cast<int>(
            std::count_if(dialogs.Calls().cbegin(), dialogs.Calls().cend(),
                          [](const auto& call) { return call.kind == "ExecModal"; }));
    }
    // The font the last font question was preset with.
    QFont LastFontQuestion() const {
        QFont font;
        // The font question's call records the preset font as text, which fromString reads back.
        font.fromString(dialogs.Calls().last().text);
        return font;
    }

    testsupport::ScriptedDialogs dialogs;
    QStringList errorLog;
};

// On first start, defaults reach the panes without a config file, and each opening of the dialog
// writes the file once it ends.
TEST_F(OptionsDialog, FirstStartAppliesInitialValuesAndEveryCloseWritesTheFile) {
    Write("welcome.rtf", "{\\rtf1\\ansi Welcome to the chat\\par}");
    const QFont statusFontBefore = status.font();
    auto form = Create();

    EXPECT_TRUE(status.toPlainText().contains("Welcome to the chat"));
    // Before any file exists, the room pane gets its own background and the status and private
    // panes get white.
    EXPECT_EQ(Background(room), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(Background(status), QColor(Qt::white));
    EXPECT_EQ(Background(privateChat), QColor(Qt::white));
    EXPECT_EQ(room.font().family(), "Tahoma");
    EXPECT_EQ(room.font().pointSize(), 11);
    EXPECT_TRUE(room.font().bold());
    EXPECT_FALSE(privateChat.font().bold());
    EXPECT_EQ(status.font(), statusFontBefore); // set when a connection starts
    // Creating the form writes nothing; only a dialog run or a changed setting does.
    EXPECT_FALSE(QFile::exists(dir.filePath("config.ini")));
    EXPECT_TRUE(errorLog.isEmpty());

    // The exact keys and their order as written. DefaultNickname is not among them, while a value
    // such as AwayMessage is written.
    QStringList keys = {"StatusFontName",   "StatusFontSize", "StausFontStyle",   "RoomFontName",
                        "RoomFontSize",     "RoomFontStyle",  "PrivateFontName",  "PrivateFontSize",
                        "PrivateFontStyle", "ColMyMsg",       "ColOtherMsg",      "ColNoticeMsg",
                        "ColChatBg",        "ColPrivateBg",   "ColLocalStatus",   "ColRemoteStatus",
                        "ColStatusBg",      "SndConnectChk",  "SndDisconnectChk", "SndFailedChk",
                        "SndRoomChk",       "SndPrivateChk",  "SndJoinChk",       "SndQuitChk",
                        "SndErrorChk",      "RealName",       "AwayMessage",      "WelcomeTxtChk",
                        "StripColCodesChk"}; // no alternative nickname ships
    keys << "ShowConnectionAlerts1"
         << "ShowRoomAlerts1"
         << "ShowPrivateChatAlerts1"
         << "ColMentionMsg"
         << "QuitMessage"
         << "MostPrivateChats"
         << "SendBurstLines"
         << "SendIntervalMs"
         << "ReconnectChk"
         << "TimeStampsChk"
         << "DesktopNotifyChk"
         << "SpellCheckChk"; // added later
    // Closing the window saves; so does a modal run that ends without a close.
    for (const bool closeWindow : {true, false}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "modal run ended");
        // The file is removed before each pass, so its presence afterwards proves that this run
        // wrote it.
        QFile::remove(dir.filePath("config.ini"));
        ScriptOpening({}, closeWindow);
        form->OptionsBtnClick();
        EXPECT_EQ(ConfigKeys(), keys);
    }
    EXPECT_EQ(ModalRuns(), 2);
    EXPECT_TRUE(errorLog.isEmpty());
}

// A missing welcome file is logged and leaves the status text alone. With the switch off, a short
// header is shown in place of the welcome text.
TEST_F(OptionsDialog, WelcomeTextSwitchedOffOrMissing) {
    status.setPlainText("earlier text");
    {
        auto form = Create(); // no welcome.rtf
        // The error names the full path of the file that failed to load.
        EXPECT_EQ(errorLog,
                  QStringList{"LOAD ERROR Failed To Load " + dir.filePath("welcome.rtf")});
        EXPECT_EQ(status.toPlainText(), "earlier text");
    }
    errorLog.clear();
    // The welcome file is present but switched off, so the status pane holds only the two header
    // lines.
    Write("config.ini", "WelcomeTxtChk=0\r\n");
    Write("welcome.rtf", "{\\rtf1\\ansi Welcome to the chat\\par}");
    auto form = Create();
    const QStringList lines = status.toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "IRC Pathwick Version V100a");
    EXPECT_TRUE(lines[1].contains("Norvale Software"));
    EXPECT_TRUE(errorLog.isEmpty());
}

// The font button asks with the current font. A cancelled question changes nothing, while a chosen
// font reaches the label, the pane and the setting together.
TEST_F(OptionsDialog, FontChangeGoesToLabelAndPaneOnlyWhenConfirmed) {
    auto form = Create();
    auto* label = form->findChild<QLabel*>("RoomFont");
    auto* button = form->findChild<QPushButton*>("RoomFontBtn");
    ASSERT_TRUE(label && button);
    const QFont labelBefore = label->font();
    const QFont paneBefore = room.font();

    // std::nullopt answers the question as cancelled.
    dialogs.AnswerFont(std::nullopt);
    button->click();
    ASSERT_EQ(dialogs.Calls().size(), 1);
    EXPECT_EQ(LastFontQuestion().family(), "Tahoma"); // preset with the sample's font
    EXPECT_EQ(LastFontQuestion().pointSize(), 11);
    EXPECT_EQ(label->font(), labelBefore);
    EXPECT_EQ(room.font(), paneBefore);
    // The stored setting equals the label's font, so label and setting stay in step.
    EXPECT_EQ(form->Settings().Font("RoomFont"), labelBefore);

    QFont chosen("DejaVu Sans", 14);
    chosen.setItalic(true);
    dialogs.AnswerFont(chosen);
    button->click();
    for (const QFont& font : {label->font(), room.font(), form->Settings().Font("RoomFont")}) {
        EXPECT_EQ(font.family(), "DejaVu Sans");
        EXPECT_EQ(font.pointSize(), 14);
        EXPECT_TRUE(font.italic());
        EXPECT_FALSE(font.bold());
    }
    dialogs.AnswerFont(chosen);
    // The status font button changes only the status pane; the private pane keeps its font.
    form->StatusFontBtnClick();
    EXPECT_EQ(status.font().family(), "DejaVu Sans");
    EXPECT_EQ(privateChat.font().family(), "Tahoma");

    ScriptOpening();
    form->OptionsBtnClick();
    const QStringList lines = ConfigLines();
    EXPECT_TRUE(lines.contains("RoomFontName=DejaVu Sans"));
    EXPECT_TRUE(lines.contains("RoomFontSize=14"));
    // Italic without bold is written as style 2, for the room font and the status font alike.
    EXPECT_TRUE(lines.contains("RoomFontStyle=2"));
    EXPECT_TRUE(lines.contains("StausFontStyle=2"));
}

// Colour and switch controls change the settings, and backgrounds change at once while the dialog
// is open. The file is written only when it ends.
TEST_F(OptionsDialog, ControlsEditTheSettingsAndBackgroundsChangeAtOnce) {
    auto form = Create();
    ScriptOpening([&](QDialog& dialog) {
        auto* chatBg = dialog.findChild<QComboBox*>("ColChatBg");
        chatBg->setCurrentIndex(chatBg->findText("Red"));
        EXPECT_EQ(Background(room), QColor(Qt::red));
        // Index 12 of the colour list is expected to give a blue status background.
        dialog.findChild<QComboBox*>("ColStatusBg")->setCurrentIndex(12);
        EXPECT_EQ(Background(status), QColor(Qt::blue));
        // Text colours change the setting immediately; the private background stays white
        // throughout.
        dialog.findChild<QComboBox*>("ColMyMsg")->setCurrentIndex(2);
        EXPECT_EQ(form->Settings().Colour("ColMyMsg"), QColor(0, 0x80, 0));
        EXPECT_EQ(Background(privateChat), QColor(Qt::white));
        dialog.findChild<QCheckBox*>("SndRoomChk")->click();
        EXPECT_TRUE(form->Settings().Switch("SndRoomChk"));
        dialog.findChild<QLineEdit*>("AwayMessage")->setText("   ");
        // The nickname box keeps its spaces in memory; the trimming happens only when the file is
        // written.
        dialog.findChild<QLineEdit*>("DefaultNickname")->setText(" bob ");
        auto* mostChats = dialog.findChild<QSpinBox*>("MostPrivateChats");
        EXPECT_EQ(mostChats->value(), 50);
        mostChats->setValue(12);
        EXPECT_EQ(form->Settings().Number("MostPrivateChats"), 12);
        EXPECT_FALSE(QFile::exists(dir.filePath("config.ini"))); // written when it closes
    });
    form->OptionsBtnClick();
    EXPECT_EQ(form->Settings().Text("DefaultNickname"), " bob ");
    const QStringList lines = ConfigLines();
    // Red is written as its index in the list, 9, not by name.
    EXPECT_TRUE(lines.contains("ColChatBg=9"));
    EXPECT_TRUE(lines.contains("ColMyMsg=2"));
    EXPECT_TRUE(lines.contains("SndRoomChk=1"));
    EXPECT_TRUE(lines.contains("DefaultNickname=bob"));
    EXPECT_TRUE(lines.contains("MostPrivateChats=12"));
    // The away message was all spaces, so it is left out of the file rather than written blank.
    EXPECT_FALSE(ConfigKeys().contains("AwayMessage"));

    // A setting changed elsewhere is written at once and shows in the control the next time
    // the dialog opens.
    form->Settings().SetSwitch("SndQuitChk", true);
    EXPECT_TRUE(ConfigLines().contains("SndQuitChk=1"));
    form->Settings().SetNumber("MostPrivateChats", 7);
    // Reopening reads the current settings back into the controls.
    ScriptOpening([](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("SndQuitChk")->isChecked());
        EXPECT_EQ(dialog.findChild<QSpinBox*>("MostPrivateChats")->value(), 7);
    });
    form->OptionsBtnClick();
}

TEST_F(OptionsDialog, ConfigSaveErrorIsLoggedAndSettingsStay) {
    // A folder named config.ini makes any save of the file fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("config.ini")); // cannot be replaced by a file
    auto form = Create();
    EXPECT_EQ(room.palette().color(QPalette::Base), QColor(0xFF, 0xFB, 0xF0));
    ScriptOpening(
        [](QDialog& dialog) { dialog.findChild<QCheckBox*>("SndRoomChk")->setChecked(true); });
    form->OptionsBtnClick();
    // Two errors in order: the missing welcome file at creation, then the failed save. The save
    // error has a detail after its prefix.
    ASSERT_EQ(errorLog.size(), 2); // welcome.rtf is missing too
    EXPECT_TRUE(errorLog[0].startsWith("LOAD ERROR Failed To Load "));
    EXPECT_TRUE(errorLog[1].startsWith("Config Save Error "));
    EXPECT_GT(errorLog[1].size(), QString("Config Save Error ").size());
    EXPECT_EQ(dialogs.Messages(), QStringList{"Error Saving " + dir.filePath("config.ini")});
    // A failed save keeps the changed setting in memory.
    EXPECT_TRUE(form->Settings().Switch("SndRoomChk"));
}

// The window's fixed size, its tabs and frames, the colour names and the line limits, and how
// values from the file show in the controls.
TEST_F(OptionsDialog, WindowLayoutAndControlsShowTheFile) {
    const QString longNickname(30, 'n');
    // ColChatBg 99 is beyond the 50 entries (0 to 49), so its box shows nothing, and the value is
    // written back as -1. ColMyMsg 49 is the last valid entry.
    Write("config.ini", "ColChatBg=99\r\nDebugInChk=1\r\nColMyMsg=49\r\nDefaultNickname=" +
                            longNickname.toUtf8() + "\r\n");
    auto form = Create();
    EXPECT_EQ(form->windowTitle(), "Options");
    EXPECT_EQ(form->size(), QSize(443, 392));
    // A minimum equal to the maximum keeps the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());

    auto* pages = form->findChild<QTabWidget*>();
    ASSERT_TRUE(pages);
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i) {
        tabs << pages->tabText(i);
    }
    EXPECT_EQ(tabs, (QStringList{"General", "Colours", "Sounds", "Advanced", "Ignore", "Alerts",
                                 "Debug"}));
    // The Debug tab, index 6, exists but is not visible.
    EXPECT_FALSE(pages->isTabVisible(6));
    QStringList frames;
    for (const QGroupBox* group : form->findChildren<QGroupBox*>()) {
        frames << group->title();
    }
    for (const char* frame :
         {"General Options ", "Status Messages Font ", "Colour Settings ", "Sound Settings ",
          "Advanced Settings ", "Defaults ", "Ignore List ", "Alert Settings ", "Highlight Words ",
          "Spell Checking ", "Debug Settings "}) {
        EXPECT_TRUE(frames.contains(frame)) << frame;
    }

    auto* chatBg = form->findChild<QComboBox*>("ColChatBg");
    ASSERT_TRUE(chatBg);
    ASSERT_EQ(chatBg->count(), 50);
    // The colours go by plain names, each its own; the file keeps their numbers.
    QStringList names;
    for (int i = 0; i < chatBg->count(); ++i) {
        names << chatBg->itemText(i);
        // No colour name may look like an identifier, "cl" followed by a capital or a digit.
        EXPECT_FALSE(QRegularExpression("^cl[A-Z0-9]").match(names.last()).hasMatch())
            << names.last().toStdString();
    }
    // All 50 names are different from one another.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 50);
    for (const auto& [index, name] : {std::pair{0, "Black"},
                                      {4, "Navy"},
                                      {17, "Sky Blue"},
                                      {18, "Cream"},
                                      {38, "Tooltip Background"},
                                      {49, "Window Text"}}) {
        EXPECT_EQ(names.value(index), name) << index;
    }
    // Each entry carries an icon; entry 18 is checked for one.
    EXPECT_FALSE(chatBg->itemIcon(18).isNull());
    EXPECT_EQ(chatBg->currentIndex(), -1);
    EXPECT_EQ(form->findChild<QComboBox*>("ColMyMsg")->currentIndex(), 49);
    EXPECT_TRUE(form->findChild<QCheckBox*>("DebugInChk")->isChecked());

    auto* strip = form->findChild<QCheckBox*>("StripColCodesChk");
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(strip->isEnabled());
    for (const auto& [name, limit] : {std::pair{"DefaultNickname", 25},
                                      {"AltNickname", 25},
                                      {"RealName", 25},
                                      {"AwayMessage", 128},
                                      {"QuitMessage", 255}}) {
        auto* box = form->findChild<QLineEdit*>(name);
        ASSERT_TRUE(box) << name;
        // The limit bounds typing only: a longer value from the file shows whole.
        const QString held = box->text();
        box->clear();
        // Typing 5 more characters than the limit leaves exactly the limit. The held text is put
        // back afterwards, so the saved file is unaffected.
        QTest::keyClicks(box, QString(limit + 5, 'k'));
        EXPECT_EQ(box->text().size(), limit) << name;
        box->setText(held);
        // Every one of these boxes shows a hint while it is empty.
        EXPECT_FALSE(box->placeholderText().isEmpty()) << name;
    }

    ScriptOpening();
    form->OptionsBtnClick();
    const QStringList lines = ConfigLines();
    EXPECT_TRUE(lines.contains("ColChatBg=-1"));
    EXPECT_TRUE(lines.contains("DebugInChk=1"));
    EXPECT_TRUE(lines.contains("DefaultNickname=" + longNickname)); // the limit bounds typing only
    EXPECT_EQ(form->findChild<QLineEdit*>("DefaultNickname")->text(), longNickname);
}

// The Ignore page lists the ignore entries and adds, updates and removes them. A wrong mask or a
// missing kind is refused with a message, and the list is saved to its own file.
TEST_F(OptionsDialog, IgnorePageEditsTheIgnoreFile) {
    auto form = Create();
    // Changed by /ignore before the dialog opens.
    ASSERT_TRUE(form->IgnoreList().Set("eve!*@*", filters::IgnoreType::Joins));
    const auto box = [](QDialog& dialog, const char* name) {
        return dialog.findChild<QCheckBox*>(name);
    };
    ScriptOpening([&](QDialog& dialog) {
        auto* view = dialog.findChild<QTreeWidget*>("IgnoreListView");
        auto* mask = dialog.findChild<QLineEdit*>("IgnoreMask");
        auto* add = dialog.findChild<QPushButton*>("IgnoreAddBtn");
        ASSERT_TRUE(view && mask && add);
        ASSERT_EQ(view->topLevelItemCount(), 1);
        EXPECT_EQ(view->topLevelItem(0)->text(0), "eve!*@*");
        EXPECT_EQ(view->topLevelItem(0)->text(1), "joins");

        // A bare nickname becomes the mask "bob!*@*". Leaving CTCP and invites unticked gives the
        // four kinds shown, so those four boxes start ticked.
        mask->setText("bob");
        box(dialog, "IgnoreCtcp")->setChecked(false);
        box(dialog, "IgnoreInvites")->setChecked(false);
        add->click();
        ASSERT_EQ(view->topLevelItemCount(), 2);
        EXPECT_EQ(view->topLevelItem(1)->text(0), "bob!*@*");
        EXPECT_EQ(view->topLevelItem(1)->text(1), "messages, notices, private, joins");

        // A chosen entry shows in the editor, where its kinds change.
        view->setCurrentItem(view->topLevelItem(0));
        EXPECT_EQ(mask->text(), "eve!*@*");
        EXPECT_FALSE(box(dialog, "IgnoreMessages")->isChecked());
        EXPECT_TRUE(box(dialog, "IgnoreJoins")->isChecked());
        box(dialog, "IgnoreInvites")->setChecked(true);
        add->click();
        EXPECT_EQ(view->topLevelItem(0)->text(1), "invites, joins");

        view->setCurrentItem(view->topLevelItem(1));
        dialog.findChild<QPushButton*>("IgnoreRemoveBtn")->click();
        EXPECT_EQ(view->topLevelItemCount(), 1);

        // A wrong mask, or no kind of line: the user is told and nothing changes.
        mask->setText("a@b!c");
        add->click();
        mask->setText("carol");
        // The name pattern catches every kind box, all of whose names start with "Ignore".
        for (QCheckBox* type : dialog.findChildren<QCheckBox*>(QRegularExpression("^Ignore"))) {
            type->setChecked(false);
        }
        add->click();
        // Neither refused add changed the list, which still holds eve's entry alone.
        EXPECT_EQ(view->topLevelItemCount(), 1);
    });
    form->OptionsBtnClick();
    EXPECT_EQ(dialogs.Messages(),
              (QStringList{"Please enter a nickname or a mask such as nick!user@host.",
                           "Please choose at least one kind of line to ignore."}));
    QFile file(dir.filePath("ignore.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds one line per entry: the mask, a space, the kinds joined by commas, then CR
    // LF.
    EXPECT_EQ(file.readAll(), "eve!*@* invites,joins\r\n");
    EXPECT_EQ(Create()->IgnoreList().Entries(), form->IgnoreList().Entries()); // the next run
}

// Highlight words are added from a comma-separated entry, once each in any case, and can be
// removed. They and the notification switch survive into the next form.
TEST_F(OptionsDialog, AlertsPageKeepsHighlightWordsAndTheNotificationSwitch) {
    auto form = Create();
    EXPECT_TRUE(form->Settings().Switch("DesktopNotifyChk"));
    ScriptOpening([&](QDialog& dialog) {
        auto* word = dialog.findChild<QLineEdit*>("HighlightWord");
        auto* list = dialog.findChild<QListWidget*>("HighlightWordsList");
        ASSERT_TRUE(word && list);
        word->setText("norvale, Release Day");
        QTest::keyClick(word, Qt::Key_Return);
        // "NORVALE" matches an existing word in another case and is not added again. The trailing
        // space is trimmed, so three words remain.
        word->setText("NORVALE, pathwick ");
        dialog.findChild<QPushButton*>("HighlightAddBtn")->click();
        ASSERT_EQ(list->count(), 3); // each word once, in any letter case
        EXPECT_TRUE(word->text().isEmpty());
        EXPECT_TRUE(form->HighlightWords().Matches(u"the RELEASE DAY is near"));

        // The first word added, "norvale", is removed; matching still ignores case and surrounding
        // punctuation.
        list->item(0)->setSelected(true);
        dialog.findChild<QPushButton*>("HighlightRemoveBtn")->click();
        EXPECT_FALSE(form->HighlightWords().Matches(u"norvale"));
        EXPECT_TRUE(form->HighlightWords().Matches(u"pathwick!"));
        dialog.findChild<QCheckBox*>("DesktopNotifyChk")->setChecked(false);
    });
    form->OptionsBtnClick();
    const QStringList lines = ConfigLines();
    // The words are saved joined with ", " in their list order.
    EXPECT_TRUE(lines.contains("HighlightWords=Release Day, pathwick"));
    EXPECT_TRUE(lines.contains("DesktopNotifyChk=0"));

    auto again = Create();
    EXPECT_EQ(again->HighlightWords().Words(), (QStringList{"Release Day", "pathwick"}));
    ScriptOpening([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QListWidget*>("HighlightWordsList")->count(), 2);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("DesktopNotifyChk")->isChecked());
    });
    again->OptionsBtnClick();
}

// Without the en_US dictionary the test cannot choose that language, so it is skipped.
TEST_F(OptionsDialog, SpellingSwitchAndLanguageSetTheChecker) {
    if (!spelling::InstalledLanguages(spelling::SystemDictionaryFolders()).contains("en_US")) {
        GTEST_SKIP() << "hunspell-en-us is not installed";
    }
    auto form = Create();
    spelling::TSpellChecker& checker = form->SpellChecker();
    // With no saved choice, the language follows the system locale among the installed ones.
    EXPECT_EQ(checker.Language(),
              spelling::LanguageForLocale(QLocale::system().name(), checker.Languages()));
    ScriptOpening([&](QDialog& dialog) {
        auto* language = dialog.findChild<QComboBox*>("SpellLanguage");
        ASSERT_TRUE(language);
        EXPECT_TRUE(language->itemText(0).startsWith("System Language"));
        language->setCurrentIndex(language->findData("en_US"));
        EXPECT_EQ(language->currentText(), "English (United States) - en_US");
        EXPECT_EQ(checker.Language(), "en_US");
        dialog.findChild<QCheckBox*>("SpellCheckChk")->setChecked(false);
        // Turning checking off empties the checker's language.
        EXPECT_EQ(checker.Language(), "");
    });
    form->OptionsBtnClick();
    const QStringList lines = ConfigLines();
    EXPECT_TRUE(lines.contains("SpellCheckChk=0"));
    // The chosen language is saved even while checking is off.
    EXPECT_TRUE(lines.contains("SpellLanguage=en_US"));

    auto again = Create();
    // A new form with checking off starts with no language until the switch is turned on again.
    EXPECT_EQ(again->SpellChecker().Language(), "");
    ScriptOpening([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>("SpellLanguage")->currentData(), "en_US");
        dialog.findChild<QCheckBox*>("SpellCheckChk")->setChecked(true);
    });
    again->OptionsBtnClick();
    EXPECT_EQ(again->SpellChecker().Language(), "en_US");
}

} // namespace
