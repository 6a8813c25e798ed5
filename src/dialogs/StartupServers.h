#pragma once
// The favourites that connect when the program starts: their lines, exactly as faves.ini holds
// them, in startup.ini beside the program. faves.ini keeps its format; a favourite deleted from
// it no longer connects, whatever this file still says.

#include "ServerList.h"

#include <QList>
#include <QString>

class TStartupServers {
public:
    explicit TStartupServers(QString programFolder);

    static QString FileName() { return QStringLiteral("startup.ini"); }
    QString Path() const;

    // The favourites of `favourites` (lines of faves.ini) that connect at start, in their order.
    QList<ServerEntry> Entries(const QStringList& favourites) const;
    bool Contains(const ServerEntry& entry) const;
    // Marks or unmarks a favourite; false, with `error` set, when the file could not be written.
    bool Set(const ServerEntry& entry, bool atStart, QString* error = nullptr);

private:
    QStringList Load() const;

    QString folder_;
};
