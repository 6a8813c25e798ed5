// The conversation tabs of every network and the switch between conversations.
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

#include <QButtonGroup>
#include <QEvent>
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

QString Described(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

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
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Calls back each time the widget it watches is shown: a tab the row had no room for comes back
// with the picture its record has by then.
class ShownWatcher : public QObject {
public:
    ShownWatcher(QWidget* widget, std::function<void()> shown)
        : QObject(widget), shown_(std::move(shown)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> shown_;
};

} // namespace

// --- tabs ---

QToolButton* TMainForm::AddTabButton(TNetwork& network, const TConversationTab& record) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName("ConversationTab");
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    TabGroup->addButton(button);
    // New tabs go to the left end of their network's group, ahead of every other tab of it,
    // the status tab included.
    QAction* before = nullptr;
    const QList<QAction*> row = ToolBar->actions();
    if (QAction* start = groupStarts_.value(&network)) {
        const qsizetype at = row.indexOf(start);
        before = at + 1 < row.size() ? row[at + 1] : nullptr;
    } else {
        before = row.isEmpty() ? nullptr : row.front();
    }
    ToolBar->insertWidget(before, button);
    tabButtons_[&network].insert(record.id, button);
    tabKeys_.insert(button, {&network, record.id});
    connect(button, &QToolButton::clicked, this, [this, button] { StatusToolBtnClick(button); });
    new ShownWatcher(button, [this, button] {
        if (const TConversationTab* tab = TabRecord(button)) {
            ShowTabPicture(*TabNetwork(button), *tab);
        }
    });
    ShowTabState(network, record);
    ShowNetworkMarks(network);
    return button;
}

void TMainForm::ShowTabState(const TNetwork& network, const TConversationTab& tab) {
    QToolButton* button = TabButton(network, tab);
    if (button == nullptr) {
        return;
    }
    if (tab.id == const_cast<TNetwork&>(network).Conversations().StatusTab().id) {
        return; // the status tab's caption is its network's (see ShowStatusTabCaptions)
    }
    // A room's unread lines are counted after its name until it is shown. A long name is cut
    // short on the tab; its hint keeps the whole of it, and the network's name with several.
    const QString caption = ButtonText(TConversations::TabCaption(tab.caption));
    button->setText(tab.unread > 0 ? caption + " (" + QString::number(tab.unread) + ")" : caption);
    SetTabPicture(button, tab.image);
    button->setProperty("flashing", tab.flashing);
    panes::SetWholeHint(button, networks_.size() > 1 ? tab.hint + " (" + NetworkCaption(network) + ")"
                                                     : tab.hint);
}

void TMainForm::SetTabPicture(QToolButton* button, int image) {
    // Drawn only when it changes: a room that is not shown comes here with each of its lines.
    if (button->property("imageIndex") == QVariant(image)) {
        return;
    }
    auto picture = tabPictures_.find(image);
    if (picture == tabPictures_.end()) {
        picture = tabPictures_.insert(image, icons::Make(PictureOf(image)));
    }
    button->setIcon(*picture);
    button->setProperty("imageIndex", image);
}

void TMainForm::ShowTabPicture(const TNetwork& network, const TConversationTab& tab) {
    // A tab off screen (past the row's end, or the window hidden) is drawn when it shows again.
    QToolButton* button = TabButton(network, tab);
    if (button != nullptr && button->isVisible()) {
        SetTabPicture(button, tab.image);
    }
}

void TMainForm::FillTabList(QMenu* menu) {
    menu->clear();
    const TNetwork* group = nullptr;
    for (QToolButton* button : TabsInRowOrder()) {
        const TConversationTab* tab = TabRecord(button);
        if (tab == nullptr) {
            continue;
        }
        // Each network's tabs under its name, when there are several.
        if (networks_.size() > 1 && TabNetwork(button) != group) {
            group = TabNetwork(button);
            menu->addSection(NetworkCaption(*group));
        }
        QAction* item = menu->addAction(button->text());
        auto picture = tabPictures_.find(tab->image);
        item->setIcon(picture != tabPictures_.end() ? *picture : button->icon());
        item->setCheckable(true);
        item->setChecked(button->isChecked());
        item->setStatusTip(tab->hint);
        connect(item, &QAction::triggered, this, [this, tab = QPointer<QToolButton>(button)] {
            if (tab) {
                ShowConversation(tab);
            }
        });
    }
}

TConversationTab* TMainForm::TabRecord(QToolButton* tab) {
    const auto key = tabKeys_.constFind(tab);
    return key == tabKeys_.cend() ? nullptr : key->network->Conversations().TabById(key->id);
}

TNetwork* TMainForm::TabNetwork(QToolButton* tab) const {
    return tabKeys_.value(tab).network;
}

QToolButton* TMainForm::TabButton(const TNetwork& network, const TConversationTab& tab) const {
    return tabButtons_.value(&network).value(tab.id);
}

QToolButton* TMainForm::StatusTab(const TNetwork& network) const {
    return tabButtons_.value(&network).value(
        const_cast<TNetwork&>(network).Conversations().StatusTab().id);
}

QToolButton* TMainForm::FindConversationTab(const QString& name) {
    const TConversationTab* tab = shown_->Conversations().FindConversationTab(name);
    return tab == nullptr ? nullptr : TabButton(*shown_, *tab);
}

void TMainForm::StatusToolBtnClick(QToolButton* tab) {
    TConversationTab* record = TabRecord(tab);
    if (record == nullptr) {
        return;
    }
    TNetwork& network = *TabNetwork(tab);
    // The panes are about to change: the lines waiting for them go first, the shown network's as
    // the chosen one's.
    shown_->ShowWaitingLines();
    network.ShowWaitingLines();
    const QString caption = record->caption;
    StatusPanels[2]->setText(record->id == network.Conversations().StatusTab().id ? tab->text()
                                                                                    : caption);
    PrivateFrame1->hide();
    RoomFrame1->hide();
    StatusFrame1->hide();
    ShowNetwork(network);
    if (record->id == network.Conversations().StatusTab().id) {
        StatusFrame1->show();
        StatusFrame1->InputArea->setFocus();
        return;
    }
    if (network.Conversations().KindOf(caption) == ConversationKind::Room) {
        RoomFrame1->show();
        RoomFrame1->Username->setText(caption);
        RoomFrame1->UserList->SetRules(&network.ServerFeatures()); // sorts by the server's signs
        RoomFrame1->UserList->clear();
        LoadConversation(network, RoomFrame1->OutputArea, caption);
        TConversations::MarkFirstUnread(*RoomFrame1->OutputArea->document(), record->unread);
        record->unread = 0;
        record->flashing = false;
        record->image = tabimage::Room;
        ShowTabState(network, *record);
        RoomFrame1->InputArea->setFocus();
        // Painted before the names are asked for; the reply fills the emptied list.
        RoomFrame1->repaint();
        network.RoomShown(caption);
        return;
    }
    PrivateFrame1->show();
    PrivateFrame1->Username->setText(caption);
    LoadConversation(network, PrivateFrame1->OutputArea, caption);
    PrivateFrame1->InputArea->setFocus();
    if (record->image == tabimage::PrivateAttention) {
        record->image = tabimage::PrivateNormal;
    }
    record->flashing = false;
    ShowTabState(network, *record);
}

void TMainForm::LoadConversation(TNetwork& network, QTextEdit* output, const QString& name) {
    // The lines are in memory: a switch reads no file, whatever the writer is doing.
    output->clear();
    network.Conversations().Logs().Show(name, *output->document());
    panes::ShowNewestLine(output);
}

void TMainForm::ShowConversation(QToolButton* tab) {
    StatusToolBtnClick(tab);
    tab->setChecked(true);
}

void TMainForm::OpenConversationTab(const QString& name) {
    shown_->OpenConversationTab(name);
}

QList<QToolButton*> TMainForm::TabsInRowOrder() const {
    QList<QToolButton*> tabs;
    for (QAction* action : ToolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        if (button != nullptr && action->isVisible() && tabKeys_.contains(button)) {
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
    ShowConversation(tabs[((pressed < 0 ? 0 : pressed) + step % count + count) % count]);
}

void TMainForm::ShowTabAt(int position) {
    const QList<QToolButton*> tabs = TabsInRowOrder();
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
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this,
                [this, step = step] { ShowNextTab(step); });
    }
    for (int digit = 1; digit <= 9; ++digit) {
        const QKeySequence keys(Qt::ALT | Qt::Key(Qt::Key_0 + digit));
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, digit] { ShowTabAt(digit - 1); });
    }
}

void TMainForm::PrivateFlashTimerTimer() {
    try {
        // One phase for every network's tabs: all flashing tabs blink in step.
        flashPhase_ = !flashPhase_;
        for (const auto& network : networks_) {
            const QList<int> changed = network->Conversations().FlashStep(flashPhase_);
            if (changed.isEmpty()) {
                continue;
            }
            // One pass over the records: looking each one up by its id costs the whole list again.
            const QSet<int> ids(changed.cbegin(), changed.cend());
            for (const TConversationTab& tab : network->Conversations().Tabs()) {
                if (ids.contains(tab.id)) {
                    ShowTabPicture(*network, tab);
                }
            }
        }
    } catch (const std::exception& e) {
        AppendErrorLog("EXCEPTION - (ToolBtn Img Flash) Type: " + Described(e));
    }
}

bool TMainForm::IsRoomPaneShown() const {
    // The pane's own flag: a window minimised to the tray still has its room shown.
    return !RoomFrame1->isHidden();
}
