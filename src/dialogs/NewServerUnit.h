#pragma once
// The add-server dialog and the add flow that the server browser and the main window's
// "Add New IRC Server..." and "Add to Favorites..." commands share.

#include "ServerList.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class TNewServerForm : public QDialog {
    Q_OBJECT
public:
    TNewServerForm(platform::Dialogs& dialogs, TServerListFiles& lists, QWidget* parent = nullptr);

    // Shows the dialog with `caption` and the fields of `proposal`; on OK adds the entry to the
    // kind's list. `added` runs with the new list before "New <word> has been Added" is shown.
    // Returns whether an entry was added.
    bool AddServerFromDialog(ServerListKind kind, const QString& word, const QString& caption,
                             const ServerEntry& proposal,
                             const std::function<void(const QStringList&)>& added = {});

    void OkBtnClick();

    QLineEdit* Host;
    QLineEdit* Port;
    QLineEdit* Channel;
    QLineEdit* Desc;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

private:
    platform::Dialogs& dialogs_;
    TServerListFiles& lists_;
};
