/*
 * Declares the desktop implementation of the Dialogs interface. Each member overrides a virtual of
 * Dialogs, so code that holds a Dialogs reference reaches these without naming this type.
 */
#pragma once
// The real modal dialogs of the desktop behind the Dialogs seam.

#include "Dialogs.h"

namespace platform {

class QtDialogs : public Dialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowInformation(QWidget* parent, const QString& caption, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNoWarning(QWidget* parent, const QString& caption, const QString& text) override;
    // The plain QString result has no separate cancelled state; AskText's std::optional result can
    // tell an absent answer from an entered one.
    QString InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                       const QString& defaultText) override;
    std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& defaultText) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<SaveFileChoice> ChooseSaveFile(QWidget* parent, const QString& title,
                                                 const QString& folder,
                                                 const QString& fileName) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title,
                                          const QString& path, const QString& filter) override;
    // Takes a dialog that the caller built and keeps, by reference.
    int ExecModal(QDialog& dialog) override;
};

} // namespace platform
