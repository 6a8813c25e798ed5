/*
 * Converts the logins file to and from a map of records keyed by lower-cased host and port, and
 * reads or replaces one record at a time. FromBytes and ToBytes both walk kFields, which ties each
 * file key to a ServerLogin member, so a member missing there is neither read nor written. Store
 * reads the whole file, changes one record and writes every record back.
 */
#include "ServerLogins.h"

#include "OwnerOnlyFile.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <array>

namespace {

struct Field {
    const char* name;
    QString ServerLogin::*value;
};
// This order is the order of keys within a written section; names are matched with exact case.
const std::array<Field, 4> kFields = {{{"Account", &ServerLogin::account},
                                       {"Password", &ServerLogin::password},
                                       {"Certificate", &ServerLogin::certificate},
                                       {"Fingerprint", &ServerLogin::pin}}};

// Example: the value a\b followed by a line break is written as a\\b\n, so it stays on one line of
// the file.
QString Escaped(const QString& value) {
    QString out;
    for (const QChar ch : value) {
        if (ch == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (ch == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (ch == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += ch;
    }
    return out;
}

QString Unescaped(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

} // namespace

TServerLogins::TServerLogins(QString programFolder) : folder_(std::move(programFolder)) {}

QString TServerLogins::Path() const {
    return QDir(folder_).filePath(FileName());
}

// Example: "IRC.Example.net" and 6697 give "irc.example.net:6697", so letter case in the host
// never splits a server's record.
QString TServerLogins::Key(const QString& host, quint16 port) {
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

TServerLogins::Records TServerLogins::FromBytes(const QByteArray& bytes) {
    Records records;
    ServerLogin* current = nullptr;
    for (const QString& line : textcodec::SplitLines(textcodec::DecodeTextFile(bytes))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // operator[] creates the record of a new section; a repeated section reopens the same
            // record, whose later values overwrite earlier ones. The name is taken as it stands,
            // not lower-cased.
            current = &records[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before the first section and lines without '=' are skipped, as are keys kFields
        // does not name.
        if (current == nullptr || equals < 0)
            continue;
        const QString name = line.left(equals);
        for (const Field& field : kFields) {
            if (name == QLatin1String(field.name))
                (*current).*field.value = Unescaped(line.mid(equals + 1));
        }
    }
    records.removeIf([](const auto& record) { return record.value().IsEmpty(); });
    return records;
}

QByteArray TServerLogins::ToBytes(const Records& records) {
    QString text;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // Empty records and empty fields are left out; sections come in QMap key order.
        if (it.value().IsEmpty())
            continue;
        text += QLatin1Char('[') + it.key() + QStringLiteral("]\r\n");
        for (const Field& field : kFields) {
            const QString& value = it.value().*field.value;
            if (!value.isEmpty())
                text += QLatin1String(field.name) + QLatin1Char('=') + Escaped(value) +
                        QStringLiteral("\r\n");
        }
    }
    return text.toUtf8();
}

TServerLogins::Records TServerLogins::Load() const {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return FromBytes(file.readAll());
}

ServerLogin TServerLogins::Find(const QString& host, quint16 port) const {
    // value() gives an empty ServerLogin when the key is absent or the file could not be read.
    return Load().value(Key(host, port));
}

bool TServerLogins::Store(const QString& host, quint16 port, const ServerLogin& login,
                          QString* error) {
    QFile file(Path());
    // A missing file is no error and starts an empty map; an existing file that will not open
    // stops the store.
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        // Writing now would lose the other servers' records.
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    Records records = file.isOpen() ? FromBytes(file.readAll()) : Records();
    file.close();
    const QString key = Key(host, port);
    // This also holds for an empty login of a server with no record, since value() then gives an
    // empty one: nothing is written.
    if (records.value(key) == login)
        return true;
    if (login.IsEmpty())
        records.remove(key);
    else
        records.insert(key, login);
    return SaveOwnerOnlyFile(Path(), ToBytes(records), error);
}
