/*
 * Builds the options dialog's tabbed pages and keeps config.ini, the controls and the chat panes
 * in step. Each control is registered under its settings key in one of five maps, and its change
 * signal writes its value into settings_. The change listener of settings_ applies spell-checking
 * and highlight-word keys and saves at once unless the dialog is open. FormCreate loads the file
 * and the ignore list once and applies fonts, colours and the start text to the panes.
 * OptionsBtnClick refreshes the controls from settings_ before each modal run and saves once when
 * it ends.
 */
#include "OptionsUnit.h"

#include "Dialogs.h"
#include "Dictionaries.h"
#include "HighlightWordsBox.h"
#include "IgnoreListPage.h"
#include "Palette.h"
#include "RichText.h"
#include "SpellChecker.h"
#include "TypingRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#ifndef NORVALE_WEB_SITE
#define NORVALE_WEB_SITE "https://www.norvale-software.example"
#endif

namespace {

// A palette index, read through palette::Colour for the dialog's window colour.
constexpr int kCream = 18;
// Typing limits for the text boxes on the Advanced page.
constexpr int kNicknameLength = 25;
constexpr int kAwayMessageLength = 128;
constexpr int kQuitMessageLength = 255;
// One width for all colour boxes, so they line up in their grid column.
constexpr int kColourBoxWidth = 150;

// The group takes over the layout; it has no parent until it is added to a page.
QGroupBox* Group(const QString& title, QLayout* layout) {
    auto* group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

// Shared spacing and margins for every page's column.
QVBoxLayout* Column() {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->setContentsMargins(6, 4, 6, 4);
    return column;
}

// A page holding one frame with its caption.
QWidget* Page(const QString& frameCaption, QLayout* content) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Group(frameCaption, content));
    return page;
}

// A 16 by 12 pixel block of one colour, used as a colour box item's icon.
QPixmap Swatch(const QColor& colour) {
    QPixmap swatch(16, 12);
    swatch.fill(colour);
    return swatch;
}

// Null panes are skipped; the Base role is the colour a QTextEdit paints behind its text.
void SetBackground(QTextEdit* area, const QColor& colour) {
    if (area == nullptr) {
        return;
    }
    QPalette colours = area->palette();
    colours.setColor(QPalette::Base, colour);
    area->setPalette(colours);
}

} // namespace

// BuildControls must run first, because it registers the controls that FormCreate's ShowSettings
// fills. The change listener is installed only after FormCreate, which applies the loaded settings
// itself.
TOptionsForm::TOptionsForm(const QString& programFolder, platform::Dialogs& dialogs,
                           PaneOutputs panes, std::function<void(const QString&)> appendErrorLog,
                           const QString& versionTag, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), dialogs_(dialogs), panes_(panes),
      appendErrorLog_(std::move(appendErrorLog)), versionTag_(versionTag),
      ignoreList_(programFolder, appendErrorLog_),
      spellChecker_(new spelling::TSpellChecker(programFolder, appendErrorLog_,
                                                spelling::SystemDictionaryFolders(), this)) {
    BuildControls();
    // Every finished modal run saves through FormClose, which also sets savedSinceOpen_ so that
    // OptionsBtnClick does not save a second time.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    FormCreate();
    // A setting changed while the dialog is open is saved when it closes; one changed anywhere
    // else (the tray menu, the away prompt, a connection) is saved at once.
    settings_.SetChangeListener([this](const QString& key) {
        // The change takes effect before any save, so a failed save still leaves it in force for
        // this run.
        ApplySetting(key);
        if (!open_) {
            SaveSettings();
        }
    });
}

// The site text is joined to the literal at compile time, so only the tag varies at run time.
QString TOptionsForm::VersionText(const QString& versionTag) {
    return QStringLiteral("IRC Pathwick Version ") + versionTag +
           QStringLiteral("\nBy Norvale Software - visit " NORVALE_WEB_SITE
                          " for more information.");
}

// ---- Controls ----

void TOptionsForm::BuildControls() {
    setObjectName("OptionsForm");
    setWindowTitle("Options");
    // A fixed size and no size grip: the pages are laid out for this size.
    setFixedSize(443, 392);
    setSizeGripEnabled(false);
    QFont small = font();
    // The 8 point font set on the dialog is inherited by every page and control built after it.
    small.setPointSize(8);
    setFont(small);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, palette::Colour(kCream));
    setPalette(colours);
    setAutoFillBackground(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->addTab(BuildGeneralPage(), "General");
    PageControl->addTab(BuildColoursPage(), "Colours");
    PageControl->addTab(BuildSoundsPage(), "Sounds");
    PageControl->addTab(BuildAdvancedPage(), "Advanced");
    PageControl->addTab(BuildIgnorePage(), "Ignore");
    PageControl->addTab(BuildAlertsPage(), "Alerts");
    // The raw-logging switches are changed only through config.ini.
    const int debugPage = PageControl->addTab(BuildDebugPage(), "Debug");
    // The hidden tab still registers its two boxes in checkBoxes_, so their values are shown and
    // saved with the rest.
    PageControl->setTabVisible(debugPage, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl);
}

QWidget* TOptionsForm::BuildGeneralPage() {
    auto* column = Column();
    const struct {
        const char* sample;
        const char* caption;
    } groups[] = {{"StatusFont", "Status Messages Font "},
                  {"RoomFont", "Chat Room Messages Font "},
                  {"PrivateFont", "Private Chat Messages Font "}};
    // Each font group's label is stored in samples_ under its setting name, and its button, named
    // with "Btn" appended, calls ChangeFont with that same name.
    for (const auto& group : groups) {
        const QString sample = QString::fromLatin1(group.sample);
        auto* label = new QLabel("Sample Text");
        label->setObjectName(sample);
        label->setAlignment(Qt::AlignCenter);
        samples_.insert(sample, label);
        auto* button = new QPushButton("Change");
        button->setObjectName(sample + "Btn");
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, sample] { ChangeFont(sample); });
        auto* row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(button);
        column->addWidget(Group(group.caption, row));
    }
    column->addWidget(BuildSpellingGroup());
    column->addStretch();
    return Page("General Options ", column);
}

// The first entry carries an empty string as data, meaning the system language, and each installed
// language carries its own name. The first entry's caption names the installed language that
// LanguageForLocale picks for the system locale, or no language when it picks none.
QGroupBox* TOptionsForm::BuildSpellingGroup() {
    SpellLanguage = new QComboBox;
    SpellLanguage->setObjectName("SpellLanguage");
    const QStringList installed = spellChecker_->Languages();
    const QString systemLanguage = spelling::LanguageForLocale(QLocale::system().name(), installed);
    SpellLanguage->addItem(systemLanguage.isEmpty()
                               ? QStringLiteral("System Language")
                               : QStringLiteral("System Language (%1)").arg(systemLanguage),
                           QString());
    for (const QString& language : installed) {
        SpellLanguage->addItem(spelling::LanguageCaption(language), language);
    }
    // The choice is written to settings_, whose listener then reconfigures the spell checker
    // through ApplySetting.
    connect(SpellLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        settings_.SetText("SpellLanguage", SpellLanguage->itemData(index).toString());
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(AddCheckBox("SpellCheckChk", "Check Spelling As I Type"));
    row->addStretch();
    row->addWidget(new QLabel("Language"));
    row->addWidget(SpellLanguage);
    return Group("Spell Checking ", row);
}

// Items are added in palette order, so a box's index is the palette index that ColourChanged
// stores.
QComboBox* TOptionsForm::AddColourBox(const QString& key) {
    auto* box = new QComboBox;
    box->setObjectName(key);
    for (int index = 0; index < palette::kCount; ++index) {
        box->addItem(QIcon(Swatch(palette::Colour(index))), palette::Name(index));
    }
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, key](int index) { ColourChanged(key, index); });
    colourBoxes_.insert(key, box);
    return box;
}

QWidget* TOptionsForm::BuildColoursPage() {
    // Builds a two-column grid from caption and key pairs; the caption column stretches, so every
    // box sits at the right edge.
    const auto form = [this](std::initializer_list<std::pair<const char*, const char*>> rows) {
        auto* layout = new QGridLayout;
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setVerticalSpacing(2);
        layout->setColumnStretch(0, 1);
        int row = 0;
        for (const auto& [caption, key] : rows) {
            layout->addWidget(new QLabel(caption), row, 0);
            QComboBox* box = AddColourBox(key);
            box->setFixedWidth(kColourBoxWidth);
            layout->addWidget(box, row++, 1);
        }
        return layout;
    };
    auto* column = Column();
    column->addWidget(Group("Chat Messages ", form({{"My Message Colour", "ColMyMsg"},
                                                    {"Other Messages Colour", "ColOtherMsg"},
                                                    {"Notice Message Colour", "ColNoticeMsg"},
                                                    {"Mention Colour", "ColMentionMsg"}})));
    column->addWidget(
        Group("Chat Background ", form({{"Chat Room Background Colour", "ColChatBg"},
                                        {"Private Message Background Colour", "ColPrivateBg"}})));
    column->addWidget(Group("Status Messages ",
                            form({{"Local Status Messages (From Application)", "ColLocalStatus"},
                                  {"Remote Status Messages (From Server)", "ColRemoteStatus"},
                                  {"Status Messages Background Colour", "ColStatusBg"}})));
    column->addStretch();
    return Page("Colour Settings ", column);
}

// The key is at once the object name, the checkBoxes_ key and the settings key; every toggle
// writes the setting.
QCheckBox* TOptionsForm::AddCheckBox(const QString& key, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(key);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { settings_.SetSwitch(key, on); });
    checkBoxes_.insert(key, box);
    return box;
}

QWidget* TOptionsForm::BuildSoundsPage() {
    auto* column = Column();
    const std::pair<const char*, const char*> boxes[] = {
        {"SndConnectChk", "Play sound when connected to Server"},
        {"SndDisconnectChk", "Play sound when disconnected from Server"},
        {"SndFailedChk", "Play sound when connection to Server fails"},
        {"SndRoomChk", "Play sound when new Chat Room message arrives "},
        {"SndPrivateChk", "Play sound when new Private chat message arrives"},
        {"SndJoinChk", "Play sound when new user joins a Chat Room"},
        {"SndQuitChk", "Play sound when a user leaves a Chat Room"},
        {"SndErrorChk", "Play sound when Server sends an Error response"}};
    for (const auto& [key, caption] : boxes) {
        column->addWidget(AddCheckBox(key, caption));
    }
    column->addStretch();
    return Page("Sound Settings ", column);
}

// Every change, typed or pasted, is written to the setting under the box's key.
QLineEdit* TOptionsForm::AddTextBox(const QString& key, int maxLength, const QString& placeholder) {
    auto* box = new QLineEdit;
    box->setObjectName(key);
    // The limit bounds typing only; a longer value from the file shows whole in the box.
    TTypingRules::Attach(box, {maxLength, false, false});
    box->setPlaceholderText(placeholder);
    connect(box, &QLineEdit::textChanged, this,
            [this, key](const QString& text) { settings_.SetText(key, text); });
    textBoxes_.insert(key, box);
    return box;
}

// The box's range is the least and most number TSettings declares.
QSpinBox* TOptionsForm::AddNumberBox(const QString& key) {
    auto* box = new QSpinBox;
    box->setObjectName(key);
    box->setRange(TSettings::kLeastNumber, TSettings::kMostNumber);
    connect(box, &QSpinBox::valueChanged, this,
            [this, key](int number) { settings_.SetNumber(key, number); });
    numberBoxes_.insert(key, box);
    return box;
}

QWidget* TOptionsForm::BuildAdvancedPage() {
    auto* defaults = new QFormLayout;
    defaults->setContentsMargins(6, 2, 6, 2);
    defaults->addRow("Default Chat Nickname", AddTextBox("DefaultNickname", kNicknameLength,
                                                         "<Enter An Alternative Nickname>"));
    defaults->addRow("Alternative Chat Nickname",
                     AddTextBox("AltNickname", kNicknameLength, "<Enter An Alternative Nickname>"));
    defaults->addRow(
        "Real Name (Leave As Default)",
        AddTextBox("RealName", kNicknameLength, "<Enter A Value Here But Not Your Real Name>"));
    defaults->addRow("Away Message",
                     AddTextBox("AwayMessage", kAwayMessageLength, "<Enter An Away Message>"));
    defaults->addRow("Quit Message",
                     AddTextBox("QuitMessage", kQuitMessageLength, "<Enter A Quit Message>"));
    defaults->addRow("Most Private Chats Opened By Others", AddNumberBox("MostPrivateChats"));
    auto* column = Column();
    column->addWidget(Group("Defaults ", defaults));
    column->addWidget(AddCheckBox("WelcomeTxtChk", "Show Welcome Information at Start-up"));
    column->addWidget(AddCheckBox("ReconnectChk", "Reconnect automatically"));
    column->addWidget(
        AddCheckBox("StripColCodesChk", "Strip mIRC/Pirch Colour Codes from incoming messages."));
    column->addWidget(AddCheckBox("TimeStampsChk", "Show the Time of Each Chat Line"));
    column->addStretch();
    return Page("Advanced Settings ", column);
}

QWidget* TOptionsForm::BuildIgnorePage() {
    // The page works on ignoreList_ directly rather than through settings_; FormCreate loads the
    // list and ShowSettings refreshes the page.
    ignorePage_ = new TIgnoreListPage(ignoreList_, dialogs_);
    auto* column = Column();
    column->addWidget(ignorePage_);
    return Page("Ignore List ", column);
}

QWidget* TOptionsForm::BuildAlertsPage() {
    highlightBox_ = new THighlightWordsBox;
    // The edited words are joined into one HighlightWords text; ApplySetting splits it back into
    // highlightWords_.
    connect(highlightBox_, &THighlightWordsBox::Edited, this, [this](const QStringList& words) {
        settings_.SetText("HighlightWords", filters::THighlightWords::Join(words));
    });
    auto* column = Column();
    column->addWidget(AddCheckBox("DesktopNotifyChk",
                                  "Show desktop notifications for mentions and private messages"));
    auto* note = new QLabel("The Tray Alerts switches of the tray menu apply to them too.");
    note->setContentsMargins(20, 0, 0, 4);
    column->addWidget(note);
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    auto* explanation = new QLabel("Lines holding one of these words (in any letter case) are "
                                   "shown and alerted as if they named you.");
    explanation->setWordWrap(true);
    explanation->setContentsMargins(6, 2, 6, 0);
    words->addWidget(explanation);
    words->addWidget(highlightBox_, 1);
    column->addWidget(Group("Highlight Words ", words), 1);
    return Page("Alert Settings ", column);
}

QWidget* TOptionsForm::BuildDebugPage() {
    auto* column = Column();
    column->addWidget(AddCheckBox("DebugInChk", "Log Raw Incoming Messages"));
    column->addWidget(AddCheckBox("DebugOutChk", "Log Raw Outgoing Messages"));
    column->addStretch();
    return Page("Debug Settings ", column);
}

// ---- Settings shown and applied ----

void TOptionsForm::ShowSettings() {
    // Each box is shown its stored value with its signals blocked, so showing a value never writes
    // it back into settings_. The sample labels emit nothing and need no blocker.
    for (auto it = samples_.cbegin(); it != samples_.cend(); ++it) {
        it.value()->setFont(settings_.Font(it.key()));
    }
    for (auto it = colourBoxes_.cbegin(); it != colourBoxes_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setCurrentIndex(settings_.PaletteIndex(it.key()));
    }
    for (auto it = checkBoxes_.cbegin(); it != checkBoxes_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(settings_.Switch(it.key()));
    }
    for (auto it = textBoxes_.cbegin(); it != textBoxes_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setText(settings_.Text(it.key()));
    }
    for (auto it = numberBoxes_.cbegin(); it != numberBoxes_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setValue(settings_.Number(it.key()));
    }
    {
        const QSignalBlocker quiet(SpellLanguage);
        // findData gives -1 when the saved language is no longer installed; max turns that into 0,
        // the system language entry.
        SpellLanguage->setCurrentIndex(
            std::max(0, SpellLanguage->findData(settings_.Text("SpellLanguage"))));
    }
    // The words come from highlightWords_, the split form ApplySetting keeps, not from the raw
    // text.
    highlightBox_->SetWords(highlightWords_.Words());
    ignorePage_->Refresh();
}

void TOptionsForm::ApplySetting(const QString& key) {
    // Only the spell checker and the highlight words react here; both spell keys lead to one
    // Configure call, because it needs both values.
    if (key == QLatin1String("SpellCheckChk") || key == QLatin1String("SpellLanguage")) {
        spellChecker_->Configure(settings_.Switch("SpellCheckChk"),
                                 settings_.Text("SpellLanguage"));
    } else if (key == QLatin1String("HighlightWords")) {
        highlightWords_.SetWords(filters::THighlightWords::Split(settings_.Text("HighlightWords")));
    }
}

void TOptionsForm::RefreshSwatches() {
    // The desktop entries follow the theme, which may have changed since the boxes were filled.
    for (QComboBox* box : std::as_const(colourBoxes_)) {
        for (int index = 0; index < palette::kCount; ++index) {
            box->setItemIcon(index, QIcon(Swatch(palette::Colour(index))));
        }
    }
}

// Message colours are only stored; a background colour also repaints its pane at once.
void TOptionsForm::ColourChanged(const QString& key, int index) {
    settings_.SetPaletteIndex(key, index);
    ApplyPaneBackground(key);
}

// Keys other than the three background keys change nothing here.
void TOptionsForm::ApplyPaneBackground(const QString& key) {
    if (key == QLatin1String("ColStatusBg")) {
        SetBackground(panes_.status, settings_.Colour(key));
    } else if (key == QLatin1String("ColChatBg")) {
        SetBackground(panes_.room, settings_.Colour(key));
    } else if (key == QLatin1String("ColPrivateBg")) {
        SetBackground(panes_.privateChat, settings_.Colour(key));
    }
}

void TOptionsForm::ApplyPaneFont(const QString& sampleName) {
    // Any name other than the status and room fonts selects the private chat pane.
    QTextEdit* area = sampleName == QLatin1String("StatusFont") ? panes_.status
                      : sampleName == QLatin1String("RoomFont") ? panes_.room
                                                                : panes_.privateChat;
    if (area != nullptr) {
        area->setFont(settings_.Font(sampleName));
    }
}

void TOptionsForm::ChangeFont(const QString& sampleName) {
    // A cancelled font dialog leaves the setting, the sample and the pane as they were.
    const std::optional<QFont> chosen = dialogs_.ChooseFont(this, settings_.Font(sampleName));
    if (!chosen) {
        return;
    }
    settings_.SetFont(sampleName, *chosen);
    // The sample and the pane read the font back from settings_ instead of using the chosen font
    // directly.
    samples_.value(sampleName)->setFont(settings_.Font(sampleName));
    ApplyPaneFont(sampleName);
}

// Named handlers for each font button; the buttons built in BuildGeneralPage reach ChangeFont
// through their own lambdas.
void TOptionsForm::StatusFontBtnClick() {
    ChangeFont("StatusFont");
}
void TOptionsForm::RoomFontBtnClick() {
    ChangeFont("RoomFont");
}
void TOptionsForm::PrivateFontBtnClick() {
    ChangeFont("PrivateFont");
}

// ---- Load, open, save ----

QString TOptionsForm::ConfigPath() const {
    // config.ini sits in the program folder given to the constructor.
    return QDir(programFolder_).absoluteFilePath("config.ini");
}

// Runs once, from the constructor, in this order: load the file and the ignore list, configure the
// spell checker and highlight words, fill the controls, then apply pane backgrounds and fonts.
void TOptionsForm::FormCreate() {
    // A file that cannot be read (on the first start there is none) leaves the initial values.
    settings_.LoadFile(ConfigPath());
    ignoreList_.Load();
    // SpellCheckChk configures the checker with the language too, so one call covers both spell
    // keys.
    ApplySetting("SpellCheckChk");
    ApplySetting("HighlightWords");
    ShowSettings();

    ApplyPaneBackground("ColStatusBg");
    ApplyPaneBackground("ColChatBg");
    ApplyPaneBackground("ColPrivateBg");
    // The status view takes its font when a connection starts.
    ApplyPaneFont("RoomFont");
    ApplyPaneFont("PrivateFont");

    // Without a status pane there is nowhere to show the start text.
    if (panes_.status == nullptr) {
        return;
    }
    if (settings_.Switch("WelcomeTxtChk")) {
        const QString path = QDir(programFolder_).absoluteFilePath("welcome.rtf");
        // A welcome file that fails to load is only logged; no message is shown.
        if (!richtext::LoadFile(*panes_.status->document(), path)) {
            appendErrorLog_("LOAD ERROR Failed To Load " + path);
        }
    } else {
        // With the welcome text switched off, the status pane shows the version lines instead.
        panes_.status->setPlainText(VersionText(versionTag_));
    }
}

void TOptionsForm::OptionsBtnClick() {
    // While open_ is set, the change listener applies each change but leaves saving to the end of
    // the run.
    open_ = true;
    // Other parts of the program may have changed a setting since the dialog was last shown.
    ShowSettings();
    RefreshSwatches();
    savedSinceOpen_ = false;
    dialogs_.ExecModal(*this);
    // However the modal run ended, leaving the dialog saves the settings once.
    if (!savedSinceOpen_) {
        FormClose();
    }
    // From here on, a change made elsewhere is saved as soon as it happens again.
    open_ = false;
}

void TOptionsForm::FormClose() {
    // The flag is set before saving, so a failed save is not retried by OptionsBtnClick.
    savedSinceOpen_ = true;
    SaveSettings();
}

void TOptionsForm::SaveSettings() {
    QString error;
    // SaveFile fills error with its reason; the log gets the reason, the user only the path.
    if (!settings_.SaveFile(ConfigPath(), &error)) {
        appendErrorLog_("Config Save Error " + error);
        // The changes stay in effect for this run, but the user must know they were not kept.
        dialogs_.ShowMessage(this, "Error Saving " + ConfigPath());
    }
}
