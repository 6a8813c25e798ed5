// The real dialogs, answered by a timer that acts on the modal window once it is up.
#include "QtDialogs.h"
#include "ProgramFolder.h"
#include "QtPrinting.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal window as soon as it is shown.
void WhenModal(std::function<void(QWidget*)> act) {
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

TEST(ProgramFolder, IsTheExecutablesFolderWithASeparator) {
    EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(QtDialogs, InputQueryKeepsAtMost255Characters) {
    platform::QtDialogs dialogs;
    WhenModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "preset");
        edit->setText(QString(300, 'x'));
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(dialogs.InputQuery(nullptr, "Caption", "Prompt", "preset"), QString(255, 'x'));
}

TEST(QtDialogs, InputQueryGivesTheDefaultOnCancel) {
    platform::QtDialogs dialogs;
    WhenModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>()->setText("typed");
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(dialogs.InputQuery(nullptr, "Caption", "Prompt", "preset"), "preset");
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
    for (const auto& c : cases) {
        WhenModal([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Caption");
            box->button(c.press)->click();
        });
        const bool answer = c.yesNo ? dialogs.AskYesNo(nullptr, "Caption", "Text")
                                    : dialogs.Confirm(nullptr, "Caption", "Text");
        EXPECT_EQ(answer, c.expected) << c.press;
    }
}

TEST(QtDialogs, MessagesCarryTheApplicationTitle) {
    platform::QtDialogs dialogs;
    QString title;
    QString text;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    dialogs.ShowMessage(nullptr, "hello");
    EXPECT_EQ(title, QApplication::applicationName());
    EXPECT_EQ(text, "hello");
}

TEST(QtDialogs, ExecModalRunsTheDialogAndReturnsItsResult) {
    platform::QtDialogs dialogs;
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        QDialog dialog;
        WhenModal([result](QWidget* modal) { static_cast<QDialog*>(modal)->done(result); });
        EXPECT_EQ(dialogs.ExecModal(dialog), result);
    }
}

} // namespace
