#pragma once
// Every modal question the program asks goes through this seam, so that tests can answer them
// without a window ever waiting for a person.

#include <QFont>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace platform {

// Which format the user chose in the save-file dialog.
enum class SaveFormat { Rtf, PlainText };

struct SaveFileChoice {
    QString path;
    SaveFormat format = SaveFormat::Rtf;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain message box with one OK button, titled with the application's title.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // Information box (information icon, OK).
    virtual void ShowInformation(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Standard error box, for a failure that ends start-up.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // Confirmation box with OK and Cancel; true for OK.
    virtual bool Confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Yes/No box with its own caption; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Warning box with Yes and No, No the default: for a choice that weakens a safeguard.
    virtual bool AskYesNoWarning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Text prompt: one edit box of at most 255 characters preset with `defaultText`;
    // returns the edited text on OK and `defaultText` on Cancel.
    virtual QString InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& defaultText) = 0;
    // The same text prompt for a question whose Cancel must not read as an answer: empty when
    // cancelled.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& caption,
                                           const QString& prompt, const QString& defaultText) = 0;
    // Font dialog preset with `initial`: sizes 8 to 24, no colour, underline or strike-out;
    // empty when cancelled.
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    // Save-file dialog titled `title`, offering plain text and RTF, starting in `folder` with
    // `fileName`; asks before replacing a file; empty when cancelled.
    virtual std::optional<SaveFileChoice> ChooseSaveFile(QWidget* parent, const QString& title,
                                                         const QString& folder,
                                                         const QString& fileName) = 0;
    // Open-file dialog titled `title` for an existing file, starting at `path` (a file or a
    // folder) and offering the files `filter` names ("Certificates (*.pem)"); empty when
    // cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                                  const QString& path, const QString& filter) = 0;
    // Shows one of the program's own dialogs modally; returns QDialog::Accepted or Rejected.
    virtual int ExecModal(QDialog& dialog) = 0;
};

} // namespace platform
