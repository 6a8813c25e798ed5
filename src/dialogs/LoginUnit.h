#pragma once
// The connect dialog: server host, port, channel to join, nickname and password, checked before
// the dialog closes with OK. Its fields keep their text between openings.

#include "ServerList.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
class TServersForm;

namespace platform {
class Dialogs;
}

class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(platform::Dialogs& dialogs, QWidget* parent = nullptr);

    // The server browser is created after this dialog; its buttons need it.
    void SetServerBrowser(TServersForm* browser) { browser_ = browser; }

    // Fills the dialog from a list entry; "--" stands for an empty channel or description.
    void ApplyServerEntry(const ServerEntry& entry);
    // Fills host and port with those of an earlier connection; a host that is empty, or a port
    // that is no number from 1 to 65535, leaves its field as it is.
    void OfferServer(const QString& host, const QString& port);

    void GoBtnClick();
    void FavBtnClick();
    void ServersBtnClick();
    void ResetBtnClick();
    void CancelBtnClick();

    QLineEdit* ServerHost;
    QLineEdit* ServerPort;
    QLineEdit* Channel;
    QLabel* ServerDescription;
    QLineEdit* Username;
    QLineEdit* Password;
    QToolButton* GoBtn;
    QToolButton* FavBtn;
    QToolButton* ServersBtn;
    QToolButton* ResetBtn;
    QToolButton* CancelBtn;

private:
    void BrowseInto(ServerListKind kind);
    // Shows a server's description, shortened to the label's two lines.
    void ShowDescription(const QString& text);

    platform::Dialogs& dialogs_;
    TServersForm* browser_ = nullptr;
};
