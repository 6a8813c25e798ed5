#pragma once
// The rules a server's fields must pass in the connect and add-server dialogs. Each check
// normalises the text (the dialog writes it back into the field) and gives the message of the
// first rule that fails, or an empty message when every rule passes.

#include <QString>

struct FieldCheck {
    QString normalised;
    QString error; // empty: the field passed
    bool ok() const { return error.isEmpty(); }
};

// The two dialogs word the port message differently.
enum class PortWording { ConnectDialog, AddServerDialog };

FieldCheck CheckHost(const QString& text);
// A port is a number from 1024 to 65535; "+" before it ("+6697") means the server speaks TLS
// there.
FieldCheck CheckPort(const QString& text, PortWording wording);
FieldCheck CheckChannel(const QString& text);
FieldCheck CheckDescription(const QString& text);
FieldCheck CheckNickname(const QString& text);
FieldCheck CheckPassword(const QString& text);

// The mark before a port number that means TLS, as the server lists write it.
inline constexpr QLatin1Char kTlsPortMark('+');
// Whether a port as written ("+6697", "6667") means TLS, and its number without the mark.
bool IsTlsPort(const QString& port);
QString PortNumberText(const QString& port);
