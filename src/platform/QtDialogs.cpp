#include "QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>

namespace platform {

namespace {

constexpr int kMaxInputLength = 255;
constexpr int kSmallestFontSize = 8;
constexpr int kLargestFontSize = 24;

QString AppTitle() {
    return QApplication::applicationName();
}

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::NoIcon, AppTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::ShowInformation(QWidget* parent, const QString& caption, const QString& text) {
    RunBox(parent, QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
    RunBox(parent, QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::Confirm(QWidget* parent, const QString& caption, const QString& text) {
    return RunBox(parent, QMessageBox::Question, caption, text,
                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return RunBox(parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

QString QtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                              const QString& defaultText) {
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText.left(kMaxInputLength));
    // The line edit exists once the input mode is set; it carries the length limit.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(kMaxInputLength);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return defaultText;
    }
    return dialog.textValue().left(kMaxInputLength);
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* parent, const QFont& initial) {
    QFontDialog dialog(initial, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Colour, underline and strike-out are not part of a pane font: hide the effects box.
    for (auto* group : dialog.findChildren<QGroupBox*>()) {
        if (group->title().contains("Effects", Qt::CaseInsensitive)) {
            group->hide();
        }
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    QFont font = dialog.selectedFont();
    font.setUnderline(false);
    font.setStrikeOut(false);
    if (font.pointSize() > 0) {
        font.setPointSize(std::clamp(font.pointSize(), kSmallestFontSize, kLargestFontSize));
    }
    return font;
}

std::optional<SaveFileChoice> QtDialogs::ChooseSaveFile(QWidget* parent, const QString& title,
                                                        const QString& folder,
                                                        const QString& fileName) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"Plain Text (*.txt)", "Rich Text Format (*.rtf)"});
    dialog.setDefaultSuffix("txt");
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setDirectory(folder);
    dialog.selectFile(QFileInfo(fileName).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    SaveFileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    // The name decides the format: ".txt" in any letter case is plain text, anything else RTF.
    choice.format =
        choice.path.endsWith(".txt", Qt::CaseInsensitive) ? SaveFormat::PlainText : SaveFormat::Rtf;
    return choice;
}

int QtDialogs::ExecModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace platform
