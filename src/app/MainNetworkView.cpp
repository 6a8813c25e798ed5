// What the window answers and shows for its networks (their view).
#include "MainUnit.h"

#include "CertificateTrust.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "OptionsUnit.h"
#include "PaneParts.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "StatusFrameUnit.h"
#include "TextCodec.h"
#include "UserList.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// The room pane's user list as a network keeps it current.
class TPaneUserList : public TShownUserList {
public:
    // The adapter keeps a reference to the room pane, so the pane must outlive it. Room() reads
    // whatever room the pane shows at the moment of the call.
    explicit TPaneUserList(TRoomFrame& pane) : pane_(pane) {}
    QString Room() const override { return pane_.Username->text(); }
    void Clear() override { pane_.UserList->clear(); }
    void Add(const QString& entry) override { pane_.UserList->Add(entry); }
    void Fill(const QStringList& entries) override { pane_.UserList->Fill(entries); }
    std::optional<QString> Remove(const QString& nickname) override {
        return pane_.UserList->Remove(nickname);
    }
    bool Contains(const QString& nickname) const override {
        // A nickname counts as present when the list's Find returns an entry.
        return pane_.UserList->Find(nickname) != nullptr;
    }
    bool Rename(const QString& oldNickname, const QString& newNickname) override {
        return pane_.UserList->Rename(oldNickname, newNickname);
    }
    bool SetSign(const QString& nickname, QChar sign, bool on) override {
        return pane_.UserList->SetSign(nickname, sign, on);
    }
    QStringList Entries() const override { return pane_.UserList->Entries(); }
    void RulesChanged() override { pane_.UserList->RulesChanged(); }

private:
    TRoomFrame& pane_;
};

// The rooms dialog as the network whose rooms it lists sees it.
class TDialogRoomList : public TRoomListView {
public:
    // The adapter holds a function rather than a reference, so the dialog is fetched through
    // Rooms() on each call, not when the adapter is made.
    explicit TDialogRoomList(std::function<TRoomsForm&()> dialog) : dialog_(std::move(dialog)) {}
    void BeginRoomList() override { dialog_().BeginRoomList(); }
    void AddRoomRow(const QString& name, const QString& users,
                    const QString& description) override {
        dialog_().AddRoomRow(name, users, description);
    }
    void StepRoomListProgress() override { dialog_().StepRoomListProgress(); }
    void EndRoomList() override { dialog_().EndRoomList(); }
    bool IsListing() const override { return dialog_().IsListing(); }

private:
    std::function<TRoomsForm&()> dialog_;
};

} // namespace

// The result is null while there is no options form, and IgnoreList and HighlightWords behave the
// same way; callers must check for null.
const TSettings* TMainForm::Settings() const {
    return optionsForm_ != nullptr ? &optionsForm_->Settings() : nullptr;
}

const filters::TIgnoreList* TMainForm::IgnoreList() const {
    return optionsForm_ != nullptr ? &optionsForm_->IgnoreList() : nullptr;
}

const filters::THighlightWords* TMainForm::HighlightWords() const {
    return optionsForm_ != nullptr ? &optionsForm_->HighlightWords() : nullptr;
}

// Any network but the shown one gets false. Room names are compared by the network's own SameRoom
// rule, private names by exact text, and the status view only by its pane being visible.
bool TMainForm::Shows(const TNetwork& network, ConversationKind kind, const QString& name) const {
    if (&network != shown_) {
        return false;
    }
    switch (kind) {
    case ConversationKind::Room:
        // The pane's own flag: a window minimised to the tray still has its room shown.
        return IsRoomPaneShown() &&
               shown_->Conversations().SameRoom(RoomFrame1->Username->text(), name);
    case ConversationKind::Private:
        return !PrivateFrame1->isHidden() && PrivateFrame1->Username->text() == name;
    case ConversationKind::Status:
        return !StatusFrame1->isHidden();
    }
    return false;
}

// Status, and any other value, falls through to the status pane's document.
QTextDocument* TMainForm::PaneDocument(ConversationKind kind) {
    switch (kind) {
    case ConversationKind::Room:
        return RoomFrame1->OutputArea->document();
    case ConversationKind::Private:
        return PrivateFrame1->OutputArea->document();
    case ConversationKind::Status:
        break;
    }
    return StatusFrame1->OutputArea->document();
}

// Only a pane whose document is this one is scrolled. A document that no pane shows changes
// nothing.
void TMainForm::ShowNewestLine(QTextDocument* document) {
    for (QTextEdit* output :
         {StatusFrame1->OutputArea, RoomFrame1->OutputArea, PrivateFrame1->OutputArea}) {
        if (output->document() == document) {
            panes::ShowNewestLine(output);
        }
    }
}

void TMainForm::TabAdded(TNetwork& network, const TConversationTab& tab) {
    AddTabButton(network, tab);
}

void TMainForm::TabChanged(TNetwork& network, const TConversationTab& tab) {
    ShowTabState(network, tab);
}

void TMainForm::TabRemoved(TNetwork& network, int id) {
    // Indexing with [] adds an empty map for an unknown network. take then gives null for an
    // unknown id, and the method returns without doing anything.
    QToolButton* button = tabButtons_[&network].take(id);
    if (button == nullptr) {
        return;
    }
    RemoveTabButton(button);
}

void TMainForm::RemoveTabButton(QToolButton* button) {
    // The button leaves the key map and the group before it is deleted, and StatusToolBtn is
    // cleared, so no member is left holding a deleted button.
    tabKeys_.remove(button);
    TabGroup->removeButton(button);
    if (button == StatusToolBtn) {
        StatusToolBtn = nullptr;
    }
    // The QPointer turns null if deleting the action already took the button. The final delete
    // then acts on null, so the button is never deleted twice.
    const QPointer<QToolButton> alive(button);
    for (QAction* place : ToolBar->actions()) {
        if (ToolBar->widgetForAction(place) == button) {
            ToolBar->removeAction(place);
            delete place; // the tool bar's stand-in for the button, which takes the button along
        }
    }
    delete alive.data();
}

void TMainForm::ShowTab(TNetwork& network, int id) {
    // value() looks up without inserting, unlike TabRemoved's [].
    if (QToolButton* button = tabButtons_.value(&network).value(id)) {
        ShowConversation(button);
    }
}

TShownUserList* TMainForm::ShownUserList(const TNetwork& network, const QString& room) {
    // The list is given only for the shown network while its room pane is up. An empty room
    // accepts whichever room the pane holds, and any other room must be the one shown.
    if (&network != shown_ || !IsRoomPaneShown() ||
        (!room.isEmpty() && !Shows(network, ConversationKind::Room, room))) {
        return nullptr;
    }
    // The adapter is made once and reused, since it always reads the pane's current contents.
    if (shownUserList_ == nullptr) {
        shownUserList_ = std::make_unique<TPaneUserList>(*RoomFrame1);
    }
    return shownUserList_.get();
}

TRoomListView* TMainForm::RoomList(const TNetwork& network) {
    // The dialog lists the rooms of the network it was opened for; until then, the shown one's.
    const TNetwork* listing = listingNetwork_ != nullptr ? listingNetwork_ : shown_;
    if (&network != listing) {
        return nullptr;
    }
    if (roomList_ == nullptr) {
        roomList_ = std::make_unique<TDialogRoomList>([this]() -> TRoomsForm& { return Rooms(); });
    }
    return roomList_.get();
}

void TMainForm::StateChanged(TNetwork& network) {
    // The grey marks follow every network, but the panes' state follows only the shown one.
    ShowNetworkMarks(network);
    if (&network == shown_) {
        ShowNetworkState();
    }
}

QString TMainForm::AskToTrustCertificate(TNetwork&, const EIdCertificateRejected& refusal,
                                         const QString& host, quint16 port) {
    // The result is the fingerprint when the user accepts it, otherwise empty. An empty
    // fingerprint leaves nothing to pin.
    const QString fingerprint = QString::fromStdString(refusal.Fingerprint());
    // One question at a time, whatever the network: a refusal met while one is open is only
    // reported.
    if (fingerprint.isEmpty() || trustQuestionOpen_) {
        return {};
    }
    const TCertificateQuestion question = CertificateQuestion(
        refusal.Why(), textcodec::FailureText(refusal), host, port, fingerprint);
    // The flag is set for as long as the dialog is open and restored on each return. A refusal
    // arriving while the dialog's event loop runs gets an empty answer.
    const QScopedValueRollback open(trustQuestionOpen_, true);
    if (!dialogs_.AskYesNoWarning(this, question.caption, question.text)) {
        return {};
    }
    // Kept for the server: the next connect to it accepts this certificate.
    ServerLogin login = serverLogins_.Find(host, port);
    login.pin = fingerprint;
    QString storeError;
    if (!serverLogins_.Store(host, port, login, &storeError)) {
        AppendErrorLog("SAVE ERROR - Error Saving " + serverLogins_.Path() + " " + storeError);
    }
    return fingerprint;
}
