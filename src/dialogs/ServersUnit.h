#pragma once
// The server browser: one of the two server lists as a table, from which the user chooses,
// adds or deletes an entry.

#include "ServerList.h"
#include "StartupServers.h"

#include <QDialog>
#include <optional>

class QLabel;
class QToolButton;
class QTreeWidget;
class TNewServerForm;

namespace platform {
class Dialogs;
}

class TServersForm : public QDialog {
    Q_OBJECT
public:
    TServersForm(platform::Dialogs& dialogs, TServerListFiles& lists, TNewServerForm& newServer,
                 QWidget* parent = nullptr);

    // Opens the browser on `kind`; gives the chosen entry exactly as its row shows it, or
    // nothing when the browser was closed without a choice.
    std::optional<ServerEntry> BrowseServerList(ServerListKind kind);

    ServerListKind Kind() const { return kind_; }
    // Where favourites are marked to connect at start; none: the browser offers no mark.
    void SetStartupServers(TStartupServers* startup) { startup_ = startup; }

    void GoBtnClick();
    void AddBtnClick();
    void DelBtnClick();
    void UpdateBtnClick() {}
    void CloseBtnClick();
    void AtStartBtnClick(bool atStart); // the chosen favourite connects at start, or no longer

    QLabel* Prompt;
    QTreeWidget* ServerListView;
    QLabel* Details;
    QToolButton* GoBtn;
    QToolButton* AddBtn;
    QToolButton* DelBtn;
    QToolButton* UpdateBtn;
    QToolButton* CloseBtn;
    QToolButton* AtStartBtn; // favourites only: "Connect at Start"

private:
    void Fill(const QStringList& list);
    void ServerListViewSelectItem();
    std::optional<ServerEntry> SelectedEntry() const;
    QString EmptyListText() const;

    platform::Dialogs& dialogs_;
    TServerListFiles& lists_;
    TNewServerForm& newServer_;
    ServerListKind kind_ = ServerListKind::Servers;
    TStartupServers* startup_ = nullptr;
};
