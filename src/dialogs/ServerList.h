#pragma once
// The server list and the favourites: one server per line in servers.ini and faves.ini beside
// the program. A list is read afresh for every operation; nothing keeps it in memory.

#include <QString>
#include <QStringList>

namespace platform {
class Dialogs;
}
class QWidget;

enum class ServerListKind { Favorites, Servers };

// One server as a list holds it. Channel and description hold "--" when absent.
struct ServerEntry {
    QString host;
    QString port;
    QString channel;
    QString description;
    bool operator==(const ServerEntry&) const = default;
};

QString ServerListFileName(ServerListKind kind);
// The word the browser shows for the list: "Favorites" or "Servers".
QString ServerListWord(ServerListKind kind);

ServerEntry ParseServerLine(const QString& line);
QString FormatServerLine(const ServerEntry& entry);

// Inserts `line` into a list kept in ascending case-insensitive, locale-aware order. A line equal
// to one already present but for letter case is dropped. Returns whether it was inserted.
bool InsertSortedLine(QStringList& list, const QString& line);

// Splits file bytes into lines: a byte-order mark selects UTF-8 or UTF-16; without one the
// bytes are UTF-8, or Windows-1252 when they are not valid UTF-8. CR LF, LF and CR end lines.
QStringList SplitListFile(const QByteArray& bytes);

class TServerListFiles {
public:
    // `dialogs` shows the "Error Saving" box over `parent` when a write fails.
    TServerListFiles(QString programFolder, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    QString ServerListPath(ServerListKind kind) const;
    // The file's lines, sorted; a file that cannot be read is an empty list.
    QStringList LoadServerList(ServerListKind kind) const;
    // Writes the whole list; returns false (after telling the user) when the write failed,
    // in which case the file keeps its previous content.
    bool SaveServerList(ServerListKind kind, const QStringList& list);

    // `changed`: the entry was added or removed in the list. `saved`: the file now holds that
    // list; when the write failed (the user has been told) `list` is the file's unchanged list.
    struct Result {
        bool changed;
        QStringList list;
        bool saved;
    };
    Result AddServerEntry(ServerListKind kind, const ServerEntry& entry);
    Result DeleteServerEntry(ServerListKind kind, const ServerEntry& entry);

private:
    QString folder_;
    platform::Dialogs& dialogs_;
    QWidget* parent_;
};
