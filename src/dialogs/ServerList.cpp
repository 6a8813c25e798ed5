/*
 * Reads, orders and rewrites the two server list files, one entry per line: host, port, channel
 * and description, separated by spaces. Every operation loads the file afresh through
 * LoadServerList, which sorts the lines with CompareLines. Every change writes the whole list back
 * through SaveServerList. AddServerEntry and DeleteServerEntry load the list, look for the entry's
 * line among the trimmed lines and save an edited copy. When the write fails they return the
 * file's old list, so callers show what the file still holds.
 */
#include "ServerList.h"

#include "Dialogs.h"
#include "OwnerOnlyFile.h"
#include "TextCodec.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {

// Ascending order of whole lines, ignoring case, following the user's locale; ties the
// collator cannot break fall back to a plain case-insensitive comparison so the order is total.
int CompareLines(const QString& a, const QString& b) {
    // Built once, on the first comparison, from the system locale of that moment; a later change
    // of locale does not reach it.
    static const QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Lines equal but for case compare equal before the collator is asked, so InsertSortedLine
    // treats them as duplicates whatever the locale's own rules say.
    const int byCase = QString::compare(a, b, Qt::CaseInsensitive);
    if (byCase == 0)
        return 0;
    const int byLocale = collator.compare(a, b);
    return byLocale != 0 ? byLocale : byCase;
}

// The stored form of an optional field: "--" stands for none.
QString OrNone(const QString& text) {
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

using textcodec::TrimControls;

QString ServerListFileName(ServerListKind kind) {
    return kind == ServerListKind::Favorites ? QStringLiteral("faves.ini")
                                             : QStringLiteral("servers.ini");
}

QString ServerListWord(ServerListKind kind) {
    return kind == ServerListKind::Favorites ? QStringLiteral("Favorites")
                                             : QStringLiteral("Servers");
}

ServerEntry ParseServerLine(const QString& line) {
    QString rest = line;
    auto nextField = [&rest] {
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space < 0)
            return QString();
        // A field is the text up to and including the next space, passed through TrimControls;
        // with no space left the field is empty and rest stays as it is.
        QString field = TrimControls(rest.left(space + 1));
        rest.remove(0, space + 1);
        return field;
    };
    ServerEntry entry;
    entry.host = nextField();
    entry.port = nextField();
    entry.channel = nextField();
    // Whatever is left, inner spaces included, is the description. Example: in "irc.example.net
    // 6667" no space follows the port, so port and channel come out empty and the description is
    // 6667.
    entry.description = TrimControls(rest);
    return entry;
}

QString FormatServerLine(const ServerEntry& entry) {
    const QString channel = TrimControls(entry.channel);
    // The channel is kept only when it holds '#', otherwise "--"; an empty description becomes
    // "--"; host and port are written as they are, even when empty.
    return TrimControls(entry.host) + ' ' + TrimControls(entry.port) + ' ' +
           (channel.contains(QLatin1Char('#')) ? channel : QStringLiteral("--")) + ' ' +
           OrNone(TrimControls(entry.description));
}

bool InsertSortedLine(QStringList& list, const QString& line) {
    // Binary search: list must already be in CompareLines order, as LoadServerList and this
    // function keep it.
    const auto at =
        std::lower_bound(list.begin(), list.end(), line,
                         [](const QString& a, const QString& b) { return CompareLines(a, b) < 0; });
    if (at != list.end() && CompareLines(*at, line) == 0)
        return false;
    list.insert(at, line);
    return true;
}

QStringList SplitListFile(const QByteArray& bytes) {
    return textcodec::SplitLines(textcodec::DecodeTextFile(bytes));
}

TServerListFiles::TServerListFiles(QString programFolder, platform::Dialogs& dialogs,
                                   QWidget* parent)
    : folder_(std::move(programFolder)), dialogs_(dialogs), parent_(parent) {}

QString TServerListFiles::ServerListPath(ServerListKind kind) const {
    return QDir(folder_).filePath(ServerListFileName(kind));
}

QStringList TServerListFiles::LoadServerList(ServerListKind kind) const {
    QFile file(ServerListPath(kind));
    QStringList list;
    if (!file.open(QIODevice::ReadOnly))
        return list;
    // Inserting line by line sorts the list whatever order the file holds; of lines equal but for
    // case, only the first in the file survives.
    for (const QString& line : SplitListFile(file.readAll()))
        InsertSortedLine(list, line);
    return list;
}

bool TServerListFiles::SaveServerList(ServerListKind kind, const QStringList& list) {
    const QString path = ServerListPath(kind);
    QByteArray bytes;
    // UTF-8 with CR LF after every line, the last one included; an empty list writes an empty
    // file.
    for (const QString& line : list)
        bytes += line.toUtf8() + "\r\n";
    // faves.ini may hold passwords: readable by its owner only.
    if (kind == ServerListKind::Favorites) {
        if (SaveOwnerOnlyFile(path, bytes))
            return true;
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves servers.ini as it was.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return true;
    }
    dialogs_.ShowMessage(parent_, QStringLiteral("Error Saving ") + path);
    return false;
}

TServerListFiles::Result TServerListFiles::AddServerEntry(ServerListKind kind,
                                                          const ServerEntry& entry) {
    const QString line = FormatServerLine(entry);
    QStringList list = LoadServerList(kind);
    // Exact, case-sensitive match against each held line as trimmed, the same form
    // FormatServerLine builds.
    const bool present = std::any_of(list.cbegin(), list.cend(), [&line](const QString& held) {
        return TrimControls(held) == line;
    });
    if (present)
        return {false, list, true};
    QStringList added = list;
    InsertSortedLine(added, TrimControls(line));
    // The caller gets the file's list, not added, since the file still holds the old one.
    if (!SaveServerList(kind, added))
        return {true, list, false};
    return {true, added, true};
}

TServerListFiles::Result TServerListFiles::DeleteServerEntry(ServerListKind kind,
                                                             const ServerEntry& entry) {
    // No "--" substitution here: a browser row already holds "--" for an absent channel or
    // description, as ParseServerLine read it from the file.
    const QString line = QStringList{TrimControls(entry.host), TrimControls(entry.port),
                                     TrimControls(entry.channel), TrimControls(entry.description)}
                             .join(QLatin1Char(' '));
    const QStringList list = LoadServerList(kind);
    const auto match = std::find_if(list.cbegin(), list.cend(), [&line](const QString& held) {
        return TrimControls(held) == line;
    });
    if (match == list.cend())
        return {false, list, true};
    QStringList remaining = list;
    // Only the first matching line goes; its index is the iterator's distance from the start.
    remaining.removeAt(match - list.cbegin());
    if (!SaveServerList(kind, remaining))
        return {true, list, false};
    return {true, remaining, true};
}
