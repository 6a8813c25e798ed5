#pragma once
// The connect dialog: server host, port, whether to use TLS, channel to join, nickname and
// password, the SASL account and the client certificate, checked before the dialog closes with
// OK. Its fields keep their text between openings.

#include "LoginSecrets.h"
#include "ServerList.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TServerLogins;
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
    // Where the account fields are filled from when a server is chosen or typed.
    void SetServerLogins(const TServerLogins* logins) { logins_ = logins; }

    // Fills the dialog from a list entry; "--" stands for an empty channel or description. A
    // port written "+6697" shows as 6697 with the TLS box ticked.
    void ApplyServerEntry(const ServerEntry& entry);
    // Puts a port number into its field; 6697 ticks the TLS box, which the user may untick.
    void SetPort(const QString& number, bool tls);
    // Fills the account fields from what logins.ini keeps for the server the dialog now shows.
    // Fields that came from another server's record are emptied when this one has none; what
    // the user typed for a server without a record stays.
    void ShowServerLogin();
    // Fills host and port with those of an earlier connection; a host that is empty, or a port
    // that is no number from 1 to 65535, leaves its field as it is.
    void OfferServer(const QString& host, const QString& port);

    void GoBtnClick();
    void FavBtnClick();
    void ServersBtnClick();
    void ResetBtnClick();
    void CancelBtnClick();
    void CertificateBtnClick();

    // What the dialog holds for the connection, trimmed but for the password.
    TConnectionTarget Target() const; // a port that is no number is the default port
    bool UseTls() const;
    QString SaslAccount() const;
    QString SaslPassword() const;
    QString ClientCertificate() const;
    // Whether the server password and the account password may go to a connection.
    const TLoginSecrets& Secrets() const { return secrets_; }

    QLineEdit* ServerHost;
    QLineEdit* ServerPort;
    QLineEdit* Channel;
    QLabel* ServerDescription;
    QLineEdit* Username;
    QLineEdit* Password;
    QCheckBox* TlsChk;
    QLineEdit* Account;
    QLineEdit* AccountPassword;
    QLineEdit* Certificate;
    QToolButton* CertificateBtn;
    QToolButton* GoBtn;
    QToolButton* FavBtn;
    QToolButton* ServersBtn;
    QToolButton* ResetBtn;
    QToolButton* CancelBtn;

private:
    void BrowseInto(ServerListKind kind);
    // Shows a server's description, shortened to the label's two lines.
    void ShowDescription(const QString& text);
    void FillLogin(bool replaceTyped);
    // A client certificate named must be a file; false (the user told) when it is not.
    bool CheckCertificate();
    // An account password typed for a plain connection goes in clear only when the user says so;
    // false when he does not.
    bool ConfirmPlainLogin();

    platform::Dialogs& dialogs_;
    TServersForm* browser_ = nullptr;
    const TServerLogins* logins_ = nullptr;
    QString loginKey_; // the server whose record filled the account fields; empty: none
    TLoginSecrets secrets_;
    bool filling_ = false; // the account fields are being filled from a record
};
