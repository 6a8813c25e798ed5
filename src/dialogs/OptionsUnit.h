#pragma once
// The options dialog: the window in which the user sees and changes the settings. It owns the
// settings model; every other part of the program reads a setting from it by key when needed.
// Created once, hidden, after the panes exist: creation loads config.ini, applies fonts and
// backgrounds to the panes and writes the welcome text. Every close saves config.ini, and so does
// a change of a setting made anywhere else while the dialog is closed.

#include "HighlightWords.h"
#include "IgnoreList.h"
#include "Settings.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class TIgnoreListPage;
class THighlightWordsBox;

namespace platform {
class Dialogs;
}
namespace spelling {
class TSpellChecker;
}

// The output areas of the three panes.
struct PaneOutputs {
    QTextEdit* status;
    QTextEdit* room;
    QTextEdit* privateChat;
};

class TOptionsForm : public QDialog {
    Q_OBJECT

public:
    TOptionsForm(const QString& programFolder, platform::Dialogs& dialogs, PaneOutputs panes,
                 std::function<void(const QString&)> appendErrorLog, const QString& versionTag,
                 QWidget* parent = nullptr);

    // The current value of every setting.
    TSettings& Settings() { return settings_; }
    const TSettings& Settings() const { return settings_; }
    // The ignore list, read from its file at creation; /ignore changes it too.
    filters::TIgnoreList& IgnoreList() { return ignoreList_; }
    // The highlight words of the settings, kept in step with them.
    const filters::THighlightWords& HighlightWords() const { return highlightWords_; }
    // The input boxes' spell checker, switched and set to its language by the settings.
    spelling::TSpellChecker& SpellChecker() { return *spellChecker_; }

    // Shows the dialog modally; the settings are saved when it closes.
    void OptionsBtnClick();

    // Font "Change" buttons: a confirmed choice goes to the sample label and its pane at once.
    void StatusFontBtnClick();
    void RoomFontBtnClick();
    void PrivateFontBtnClick();

    // The text the status view shows at start-up when the welcome file is switched off.
    static QString VersionText(const QString& versionTag);

private:
    void BuildControls();
    QWidget* BuildGeneralPage();
    QWidget* BuildColoursPage();
    QWidget* BuildSoundsPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildDebugPage();
    QWidget* BuildIgnorePage();
    QWidget* BuildAlertsPage();
    QGroupBox* BuildSpellingGroup();
    QComboBox* AddColourBox(const QString& key);
    QCheckBox* AddCheckBox(const QString& key, const QString& caption);
    QLineEdit* AddTextBox(const QString& key, int maxLength, const QString& placeholder);
    QSpinBox* AddNumberBox(const QString& key);

    void FormCreate();
    void FormClose();
    void SaveSettings();
    void ShowSettings();
    void RefreshSwatches();
    void ColourChanged(const QString& key, int index);
    void ChangeFont(const QString& sampleName);
    void ApplyPaneFont(const QString& sampleName);
    void ApplyPaneBackground(const QString& key);
    void ApplySetting(const QString& key);
    QString ConfigPath() const;

    QString programFolder_;
    platform::Dialogs& dialogs_;
    PaneOutputs panes_;
    std::function<void(const QString&)> appendErrorLog_;
    QString versionTag_;
    TSettings settings_;
    filters::TIgnoreList ignoreList_;
    filters::THighlightWords highlightWords_;
    spelling::TSpellChecker* spellChecker_ = nullptr;
    bool savedSinceOpen_ = false;
    bool open_ = false; // shown by OptionsBtnClick: changes are saved when it closes

    QTabWidget* PageControl = nullptr;
    QHash<QString, QLabel*> samples_;
    QHash<QString, QComboBox*> colourBoxes_;
    QHash<QString, QCheckBox*> checkBoxes_;
    QHash<QString, QLineEdit*> textBoxes_;
    QHash<QString, QSpinBox*> numberBoxes_;
    QComboBox* SpellLanguage = nullptr;
    TIgnoreListPage* ignorePage_ = nullptr;
    THighlightWordsBox* highlightBox_ = nullptr;
};
