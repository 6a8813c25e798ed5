// The conversation tabs, the switch between conversations, the output of rooms and private chats
// and the shown room's user list.
#include "MainUnit.h"

#include "Icons.h"
#include "IdIRC.h"
#include "OptionsUnit.h"
#include "PaneParts.h"
#include "PrivateFrameUnit.h"
#include "RichText.h"
#include "RoomFrameUnit.h"
#include "StatusFrameUnit.h"
#include "UserList.h"
#include "UserListRules.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QTextEdit>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <functional>

namespace {

// Reads the exception's what() text as UTF-8, so the error log shows any non-ASCII text from the
// message.
QString Described(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Maps a tab's image index to its picture. Any index other than the four conversation pictures
// falls to the status picture.
icons::Picture PictureOf(int image) {
    switch (image) {
    case tabimage::Room:
        return icons::Picture::Room;
    case tabimage::RoomAttention:
        return icons::Picture::RoomAttention;
    case tabimage::PrivateAttention:
        return icons::Picture::PrivateAttention;
    case tabimage::PrivateNormal:
        return icons::Picture::PrivateNormal;
    default:
        return icons::Picture::Status;
    }
}

// A tool button reads "&" as the mark of a shortcut letter; a caption shows every character.
QString ButtonText(const QString& caption) {
    QString text = caption;
    // Each ampersand is doubled. For example, "R&B" becomes "R&&B", which the button draws as
    // "R&B" with no underlined letter.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Calls back each time the widget it watches is shown: a tab the row had no room for comes back
// with the picture its record has by then.
class ShownWatcher : public QObject {
public:
    // The watcher is parented to the widget it filters, so it is destroyed with that widget and
    // never calls back for a button that is gone.
    ShownWatcher(QWidget* widget, std::function<void()> shown)
        : QObject(widget), shown_(std::move(shown)) {
        widget->installEventFilter(this);
    }

protected:
    // Only observes. It returns the base class's answer, so the Show event still reaches the
    // button.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Run on every Show event, not just the first, so each return from off screen redraws the
    // picture.
    std::function<void()> shown_;
};

} // namespace

// --- tabs ---

QToolButton* TMainForm::AddConversationTab(const QString& caption, const QString& hint, int image,
                                           bool flashing) {
    // The record is created first because its id is the key that links the button to it in
    // tabButtons_, and the rest of the code looks tabs up through that key.
    const TConversationTab& record = conversations_.AddTab(caption, hint, image, flashing);
    auto* button = new QToolButton(ToolBar);
    button->setObjectName("ConversationTab");
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    TabGroup->addButton(button);
    // New tabs go to the left end of the row, ahead of every other, the status tab included.
    const QList<QAction*> row = ToolBar->actions();
    // insertWidget before the first action puts the button at the far left. With an empty row,
    // nullptr makes it the only entry.
    ToolBar->insertWidget(row.isEmpty() ? nullptr : row.front(), button);
    tabButtons_.insert(record.id, button);
    // A click goes through the same switch as the menu and the keys, by way of the button's
    // record.
    connect(button, &QToolButton::clicked, this, [this, button] { StatusToolBtnClick(button); });
    // Captures the id, not the record. The record is looked up again at each show, so a tab whose
    // record no longer exists draws nothing.
    new ShownWatcher(button, [this, id = record.id] {
        if (const TConversationTab* tab = conversations_.TabById(id)) {
            ShowTabPicture(*tab);
        }
    });
    // Sets the caption, picture, flashing property and hint from the new record before the button
    // is returned.
    ShowTabState(record);
    return button;
}

// Shows a record's caption, unread count, picture, flashing flag and hint on its button. A record
// with no button is ignored.
void TMainForm::ShowTabState(const TConversationTab& tab) {
    QToolButton* button = tabButtons_.value(tab.id);
    if (button == nullptr) {
        return;
    }
    // A room's unread lines are counted after its name until it is shown. A long name is cut
    // short on the tab; its hint keeps the whole of it.
    const QString caption = ButtonText(TConversations::TabCaption(tab.caption));
    // For example, a record captioned "#room" with unread 3 reads "#room (3)". With unread 0 it
    // reads just "#room".
    button->setText(tab.unread > 0 ? caption + " (" + QString::number(tab.unread) + ")" : caption);
    SetTabPicture(button, tab.image);
    button->setProperty("flashing", tab.flashing);
    panes::SetWholeHint(button, tab.hint);
}

void TMainForm::SetTabPicture(QToolButton* button, int image) {
    // Drawn only when it changes: a room that is not shown comes here with each of its lines.
    if (button->property("imageIndex") == QVariant(image)) {
        return;
    }
    // Each distinct image index is made into an icon once and kept in tabPictures_. Every later
    // tab with that index reuses the cached icon.
    auto picture = tabPictures_.find(image);
    if (picture == tabPictures_.end()) {
        // QHash::insert returns an iterator to the new entry, so the dereference below works on
        // both paths.
        picture = tabPictures_.insert(image, icons::Make(PictureOf(image)));
    }
    button->setIcon(*picture);
    button->setProperty("imageIndex", image);
}

// Called for records whose picture changed, for example by the flash timer.
void TMainForm::ShowTabPicture(const TConversationTab& tab) {
    // A tab off screen (past the row's end, or the window hidden) is drawn when it shows again.
    QToolButton* button = tabButtons_.value(tab.id);
    // A hidden button is skipped. The button's ShownWatcher calls back here when it shows again,
    // and then draws whatever picture the record holds by then.
    if (button != nullptr && button->isVisible()) {
        SetTabPicture(button, tab.image);
    }
}

// Rebuilds the menu from scratch, one item per tab in the row's left-to-right order. Each item
// copies the button's text, so it carries the unread count and the doubled ampersands.
void TMainForm::FillTabList(QMenu* menu) {
    menu->clear();
    for (QToolButton* button : TabsInRowOrder()) {
        const TConversationTab* tab = TabRecord(button);
        if (tab == nullptr) {
            continue;
        }
        QAction* item = menu->addAction(button->text());
        auto picture = tabPictures_.find(tab->image);
        // A tab that was never drawn has no cached icon, so its item falls back to the button's
        // own icon.
        item->setIcon(picture != tabPictures_.end() ? *picture : button->icon());
        item->setCheckable(true);
        item->setChecked(button->isChecked());
        item->setStatusTip(tab->hint);
        // QPointer turns to null if the button is destroyed while the menu is still open, so
        // triggering a stale item does nothing.
        connect(item, &QAction::triggered, this, [this, tab = QPointer<QToolButton>(button)] {
            if (tab) {
                ShowConversation(tab);
            }
        });
    }
}

TConversationTab* TMainForm::TabRecord(QToolButton* tab) {
    // A reverse lookup: it searches tabButtons_ for the button, with -1 as the default, so a
    // button that is not a conversation tab gets nullptr.
    const int id = tabButtons_.key(tab, -1);
    return id < 0 ? nullptr : conversations_.TabById(id);
}

QToolButton* TMainForm::FindConversationTab(const QString& name) {
    // The name is matched against the records. The button is then found through the record's id.
    const TConversationTab* tab = conversations_.FindConversationTab(name);
    return tab == nullptr ? nullptr : tabButtons_.value(tab->id);
}

void TMainForm::StatusToolBtnClick(QToolButton* tab) {
    // Switches the shown pane to this tab's conversation. All three frames are hidden first, so
    // exactly one is shown afterwards.
    TConversationTab* record = TabRecord(tab);
    if (record == nullptr) {
        return;
    }
    conversations_.FlushLogs(); // the panes are about to change and a log to be read
    const QString caption = record->caption;
    // The status bar's third panel names the conversation now shown.
    StatusPanels[2]->setText(caption);
    PrivateFrame1->hide();
    RoomFrame1->hide();
    StatusFrame1->hide();
    // The status tab is told apart by its id, so its caption may equal another name without
    // confusion.
    if (record->id == conversations_.StatusTab().id) {
        StatusFrame1->show();
        return;
    }
    // The caption's form decides between the room pane and the private pane.
    if (conversations_.KindOf(caption) == ConversationKind::Room) {
        RoomFrame1->show();
        RoomFrame1->Username->setText(caption);
        // The stored names are shown at once. The server's reply, asked for below, refreshes them.
        ShowRoomNames(caption);
        LoadConversation(RoomFrame1->OutputArea, caption);
        // The first unread line is marked using the count before it is reset to 0. Swapping these
        // steps would lose the mark.
        TConversations::MarkFirstUnread(*RoomFrame1->OutputArea->document(), record->unread);
        record->unread = 0;
        record->flashing = false;
        // A shown room drops any attention picture and its flashing.
        record->image = tabimage::Room;
        ShowTabState(*record);
        RoomFrame1->InputArea->setFocus();
        // Painted before the names are asked for; the reply fills the list.
        RoomFrame1->repaint();
        AskRoomNames(caption);
        return;
    }
    PrivateFrame1->show();
    PrivateFrame1->Username->setText(caption);
    LoadConversation(PrivateFrame1->OutputArea, caption);
    PrivateFrame1->InputArea->setFocus();
    // Only the attention picture is reset. Any other picture the record holds stays.
    if (record->image == tabimage::PrivateAttention) {
        record->image = tabimage::PrivateNormal;
    }
    record->flashing = false;
    ShowTabState(*record);
}

// Replaces the pane's text with the conversation's log. A missing log file leaves the pane empty
// and logs nothing. A failed load is written to the error log.
void TMainForm::LoadConversation(QTextEdit* output, const QString& name) {
    output->clear();
    const QString path = logStore_.ConversationLogPath(name);
    QString error;
    if (QFile::exists(path) && !richtext::LoadFile(*output->document(), path, &error)) {
        AppendErrorLog("LOAD ERROR - (ToolBtn Switch) Type: " + error + "\nFile: " + path);
    }
    // Scrolls so the newest line is in view.
    panes::ShowNewestLine(output);
}

// Used by the menu and the keys, where no click has checked the button, so it is checked here by
// hand.
void TMainForm::ShowConversation(QToolButton* tab) {
    StatusToolBtnClick(tab);
    tab->setChecked(true);
}

void TMainForm::OpenConversationTab(const QString& name) {
    // Signs are stripped from the name first, so a name given with or without a sign finds the
    // same tab.
    const QString caption = features_.WithoutSigns(name);
    if (QToolButton* tab = FindConversationTab(caption)) {
        ShowConversation(tab);
        return;
    }
    // A new private tab starts with the attention picture, not flashing, and then is shown at
    // once.
    QToolButton* tab =
        AddConversationTab(caption, "Switch to: " + caption, tabimage::PrivateAttention, false);
    ShowConversation(tab);
}

// Lists tab buttons in the toolbar's action order, which is left to right. It skips invisible
// actions and widgets that are not in tabButtons_, such as other toolbar items.
QList<QToolButton*> TMainForm::TabsInRowOrder() const {
    QList<QToolButton*> tabs;
    for (QAction* action : ToolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        if (button != nullptr && action->isVisible() && tabButtons_.key(button, -1) >= 0) {
            tabs << button;
        }
    }
    return tabs;
}

void TMainForm::ShowNextTab(int step) {
    const QList<QToolButton*> tabs = TabsInRowOrder();
    if (tabs.isEmpty()) {
        return;
    }
    const qsizetype pressed = tabs.indexOf(qobject_cast<QToolButton*>(TabGroup->checkedButton()));
    const qsizetype count = tabs.size();
    // Wraps around in both directions. With 5 tabs and tab 4 pressed, step 1 gives (4+1+5)%5=0.
    // With tab 0 pressed, step -1 gives (0-1+5)%5=4. With no tab pressed, counting starts from 0.
    ShowConversation(tabs[((pressed < 0 ? 0 : pressed) + step % count + count) % count]);
}

void TMainForm::ShowTabAt(int position) {
    const QList<QToolButton*> tabs = TabsInRowOrder();
    // A position past the last tab is ignored, so Alt+9 with four tabs does nothing.
    if (position >= 0 && position < tabs.size()) {
        ShowConversation(tabs[position]);
    }
}

void TMainForm::BindTabKeys() {
    // Shift+Tab arrives as Backtab.
    const QList<std::pair<QKeyCombination, int>> steps = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& [keys, step] : steps) {
        // Each shortcut is parented to the window and lives as long as it does. The step is copied
        // into the lambda.
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this,
                [this, step = step] { ShowNextTab(step); });
    }
    for (int digit = 1; digit <= 9; ++digit) {
        // Key codes for 0 to 9 are consecutive, so Key_0 plus digit gives Key_1 to Key_9. These
        // are bound to positions 0 to 8.
        const QKeySequence keys(Qt::ALT | Qt::Key(Qt::Key_0 + digit));
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, digit] { ShowTabAt(digit - 1); });
    }
}

void TMainForm::PrivateFlashTimerTimer() {
    try {
        // FlashStep advances the flashing and returns the ids of the records whose picture
        // changed. No change means nothing to draw.
        const QList<int> changed = conversations_.FlashStep();
        if (changed.isEmpty()) {
            return;
        }
        // One pass over the records: looking each one up by its id costs the whole list again.
        const QSet<int> ids(changed.cbegin(), changed.cend());
        for (const TConversationTab& tab : conversations_.Tabs()) {
            if (ids.contains(tab.id)) {
                ShowTabPicture(tab);
            }
        }
    } catch (const std::exception& e) {
        // An exception ends only this tick. It is logged, and the timer keeps running.
        AppendErrorLog("EXCEPTION - (ToolBtn Img Flash) Type: " + Described(e));
    }
}

// --- output ---

bool TMainForm::IsRoomPaneShown() const {
    // The pane's own flag: a window minimised to the tray still has its room shown.
    return !RoomFrame1->isHidden();
}

// Rooms are compared with the room-name rule of SameRoom. Private names must match the pane's name
// exactly.
bool TMainForm::IsShown(ConversationKind kind, const QString& name) const {
    if (kind == ConversationKind::Room) {
        return IsRoomPaneShown() && conversations_.SameRoom(RoomFrame1->Username->text(), name);
    }
    return !PrivateFrame1->isHidden() && PrivateFrame1->Username->text() == name;
}

TLineStyle TMainForm::LineStyle() const {
    if (optionsForm_ == nullptr) {
        // The four colours are left empty and the sixth member is default-initialised.
        return {{}, {}, {}, {}, CurrentNickname}; // before the settings load: the pane's colour
    }
    const TSettings& settings = optionsForm_->Settings();
    return {settings.Colour("ColMyMsg"),
            settings.Colour("ColOtherMsg"),
            settings.Colour("ColNoticeMsg"),
            settings.Colour("ColMentionMsg"),
            CurrentNickname,
            settings.Switch("StripColCodesChk")};
}

// Has three outcomes. A conversation that is not shown gets the line in its record only, plus an
// unread count and a sound. A shown pane during DrainHandOff's handler run takes the line but
// waits to show it. Otherwise the line is written and shown at once.
void TMainForm::WriteConversationLine(ConversationKind kind, LineKind line, const char* operation,
                                      const QString& target, const QString& nickname,
                                      const QString& text, bool alert) {
    const bool room = kind == ConversationKind::Room;
    // "#Room" is written where the user reads "#room".
    const QString name = conversations_.ConversationName(target);
    QTextEdit* output = room ? RoomFrame1->OutputArea : PrivateFrame1->OutputArea;
    const bool shown = IsShown(kind, name);
    const bool mention = NamesUser(kind, line, nickname, text);
    TLineStyle style = LineStyle();
    if (mention) {
        // A line naming the user takes the mention colour in place of the usual colour for others'
        // lines.
        style.other = style.mention;
    }
    QList<richtext::Piece> pieces = TConversations::Render(line, nickname, text, style);
    if (mention) {
        AlertMention(name, pieces); // its own sound, in place of the room's
    }
    // A time stamp in the notice colour goes before the line when the setting is on, or when the
    // line is over a minute old.
    if (SettingOn(QStringLiteral("TimeStampsChk")) || LineSaidEarlier()) {
        pieces.prepend(
            {TConversations::TimeStamp(LineTime(), QDateTime::currentDateTime()), style.notice});
    }
    if (!shown) {
        // No document is passed, so the line goes only to the conversation's record. The pane's
        // font goes with it.
        conversations_.WriteLine(kind, operation, name, pieces, text, nullptr,
                                 output->document()->defaultFont());
        if (room) {
            CountUnreadLine(name);
        }
        // Sounds only when the caller asked for an alert, the line is not a mention (which
        // AlertMention already sounded), and the setting for rooms or private chats is on.
        if (alert && !mention &&
            SettingOn(room ? QStringLiteral("SndRoomChk") : QStringLiteral("SndPrivateChk"))) {
            DoSound(room ? 4 : 5);
        }
        return;
    }
    if (drainingEvents_) {
        // The line waits: the pane takes the slice's lines together, and repaints once for them.
        conversations_.WriteLine(kind, operation, name, pieces, text, output->document(), {});
        return;
    }
    // Updates are off while the line is written, so the pane is not repainted partway.
    // ShowWaitingLines then shows what waits in every pane and in the status view.
    output->setUpdatesEnabled(false);
    conversations_.WriteLine(kind, operation, name, pieces, text, output->document(), {});
    output->setUpdatesEnabled(true);
    ShowWaitingLines();
    panes::ShowNewestLine(output);
}

// Returns true when the line has been dealt with here, so the caller writes nothing more. A line
// for a room with no tab goes to the status view, within the limit that strayRoomLines_ allows.
bool TMainForm::ShowStrayRoomLine(const QString& room, LineKind kind, const QString& nickname,
                                  const QString& text) {
    if (conversations_.FindConversationTab(room) != nullptr) {
        return false;
    }
    if (!strayRoomLines_.Allow()) {
        // Past the limit, lines are dropped. The note about them is shown once the window has
        // passed, and the timer is not restarted while it runs.
        if (!strayNoteTimer_.isActive()) {
            strayNoteTimer_.start(std::chrono::milliseconds(TStrayRoomLines::kWindowMs));
        }
        return true;
    }
    // Any note about dropped lines goes out before this line, so the status view keeps them in
    // order.
    ShowDroppedStrayLines();
    AddStatusMessage(TStrayRoomLines::StatusLine(room, kind, nickname, text));
    return true;
}

void TMainForm::ShowDroppedStrayLines() {
    // An empty note means nothing was dropped, so nothing is shown.
    if (const QString note = strayRoomLines_.TakeDroppedNote(); !note.isEmpty()) {
        AddStatusNotice(note);
    }
}

QDateTime TMainForm::LineTime() const {
    if (!lineTime_) {
        return QDateTime::currentDateTime();
    }
    // The stored time point's count is read as milliseconds since the epoch in UTC, then shown in
    // local time.
    return QDateTime::fromMSecsSinceEpoch(lineTime_->time_since_epoch().count(), QTimeZone::utc())
        .toLocalTime();
}

bool TMainForm::LineSaidEarlier() const {
    // A line the server kept for us (a bouncer plays back what was said while we were away)
    // shows when it was said, whatever the settings: else it reads as if said now.
    constexpr qint64 kEarlierMs = 60000;
    // For example, a line stamped 90 seconds ago gives 90000 > 60000, so it is stamped. With no
    // time on the line this is false.
    return lineTime_ && LineTime().msecsTo(QDateTime::currentDateTime()) > kEarlierMs;
}

void TMainForm::AddRoomMessage(const QString& room, const QString& nickname, const QString& text) {
    // A message wrapped as an action is handed on as an action with its inner text. The stray
    // check then happens there.
    if (const auto action = TConversations::ActionText(text)) {
        AddRoomAction(room, nickname, *action);
        return;
    }
    if (ShowStrayRoomLine(room, LineKind::Message, nickname, text)) {
        return;
    }
    // Speakers of messages and actions feed nickname completion. Notices do not.
    nicknameCompletion_.NoteSpeaker(room, nickname);
    WriteConversationLine(ConversationKind::Room, LineKind::Message, "AddRoomMessage", room,
                          nickname, text);
}

void TMainForm::AddRoomAction(const QString& room, const QString& nickname, const QString& text) {
    if (ShowStrayRoomLine(room, LineKind::Action, nickname, text)) {
        return;
    }
    nicknameCompletion_.NoteSpeaker(room, nickname);
    WriteConversationLine(ConversationKind::Room, LineKind::Action, "AddRoomAction", room, nickname,
                          text);
}

void TMainForm::AddRoomNotice(const QString& room, const QString& nickname, const QString& text) {
    if (ShowStrayRoomLine(room, LineKind::Notice, nickname, text)) {
        return;
    }
    WriteConversationLine(ConversationKind::Room, LineKind::Notice, "AddRoomNotice", room, nickname,
                          text);
}

void TMainForm::AddPrivateMessage(const QString& name, const QString& nickname,
                                  const QString& text) {
    // Private lines have no stray check, because any name can be written to.
    if (const auto action = TConversations::ActionText(text)) {
        AddPrivateAction(name, nickname, *action);
        return;
    }
    WriteConversationLine(ConversationKind::Private, LineKind::Message, "AddPrivateMessage", name,
                          nickname, text);
}

void TMainForm::AddPrivateAction(const QString& name, const QString& nickname,
                                 const QString& text) {
    WriteConversationLine(ConversationKind::Private, LineKind::Action, "AddPrivateAction", name,
                          nickname, text);
}

void TMainForm::AddPrivateNotice(const QString& name, const QString& nickname,
                                 const QString& text) {
    WriteConversationLine(ConversationKind::Private, LineKind::Notice, "AddPrivateNotice", name,
                          nickname, text);
}

// --- user list ---

void TMainForm::ShowRoomNames(const QString& room) {
    // Fills the list from the stored names, which are kept for every room whether it is shown or
    // not.
    RoomFrame1->UserList->Fill(roomNames_.Entries(room));
}

void TMainForm::AskRoomNames(const QString& room) {
    // Asked only while the server takes requests, so that no request waits past its connection.
    const std::string name = NameBytes(room);
    // The conditions short-circuit, so AskNames is reached only when connected, registered and the
    // name is a channel. Only then is NAMES queued.
    if (IdIRC1->Connected() && nicknames_.Registered() && IdIRC1->IsChannelName(name) &&
        roomNames_.AskNames(room)) {
        QueueLine("NAMES " + name, QStringLiteral("CONNECTION ERROR (ListChannelNicknames) "));
    }
}

void TMainForm::AddRoomUser(const QString& room, const QString& nickname) {
    // The stored names are always updated, so the room's list is right when it is next shown.
    roomNames_.Add(room, nickname);
    try {
        panes::TUserList* list = RoomFrame1->UserList;
        // A nickname the shown list already holds is not added again.
        if (IsShown(ConversationKind::Room, room) && list->Find(nickname) == nullptr) {
            list->Add(nickname);
        }
    } catch (...) {
        AppendErrorLog("Exception Thrown Adding To Active User List User - " + nickname);
    }
    // The join sound plays whether or not the room is shown.
    if (SettingOn(QStringLiteral("SndJoinChk"))) {
        DoSound(2);
    }
}

void TMainForm::RemoveRoomUser(const QString& room, const QString& nickname) {
    // Removed from the stored names for every room. The list on screen changes only for the shown
    // room.
    roomNames_.Remove(room, nickname);
    try {
        if (IsShown(ConversationKind::Room, room)) {
            // A list that names a user twice loses both entries.
            while (RoomFrame1->UserList->Remove(nickname)) {
            }
        }
    } catch (...) {
        AppendErrorLog("Exception Thrown Removing From Active User List User - " + nickname);
    }
    if (SettingOn(QStringLiteral("SndQuitChk"))) {
        DoSound(1);
    }
}

void TMainForm::ApplyUserModeChange(const QString& line) {
    // A line that does not parse as a user mode change is ignored.
    const std::optional<userlist::ModeChange> change = userlist::ParseModeChange(line, features_);
    if (!change) {
        return;
    }
    // The notice goes through AddRoomNotice, so a room with no tab gets it in the status view.
    AddRoomNotice(change->channel, "SYSTEM",
                  "*** Mode changed for " + change->nickname + " " + change->modes);
    for (const userlist::SignChange& sign : change->signs) {
        // Each sign is stored, even when the room is not shown.
        roomNames_.SetSign(change->channel, sign.nickname, sign.sign, sign.on);
    }
    try {
        if (IsShown(ConversationKind::Room, change->channel)) {
            panes::TUserList* list = RoomFrame1->UserList;
            for (const userlist::SignChange& sign : change->signs) {
                // A user the list has missed is in the room all the same.
                if (!list->SetSign(sign.nickname, sign.sign, sign.on)) {
                    // When setting the sign fails because the user is missing, the user is added.
                    // The sign goes before the nickname if it was turned on, and the bare nickname
                    // is used if it was turned off.
                    list->Add(sign.on ? sign.sign + sign.nickname : sign.nickname);
                }
            }
        }
    } catch (const std::exception& e) {
        AppendErrorLog("Exception (User Mode Change) Modify User List Error User - " +
                       change->nickname + " Type: " + Described(e));
    }
}
