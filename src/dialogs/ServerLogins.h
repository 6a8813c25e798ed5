#pragma once
// What the program keeps for each server the user connects to, keyed by host and port, in
// logins.ini beside the program: the SASL account and its password, the client certificate and
// the SHA-256 fingerprint of a certificate the user chose to trust. The file holds passwords, so
// it is readable by its owner only. It is read afresh for every operation.

#include <QByteArray>
#include <QMap>
#include <QString>

struct ServerLogin {
    QString account;
    QString password;
    QString certificate; // path of the client certificate (PEM)
    QString pin;         // SHA-256 fingerprint, upper-case hex pairs joined by ':'
    bool IsEmpty() const {
        return account.isEmpty() && password.isEmpty() && certificate.isEmpty() && pin.isEmpty();
    }
    bool operator==(const ServerLogin&) const = default;
};

class TServerLogins {
public:
    explicit TServerLogins(QString programFolder);

    static QString FileName() { return QStringLiteral("logins.ini"); }
    QString Path() const;

    // The record of host and port; empty when there is none or the file cannot be read.
    ServerLogin Find(const QString& host, quint16 port) const;
    // Replaces the record of host and port; an empty login removes it. The file is written
    // only when it changes. False, with `error` set, when the write failed.
    bool Store(const QString& host, quint16 port, const ServerLogin& login,
               QString* error = nullptr);

    // The file's form: a section "[host:port]" per server, then "Key=value" lines; a value's
    // backslashes and line breaks are escaped. Lines that are none of these are skipped.
    using Records = QMap<QString, ServerLogin>; // by Key(host, port)
    static Records FromBytes(const QByteArray& bytes);
    static QByteArray ToBytes(const Records& records);
    static QString Key(const QString& host, quint16 port);

private:
    Records Load() const;

    QString folder_;
};
