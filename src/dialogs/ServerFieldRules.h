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
FieldCheck CheckPort(const QString& text, PortWording wording);
FieldCheck CheckChannel(const QString& text);
FieldCheck CheckDescription(const QString& text);
FieldCheck CheckNickname(const QString& text);
FieldCheck CheckPassword(const QString& text);
