/*
 * Qt implementations of the program's dialogs: message boxes, text input, a restricted font
 * chooser and file choosers. Every message box goes through RunBox, which fixes plain-text display
 * and the default button. Each method runs its dialog modally with exec and returns a bool, or an
 * empty optional when the user cancels. The font chooser keeps a sample label in step with the
 * family list, size box and style boxes, and reads the final font back from the same widgets.
 * Saving reports the format chosen by the file name's ending.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

// Longest text AskText accepts or pre-fills, in characters.
constexpr int kMaxInputLength = 255;
constexpr int kSmallestFontSize = 8;
constexpr int kLargestFontSize = 24;

QString AppTitle() {
    return QApplication::applicationName();
}

// Returns exec's result, the standard button pressed. Callers compare it with their accepting
// button, so any other way of closing the box counts as no.
int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // messages quote file names and names from the server
    box.setDefaultButton(defaultButton);
    return box.exec();
}

// The font dialog offers only what a pane font may be: a family that writes Latin text, a
// size from 8 to 24 points, bold and italic. A general font dialog would offer symbol fonts
// and sizes the panes cannot keep, and the choice would change silently afterwards.
class FontChooser : public QDialog {
public:
    FontChooser(const QFont& initial, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Font"));
        families_ = new QListWidget(this);
        families_->setObjectName(QStringLiteral("FontList"));
        // Only families that support the Latin writing system are listed, and private families,
        // which the platform keeps for its own use, are left out.
        for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
            if (!QFontDatabase::isPrivateFamily(family)) {
                families_->addItem(family);
            }
        }
        size_ = new QSpinBox(this);
        size_->setObjectName(QStringLiteral("SizeBox"));
        // The spin box's range is the only limit on size, so no chosen font can fall outside 8 to
        // 24 points.
        size_->setRange(kSmallestFontSize, kLargestFontSize);
        size_->setSuffix(QStringLiteral(" pt"));
        bold_ = new QCheckBox(QStringLiteral("Bold"), this);
        bold_->setObjectName(QStringLiteral("BoldChk"));
        italic_ = new QCheckBox(QStringLiteral("Italic"), this);
        italic_->setObjectName(QStringLiteral("ItalicChk"));
        sample_ = new QLabel(QStringLiteral("AaBbYyZz 0123"), this);
        sample_->setObjectName(QStringLiteral("Sample"));
        sample_->setTextFormat(Qt::PlainText);
        sample_->setAlignment(Qt::AlignCenter);
        sample_->setFrameShape(QFrame::StyledPanel);
        // Room for the largest size, so the dialog keeps its size while the sample changes.
        QFont largest = font();
        largest.setPointSize(kLargestFontSize);
        sample_->setMinimumHeight(QFontMetrics(largest).height() * 2);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Size"), size_);
        auto* styles = new QHBoxLayout;
        styles->addWidget(bold_);
        styles->addWidget(italic_);
        styles->addStretch();
        form->addRow(QStringLiteral("Style"), styles);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(families_, 1);
        layout->addLayout(form);
        layout->addWidget(sample_);
        layout->addWidget(buttons);
        resize(360, 420);

        // Initial values are set before the signals are connected, so setting them does not redraw
        // the sample once per widget; the single ShowSample call below does that instead.
        Select(initial);
        connect(families_, &QListWidget::currentRowChanged, this, &FontChooser::ShowSample);
        connect(size_, &QSpinBox::valueChanged, this, &FontChooser::ShowSample);
        connect(bold_, &QCheckBox::toggled, this, &FontChooser::ShowSample);
        connect(italic_, &QCheckBox::toggled, this, &FontChooser::ShowSample);
        // Double-clicking a family accepts the dialog, as OK does.
        connect(families_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        ShowSample();
    }

    QFont Chosen() const {
        // With an empty family list there is no current item, and the font gets an empty family
        // name.
        QFont font(families_->currentItem() != nullptr ? families_->currentItem()->text()
                                                       : QString(),
                   size_->value());
        font.setBold(bold_->isChecked());
        font.setItalic(italic_->isChecked());
        return font;
    }

private:
    void Select(const QFont& initial) {
        // A family that is not installed is shown as the family the desktop puts in its place.
        for (const QString& family : {initial.family(), QFontInfo(initial).family()}) {
            // MatchFixedString compares whole names without regard to letter case.
            const auto found = families_->findItems(family, Qt::MatchFixedString);
            if (!found.isEmpty()) {
                families_->setCurrentItem(found.first());
                break;
            }
        }
        // Falls back to the first family when neither name is listed.
        if (families_->currentItem() == nullptr && families_->count() > 0) {
            families_->setCurrentRow(0);
        }
        families_->scrollToItem(families_->currentItem());
        // pointSize is -1 for a font sized in pixels, and QFontInfo then gives the size it
        // resolves to. The result is clamped, so 30 points becomes 24 and 6 becomes 8.
        const int points =
            initial.pointSize() > 0 ? initial.pointSize() : QFontInfo(initial).pointSize();
        size_->setValue(std::clamp(points, kSmallestFontSize, kLargestFontSize));
        bold_->setChecked(initial.bold());
        italic_->setChecked(initial.italic());
    }

    // Runs on every change of family, size or style, so the sample always shows what Chosen would
    // return.
    void ShowSample() { sample_->setFont(Chosen()); }

    QListWidget* families_;
    QSpinBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QLabel* sample_;
};

} // namespace

// Plain messages tell the user that an input is wrong or that something failed: a warning.
void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    // The caption is always the application name.
    RunBox(parent, QMessageBox::Warning, AppTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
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

// Unlike AskYesNo, the default button is No, so pressing Enter declines the action the warning is
// about.
bool QtDialogs::AskYesNoWarning(QWidget* parent, const QString& caption, const QString& text) {
    return RunBox(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                              const QString& defaultText) {
    // A cancelled dialog yields defaultText, so callers cannot tell a cancel from accepting the
    // default unchanged.
    return AskText(parent, caption, prompt, defaultText).value_or(defaultText);
}

std::optional<QString> QtDialogs::AskText(QWidget* parent, const QString& caption,
                                          const QString& prompt, const QString& defaultText) {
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
        return std::nullopt;
    }
    // The text is cut to kMaxInputLength both when preset and when returned, so the limit holds
    // even when no line edit is found.
    return dialog.textValue().left(kMaxInputLength);
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* parent, const QFont& initial) {
    FontChooser chooser(initial, parent);
    if (chooser.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return chooser.Chosen();
}

std::optional<SaveFileChoice> QtDialogs::ChooseSaveFile(QWidget* parent, const QString& title,
                                                        const QString& folder,
                                                        const QString& fileName) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"Plain Text (*.txt)", "Rich Text Format (*.rtf)"});
    // A name typed without an extension gets .txt appended and is therefore saved as plain text.
    dialog.setDefaultSuffix("txt");
    // Adds hidden files to what the dialog lists.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setDirectory(folder);
    // Only the name part of fileName is preselected; the starting folder comes from folder.
    dialog.selectFile(QFileInfo(fileName).fileName());
    // An accepted dialog with no selected file counts as cancelled.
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

std::optional<QString> QtDialogs::ChooseOpenFile(QWidget* parent, const QString& title,
                                                 const QString& path, const QString& filter) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The caller's filter is offered first and so starts selected; All Files follows it.
    dialog.setNameFilters({filter, QStringLiteral("All Files (*)")});
    const QFileInfo start(path);
    // A folder path opens the dialog in that folder, and a file path opens its folder with the
    // file preselected. An empty path leaves the dialog's own starting folder.
    if (start.isDir()) {
        dialog.setDirectory(path);
    } else if (!path.isEmpty()) {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

// Runs a dialog the caller built, modally, and returns exec's result: QDialog::Accepted or
// Rejected, unless the dialog ends with another code.
int QtDialogs::ExecModal(QDialog& dialog) {
    return dialog.exec();
}

} // namespace platform
