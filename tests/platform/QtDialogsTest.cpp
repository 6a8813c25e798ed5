// The real dialogs, answered by a timer that acts on the modal window once it is up.
#include "QtDialogs.h"
#include "ProgramFolder.h"
#include "QtPrinting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal window as soon as it is shown.
void WhenModal(std::function<void(QWidget*)> act) {
    // The dialog call blocks in its own event loop, and this timer fires inside that loop every 5
    // ms until a modal window is up. The timer has no parent and deletes itself through
    // deleteLater. It is stopped before act runs, so act runs only once.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(5);
}

// Called with no arguments, ProgramFolder is the executable's folder with a trailing '/'.
TEST(ProgramFolder, IsTheExecutablesFolderWithASeparator) {
    EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(QtDialogs, InputQueryKeepsAtMost255Characters) {
    platform::QtDialogs dialogs;
    WhenModal([](QWidget* modal) {
        // The dialog's line edit is found by type, and it must show the preset text.
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "preset");
        // Typing 300 characters makes InputQuery return a string of 255.
        edit->setText(QString(300, 'x'));
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(dialogs.InputQuery(nullptr, "Caption", "Prompt", "preset"), QString(255, 'x'));
}

TEST(QtDialogs, InputQueryGivesTheDefaultOnCancelAndAskTextNothing) {
    platform::QtDialogs dialogs;
    WhenModal([](QWidget* modal) {
        // Cancel returns the preset, not the text that was typed.
        modal->findChild<QLineEdit*>()->setText("typed");
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(dialogs.InputQuery(nullptr, "Caption", "Prompt", "preset"), "preset");
    // Asked so that Cancel tells itself apart from an answer, it gives nothing.
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // AskText gives std::nullopt on Cancel but an empty QString when an empty answer is accepted,
    // so the caller can tell the two apart.
    EXPECT_EQ(dialogs.AskText(nullptr, "Caption", "Prompt", ""), std::nullopt);
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    EXPECT_EQ(dialogs.AskText(nullptr, "Caption", "Prompt", ""), QString());
}

TEST(QtDialogs, YesNoAndConfirmReportTheButtonPressed) {
    platform::QtDialogs dialogs;
    const struct {
        QMessageBox::StandardButton press;
        bool yesNo;
        bool expected;
    } cases[] = {{QMessageBox::Yes, true, true},
                 {QMessageBox::No, true, false},
                 {QMessageBox::Ok, false, true},
                 {QMessageBox::Cancel, false, false}};
    // yesNo picks AskYesNo or Confirm. Yes and Ok count as true, No and Cancel as false.
    for (const auto& c : cases) {
        // Capturing c by reference is sound because the dialog call below does not return until
        // the window has closed.
        WhenModal([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Caption");
            box->button(c.press)->click();
        });
        const bool answer = c.yesNo ? dialogs.AskYesNo(nullptr, "Caption", "Text")
                                    : dialogs.Confirm(nullptr, "Caption", "Text");
        // On failure the pressed button's enum value is printed.
        EXPECT_EQ(answer, c.expected) << c.press;
    }
}

// A warning's Yes weakens a safeguard: Enter (the default button) says No.
TEST(QtDialogs, AWarningQuestionDefaultsToNo) {
    platform::QtDialogs dialogs;
    // Both answers are tried, so a box that ignored the click and always returned No would still
    // fail.
    for (const bool pressYes : {false, true}) {
        WhenModal([pressYes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(pressYes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(dialogs.AskYesNoWarning(nullptr, "Caption", "Text"), pressYes);
    }
}

TEST(QtDialogs, TheOpenFileQuestionStartsAtTheGivenFileAndGivesTheChoice) {
    platform::QtDialogs dialogs;
    QTemporaryDir folder;
    // The file is created empty only so that the chooser can start with it selected.
    const QString path = folder.filePath("me.pem");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString shownFolder;
    WhenModal([&](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Title");
        shownFolder = chooser->directory().absolutePath();
        // The given filter comes first, followed by an "All Files (*)" entry.
        EXPECT_EQ(chooser->nameFilters(), QStringList({"PEM (*.pem)", "All Files (*)"}));
        // Accepting without choosing returns the file the chooser started at.
        static_cast<QDialog*>(chooser)->accept(); // the file it was started at is chosen
    });
    EXPECT_EQ(dialogs.ChooseOpenFile(nullptr, "Title", path, "PEM (*.pem)"), path);
    // The chooser opens in the folder that holds the starting file.
    EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());

    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // Reject gives std::nullopt.
    EXPECT_EQ(dialogs.ChooseOpenFile(nullptr, "Title", folder.path(), "PEM (*.pem)"), std::nullopt);
}

TEST(QtDialogs, MessagesCarryTheApplicationTitle) {
    platform::QtDialogs dialogs;
    QString title;
    QString text;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The values are copied out here because the box is gone by the time ShowMessage returns.
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    dialogs.ShowMessage(nullptr, "hello");
    // The caption comes from the application's name, not from the caller.
    EXPECT_EQ(title, QApplication::applicationName());
    EXPECT_EQ(text, "hello");
}

// Messages quote file names and names from a server, which may look like markup: every box
// shows its text as written.
TEST(QtDialogs, EveryMessageBoxCarriesAnIconAndShowsPlainText) {
    platform::QtDialogs dialogs;
    const QString text = "Error Saving File /folder/#<b>x</b>.txt";
    const struct {
        const char* name;
        std::function<void()> show;
        QMessageBox::Icon icon;
    } cases[] = {
        {"message", [&] { dialogs.ShowMessage(nullptr, text); }, QMessageBox::Warning},
        {"information", [&] { dialogs.ShowInformation(nullptr, "Caption", text); },
         QMessageBox::Information},
        {"error", [&] { dialogs.ShowError(nullptr, text); }, QMessageBox::Critical},
        {"question", [&] { dialogs.AskYesNo(nullptr, "Caption", text); }, QMessageBox::Question},
        {"warning question", [&] { dialogs.AskYesNoWarning(nullptr, "Caption", text); },
         QMessageBox::Warning},
    };
    // Each case resets icon, pictured and format before it runs, so a box that never appears shows
    // NoIcon and fails.
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool pictured = false;
        Qt::TextFormat format = Qt::AutoText;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            // A non-null icon pixmap shows that an image is actually drawn, not merely an icon
            // kind that was set.
            pictured = !box->iconPixmap().isNull();
            format = box->textFormat();
            box->accept();
        });
        c.show();
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_TRUE(pictured) << c.name;
        // Plain text makes "<b>x</b>" in the file name appear as written instead of as bold.
        EXPECT_EQ(format, Qt::PlainText) << c.name;
    }
}

TEST(QtDialogs, FontDialogOffersOnlyWhatAPaneFontMayBe) {
    platform::QtDialogs dialogs;
    WhenModal([](QWidget* modal) {
        // The dialog's parts are found by object name, so renaming them in the dialog breaks these
        // lookups.
        auto* families = modal->findChild<QListWidget*>("FontList");
        auto* size = modal->findChild<QSpinBox*>("SizeBox");
        ASSERT_NE(families, nullptr);
        ASSERT_NE(size, nullptr);
        ASSERT_GT(families->count(), 0);
        for (int i = 0; i < families->count(); ++i) {
            // Every family offered must support the Latin writing system.
            EXPECT_TRUE(QFontDatabase::writingSystems(families->item(i)->text())
                            .contains(QFontDatabase::Latin))
                << families->item(i)->text().toStdString();
        }
        EXPECT_EQ(size->minimum(), 8);
        EXPECT_EQ(size->maximum(), 24);
        QStringList styles;
        // The style boxes are collected in child order, so both their number and their order are
        // checked.
        for (const QCheckBox* box : modal->findChildren<QCheckBox*>()) {
            styles << box->text();
        }
        EXPECT_EQ(styles, QStringList({"Bold", "Italic"}));
        static_cast<QDialog*>(modal)->reject();
    });
    // Rejecting the dialog gives no font.
    EXPECT_FALSE(dialogs.ChooseFont(nullptr, QFont()).has_value());
}

TEST(QtDialogs, FontDialogGivesTheChoiceAsShown) {
    platform::QtDialogs dialogs;
    const struct {
        int initialSize;
        int shownSize; // the initial size as the dialog offers it
        int typedSize; // 0: the size is left as shown
        int chosenSize;
    } cases[] = {{11, 11, 0, 11}, {6, 8, 0, 8}, {36, 24, 0, 24}, {11, 11, 36, 24}, {11, 11, 3, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initialSize);
        QFont initial;
        initial.setPointSize(c.initialSize);
        initial.setBold(true);
        QString family;
        WhenModal([&](QWidget* modal) {
            auto* families = modal->findChild<QListWidget*>("FontList");
            auto* size = modal->findChild<QSpinBox*>("SizeBox");
            auto* sample = modal->findChild<QLabel*>("Sample");
            ASSERT_TRUE(families && size && sample);
            EXPECT_EQ(size->value(), c.shownSize);
            EXPECT_TRUE(modal->findChild<QCheckBox*>("BoldChk")->isChecked());
            // The last family is picked so that the choice differs from the initial font's family.
            families->setCurrentRow(families->count() - 1);
            family = families->currentItem()->text();
            if (c.typedSize != 0) {
                size->setValue(c.typedSize);
            }
            modal->findChild<QCheckBox*>("ItalicChk")->setChecked(true);
            EXPECT_EQ(sample->textFormat(), Qt::PlainText);
            // The sample follows each change at once, before the dialog is accepted.
            EXPECT_EQ(sample->font().family(), family);
            EXPECT_EQ(sample->font().pointSize(), c.chosenSize);
            EXPECT_TRUE(sample->font().italic());
            static_cast<QDialog*>(modal)->accept();
        });
        const std::optional<QFont> chosen = dialogs.ChooseFont(nullptr, initial);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->family(), family);
        EXPECT_EQ(chosen->pointSize(), c.chosenSize);
        // Bold comes from the initial font, italic from the box ticked above, and underline stays
        // off.
        EXPECT_TRUE(chosen->bold());
        EXPECT_TRUE(chosen->italic());
        EXPECT_FALSE(chosen->underline());
    }
}

TEST(QtDialogs, ExecModalRunsTheDialogAndReturnsItsResult) {
    platform::QtDialogs dialogs;
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        QDialog dialog;
        // done(result) closes the dialog, and ExecModal must return that value unchanged.
        WhenModal([result](QWidget* modal) { static_cast<QDialog*>(modal)->done(result); });
        EXPECT_EQ(dialogs.ExecModal(dialog), result);
    }
}

} // namespace
