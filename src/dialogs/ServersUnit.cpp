/*
 * Builds the modal browser over one server list and runs it: a toolbar, a table with one row per
 * line of the list file, and a details pane for the chosen row. BrowseServerList sets the list
 * kind, loads the file through TServerListFiles and fills the table. The add and delete buttons
 * change the file and refill the table from the list they get back. ServerListViewSelectItem keeps
 * the buttons, the at-start mark and the details pane in step with the selection, and runs after
 * every fill.
 */
#include "ServersUnit.h"

#include "DialogParts.h"
#include "Dialogs.h"
#include "IdIRC.h"
#include "NewServerUnit.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Display order of the columns, which differs from ServerEntry's field order: description comes
// before channel. Fill and SelectedEntry map between them by these names.
enum Column { HostColumn, PortColumn, DescriptionColumn, ChannelColumn };

// Favourites and servers get different standard icons, shown in each row's host cell.
QIcon KindIcon(ServerListKind kind) {
    return QApplication::style()->standardIcon(
        kind == ServerListKind::Favorites ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveNetIcon);
}

} // namespace

TServersForm::TServersForm(platform::Dialogs& dialogs, TServerListFiles& lists,
                           TNewServerForm& newServer, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), lists_(lists), newServer_(newServer) {
    setObjectName(QStringLiteral("ServersForm"));
    setModal(true);
    setStyleSheet(QStringLiteral("TServersForm { background: white; }"));

    auto* bar = new QToolBar(this);
    GoBtn = AddToolButton(bar, "GoBtn", QStringLiteral("Select"),
                          QStringLiteral("Use Selected Server"), QStyle::SP_DialogApplyButton);
    AddBtn = AddToolButton(bar, "AddBtn", QStringLiteral("Add"),
                           QStringLiteral("Add A New IRC Server"), QStyle::SP_FileDialogNewFolder);
    DelBtn = AddToolButton(bar, "DelBtn", QStringLiteral("Delete"),
                           QStringLiteral("Remove Selected IRC Server"), QStyle::SP_TrashIcon);
    UpdateBtn =
        AddToolButton(bar, "UpdateBtn", QStringLiteral(" Update "),
                      QStringLiteral("Update Server List Online"), QStyle::SP_BrowserReload);
    CloseBtn = AddToolButton(bar, "CloseBtn", QStringLiteral("Close"),
                             QStringLiteral("Close Without Selecting A Server"),
                             QStyle::SP_DialogCloseButton);
    // It starts disabled; BrowseServerList only shows or hides it.
    UpdateBtn->setEnabled(false);
    AtStartBtn = AddToolButton(bar, "AtStartBtn", QStringLiteral("At Start"),
                               QStringLiteral("Connect To This Favorite When The Program Starts"),
                               QStyle::SP_MediaPlay);
    // Checkable, so clicked passes the new checked state on to AtStartBtnClick.
    AtStartBtn->setCheckable(true);

    Prompt = new QLabel(this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Prompt->setStyleSheet(QStringLiteral("font-weight: bold;"));

    ServerListView = new QTreeWidget(this);
    ServerListView->setObjectName(QStringLiteral("ServerListView"));
    ServerListView->setHeaderLabels({QStringLiteral("Server Host Name"), QStringLiteral("Port"),
                                     QStringLiteral("Description"), QStringLiteral("Channel")});
    ServerListView->setRootIsDecorated(false);
    ServerListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ServerListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ServerListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off so rows keep the CompareLines order the list arrives in.
    ServerListView->setSortingEnabled(false);
    ServerListView->setMouseTracking(true);
    ServerListView->viewport()->setCursor(Qt::PointingHandCursor);
    ServerListView->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
        "QTreeView::item:hover { background: #e6eefc; color: black; }"
        // A chosen row keeps the same readable colours with or without the pointer or focus.
        "QTreeView::item:selected, QTreeView::item:selected:hover,"
        " QTreeView::item:selected:!active { background: #3875d7; color: white; }"));
    QHeaderView* header = ServerListView->header();
    header->setStretchLastSection(false);
    // The host takes up to 200 pixels of the free width; the description the rest.
    header->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    header->resizeSection(HostColumn, 200);
    header->resizeSection(PortColumn, 40);
    header->resizeSection(ChannelColumn, 60);
    header->setMinimumSectionSize(20);
    ServerListView->setMinimumWidth(480);

    auto* detailsBox = new QFrame(this);
    detailsBox->setFrameShape(QFrame::StyledPanel);
    Details = new QLabel(detailsBox);
    Details->setObjectName(QStringLiteral("Details"));
    // Host, description and channel come from a list file: shown as they are, never as markup.
    Details->setTextFormat(Qt::PlainText);
    Details->setWordWrap(true);
    Details->setStyleSheet(QStringLiteral("color: grey;"));
    // Room for the two lines of the details text, server line and description, before any
    // wrapping.
    Details->setMinimumHeight(2 * Details->fontMetrics().lineSpacing() + 2);
    auto* detailsLayout = new QVBoxLayout(detailsBox);
    detailsLayout->addWidget(Details);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(Prompt);
    // Stretch 1: the table takes whatever height the dialog gains.
    layout->addWidget(ServerListView, 1);
    layout->addWidget(detailsBox);
    resize(560, 420);

    connect(GoBtn, &QToolButton::clicked, this, &TServersForm::GoBtnClick);
    connect(AddBtn, &QToolButton::clicked, this, &TServersForm::AddBtnClick);
    connect(DelBtn, &QToolButton::clicked, this, &TServersForm::DelBtnClick);
    connect(UpdateBtn, &QToolButton::clicked, this, &TServersForm::UpdateBtnClick);
    connect(CloseBtn, &QToolButton::clicked, this, &TServersForm::CloseBtnClick);
    connect(AtStartBtn, &QToolButton::clicked, this, &TServersForm::AtStartBtnClick);
    connect(ServerListView, &QTreeWidget::itemSelectionChanged, this,
            &TServersForm::ServerListViewSelectItem);
    // GoBtnClick accepts only while a row is selected.
    connect(ServerListView, &QTreeWidget::itemDoubleClicked, this, &TServersForm::GoBtnClick);
}

std::optional<ServerEntry> TServersForm::BrowseServerList(ServerListKind kind) {
    // Set first: Fill and EmptyListText both read kind_.
    kind_ = kind;
    setWindowTitle(ServerListWord(kind));
    Prompt->setText(ServerListWord(kind));
    Details->clear();
    UpdateBtn->setVisible(kind == ServerListKind::Servers);
    // Offered only for favourites, and only once SetStartupServers has given a store.
    AtStartBtn->setVisible(kind == ServerListKind::Favorites && startup_ != nullptr);
    const QStringList list = lists_.LoadServerList(kind);
    // Fill ends with a selection refresh that leaves an empty table's Details alone, so the
    // empty-list text goes in after it.
    Fill(list);
    if (list.isEmpty())
        Details->setText(EmptyListText());
    // Only acceptance, which GoBtnClick gives with a row chosen, returns an entry.
    if (dialogs_.ExecModal(*this) != QDialog::Accepted)
        return std::nullopt;
    // The row's cells as shown, so an absent channel or description is "--", the form
    // DeleteServerEntry matches.
    return SelectedEntry();
}

void TServersForm::Fill(const QStringList& list) {
    ServerListView->clear();
    const QIcon icon = KindIcon(kind_);
    for (const QString& line : list) {
        const ServerEntry entry = ParseServerLine(line);
        auto* row = new QTreeWidgetItem(
            ServerListView, QStringList{entry.host, entry.port, entry.description, entry.channel});
        row->setIcon(HostColumn, icon);
    }
    // No row starts chosen, so Select, Delete and At Start start disabled.
    ServerListView->clearSelection();
    ServerListView->setCurrentItem(nullptr);
    ServerListViewSelectItem();
}

std::optional<ServerEntry> TServersForm::SelectedEntry() const {
    const QList<QTreeWidgetItem*> selected = ServerListView->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Single selection: the first selected item is the only one.
    const QTreeWidgetItem* row = selected.first();
    return ServerEntry{row->text(HostColumn), row->text(PortColumn), row->text(ChannelColumn),
                       row->text(DescriptionColumn)};
}

QString TServersForm::EmptyListText() const {
    return "You currently do not have any " + ServerListWord(kind_) + " to display.";
}

void TServersForm::ServerListViewSelectItem() {
    const auto entry = SelectedEntry();
    GoBtn->setEnabled(entry.has_value());
    DelBtn->setEnabled(entry.has_value());
    AtStartBtn->setEnabled(entry.has_value());
    // Checked only for a chosen favourite the startup store holds.
    const bool atStart = entry && startup_ != nullptr && kind_ == ServerListKind::Favorites &&
                         startup_->Contains(*entry);
    AtStartBtn->setChecked(atStart);
    if (!entry) {
        // An empty list keeps its empty-list text.
        if (ServerListView->topLevelItemCount() > 0)
            Details->clear();
        return;
    }
    // Example: host irc.example.net, port 6667 and channel #chat give "Server: irc.example.net
    // Port: 6667   Default Channel: #chat", then the description on the next line.
    Details->setText("Server: " + entry->host + "   Port: " + entry->port +
                     "   Default Channel: " + entry->channel + "\n" + entry->description +
                     (atStart ? QStringLiteral("\nConnects when the program starts.") : QString()));
}

void TServersForm::AtStartBtnClick(bool atStart) {
    const auto entry = SelectedEntry();
    if (!entry || startup_ == nullptr)
        return;
    QString error;
    // Whether or not Set succeeds, the refresh below sets the check from startup_->Contains, so
    // the button shows what the store reports rather than the click.
    if (!startup_->Set(*entry, atStart, &error))
        dialogs_.ShowMessage(this, "Error Saving File " + startup_->Path() + "\n" + error);
    ServerListViewSelectItem();
}

void TServersForm::GoBtnClick() {
    if (SelectedEntry())
        accept();
}

void TServersForm::CloseBtnClick() {
    reject();
}

void TServersForm::AddBtnClick() {
    const QString word = ServerListWord(kind_);
    // The add dialog opens with an empty host and the default IRC port. Its callback refills the
    // table, and once there are rows Fill's refresh clears any empty-list text.
    newServer_.AddServerFromDialog(kind_, word, "Add New " + word,
                                   {QString(), QString::number(kDefaultIrcPort), {}, {}},
                                   [this](const QStringList& list) { Fill(list); });
}

void TServersForm::DelBtnClick() {
    const auto entry = SelectedEntry();
    if (!entry)
        return;
    const QString question = "Are you sure you want to Delete '" + entry->host + "(" + entry->port +
                             ") " + entry->channel + "'?";
    if (!dialogs_.Confirm(this, QString(), question))
        return;
    const auto result = lists_.DeleteServerEntry(kind_, *entry);
    // Not found, or not written: the table stays as it was; a failed write was already reported by
    // SaveServerList.
    if (!result.changed || !result.saved)
        return;
    Fill(result.list);
    // Fill does not restore the empty-list text, so it is set here when the last entry went.
    if (result.list.isEmpty())
        Details->setText(EmptyListText());
    dialogs_.ShowInformation(this, QString(),
                             QStringLiteral("The selected Item has been Deleted."));
}
