/*
 * Keeps startup.ini as a list of favourite lines, compared as exact strings with what
 * FormatServerLine makes. Nothing is cached: each query reads the file again through Load, and Set
 * rewrites it whole.
 */
#include "StartupServers.h"

#include <QFile>
#include <QSaveFile>

TStartupServers::TStartupServers(QString programFolder) : folder_(std::move(programFolder)) {}

// Plain concatenation, so the folder must already end with a separator.
QString TStartupServers::Path() const {
    return folder_ + FileName();
}

QStringList TStartupServers::Load() const {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file marks no favourite.
        return {};
    }
    return SplitListFile(file.readAll());
}

QList<ServerEntry> TStartupServers::Entries(const QStringList& favourites) const {
    const QStringList marked = Load();
    QList<ServerEntry> entries;
    // Walks the favourites rather than the marked lines, so the order is faves.ini's and a marked
    // line missing from it is skipped.
    for (const QString& line : favourites) {
        if (marked.contains(line)) {
            entries << ParseServerLine(line);
        }
    }
    return entries;
}

bool TStartupServers::Contains(const ServerEntry& entry) const {
    return Load().contains(FormatServerLine(entry));
}

bool TStartupServers::Set(const ServerEntry& entry, bool atStart, QString* error) {
    QStringList lines = Load();
    const QString line = FormatServerLine(entry);
    // Already as asked: the file is left untouched.
    if (lines.contains(line) == atStart) {
        return true;
    }
    if (atStart) {
        lines << line;
    } else {
        lines.removeAll(line);
    }
    QSaveFile file(Path());
    if (!file.open(QIODevice::WriteOnly)) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return false;
    }
    for (const QString& each : lines) {
        file.write(each.toUtf8() + "\r\n");
    }
    // QSaveFile replaces the file only at commit; a failure leaves the old contents.
    if (!file.commit()) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
