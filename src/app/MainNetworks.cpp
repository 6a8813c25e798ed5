// The networks of the window: which one a connect goes to, their groups in the tab row, their
// status tabs' captions, and closing one.
#include "MainUnit.h"

#include "Dialogs.h"
#include "Icons.h"
#include "PaneParts.h"
#include "StatusFrameUnit.h"

#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Tabs of a network whose connection has ended read grey until it is back.
const QColor kDisconnectedText(128, 128, 128);

} // namespace

TNetwork& TMainForm::AddNetwork(const QString& logFolder) {
    const bool first = networks_.empty();
    TNetworkView& view = *this;
    auto network = std::make_unique<TNetwork>(view, errorLog_, logFolder, this);
    TNetwork& added = *network;
    networks_.push_back(std::move(network));
    connect(&added, &TNetwork::NameChanged, this, [this] { ShowStatusTabCaptions(); });
    const TConversationTab& status = added.Conversations().StatusTab();
    QToolButton* button = StatusToolBtn;
    if (!first) {
        // A group of its own at the row's end: its status tab, its conversations to the left.
        groupStarts_.insert(&added, ToolBar->addSeparator());
        button = new QToolButton(ToolBar);
        button->setObjectName("NetworkStatusTab");
        button->setIcon(icons::Make(icons::Picture::Status));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setMinimumWidth(StatusToolBtn->minimumWidth());
        button->setAutoRaise(true);
        TabGroup->addButton(button);
        ToolBar->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { StatusToolBtnClick(button); });
    }
    tabButtons_[&added].insert(status.id, button);
    tabKeys_.insert(button, {&added, status.id});
    ShowStatusTabCaptions();
    return added;
}

TNetwork* TMainForm::FindNetwork(const QString& host, quint16 port) const {
    for (const auto& network : networks_) {
        if (network->IsServer(host, port)) {
            return network.get();
        }
    }
    return nullptr;
}

TNetwork* TMainForm::ReusableNetwork() const {
    // Only the network that keeps its logs in the program folder is taken over: another one's
    // folder is named after its server.
    TNetwork* network = shown_;
    if (network == nullptr || network != networks_.front().get() || network->Busy()) {
        return nullptr;
    }
    // Tabs of a network that never connected are of no server; those of one that did stay with it.
    return !network->EverConnected() || network->Conversations().Tabs().size() == 1 ? network
                                                                                    : nullptr;
}

TNetwork& TMainForm::NetworkFor(const QString& host, quint16 port) {
    if (TNetwork* network = FindNetwork(host, port)) {
        return *network;
    }
    if (TNetwork* network = ReusableNetwork()) {
        return *network;
    }
    const QString folder = LogFolderFor(host, port);
    if (!QDir().mkpath(folder)) {
        AppendErrorLog("SAVE ERROR - Cannot create the folder " + folder);
    }
    return AddNetwork(folder);
}

QString TMainForm::LogFolderFor(const QString& host, quint16 port) const {
    // A folder name goes through the same rules as a log's file name: no server can reach
    // outside the program folder with its name.
    return programFolder_ +
           TConversationLogStore::SafeFileName(host.toLower() + '_' + QString::number(port)) +
           QLatin1Char('/');
}

QString TMainForm::NetworkCaption(const TNetwork& network) const {
    // Two networks of one host are told apart by their ports.
    const QString name = network.Name();
    for (const auto& other : networks_) {
        if (other.get() != &network && other->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return name + ':' + QString::number(network.Request().port);
        }
    }
    return name;
}

QString TMainForm::NetworkNames() const {
    QStringList names;
    for (const auto& network : networks_) {
        if (network->EverConnected()) {
            names << NetworkCaption(*network);
        }
    }
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + " and " + last;
}

bool TMainForm::CloseNetwork(TNetwork& network, bool ask) {
    if (networks_.size() < 2) {
        return false;
    }
    if (ask && !dialogs_.AskYesNo(this, QStringLiteral("Close Network"),
                                  "Disconnect from " + NetworkCaption(network) +
                                      " and close its rooms and private chats?")) {
        return false;
    }
    network.StopReconnecting();
    network.GoDisconnect();
    if (shown_ == &network) {
        // Another network's status view is shown before this one's text goes.
        for (const auto& other : networks_) {
            if (other.get() != &network) {
                ShowConversation(StatusTab(*other));
                break;
            }
        }
    }
    if (roomList_ != nullptr && listingNetwork_ == &network) {
        listingNetwork_ = nullptr;
    }
    // Its buttons go first, then the network with its logs, then its folder when it is empty.
    for (QToolButton* button : tabButtons_.take(&network)) {
        RemoveTabButton(button);
    }
    if (QAction* start = groupStarts_.take(&network)) {
        ToolBar->removeAction(start);
        delete start;
    }
    const QString folder = network.LogStore().Folder();
    for (auto it = networks_.begin(); it != networks_.end(); ++it) {
        if (it->get() == &network) {
            networks_.erase(it);
            break;
        }
    }
    if (folder != programFolder_) {
        QDir().rmdir(folder);
    }
    // The first group has no separator before it.
    if (QAction* start = groupStarts_.take(networks_.front().get())) {
        ToolBar->removeAction(start);
        delete start;
    }
    if (StatusToolBtn == nullptr) {
        StatusToolBtn = StatusTab(*networks_.front());
    }
    ShowStatusTabCaptions();
    return true;
}

void TMainForm::ShowStatusTabCaptions() {
    // One network looks as the window always has: its status tab reads "Status". Several are
    // told apart by their names.
    const bool several = networks_.size() > 1;
    for (const auto& network : networks_) {
        QToolButton* button = StatusTab(*network);
        if (button == nullptr) {
            continue;
        }
        const QString name = NetworkCaption(*network);
        const QString caption = several && !name.isEmpty() ? name : QStringLiteral("Status");
        button->setText(TConversations::TabCaption(caption).replace('&', QStringLiteral("&&")));
        panes::SetWholeHint(button, several && !name.isEmpty()
                                        ? "View Status Information of " + name
                                        : QStringLiteral("View Status Information"));
    }
    StatusFrame1->CloseNetworkBtn->setVisible(several);
    StatusFrame1->CloseNetwork1->setVisible(several);
}

void TMainForm::ShowNetworkMarks(const TNetwork& network) {
    // While its connection is down, a network's tabs read grey (a reconnect's wait included).
    const bool down = network.EverConnected() && !network.IdIRC1->Connected();
    for (QToolButton* button : tabButtons_.value(&network)) {
        if (button->property("disconnected").toBool() == down) {
            continue;
        }
        button->setProperty("disconnected", down);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText,
                         down ? kDisconnectedText : ToolBar->palette().color(QPalette::ButtonText));
        button->setPalette(palette);
    }
}

void TMainForm::ShowNetwork(TNetwork& network) {
    shown_ = &network;
    QTextEdit* output = StatusFrame1->OutputArea;
    if (output->document() != &network.StatusDocument()) {
        // The pane's font and colours are the settings'; the text is the network's own.
        network.StatusDocument().setDefaultFont(output->font());
        output->setDocument(&network.StatusDocument());
        panes::ShowNewestLine(output);
    }
    ShowNetworkState();
}
