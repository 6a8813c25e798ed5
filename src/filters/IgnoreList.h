#pragma once
// The ignore list: masks with the kinds of line each silences, kept in ignore.txt in the program
// folder, one "mask types" line each ("bob!*@* all", "*!*@spam.example messages,notices").
// Every change writes the file whole at once. One list serves every network; each network
// matches it by its own case rules (see TIgnoreMatcher).

#include "IgnoreTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace filters {

struct IgnoreEntry {
    QString mask; // full form, nick!user@host
    IgnoreTypes types;
    bool operator==(const IgnoreEntry&) const = default;
};

class TIgnoreList {
public:
    static constexpr const char* kFileName = "ignore.txt";

    // `appendErrorLog` gets every failure: a damaged line, a file that cannot be read or saved.
    TIgnoreList(const QString& programFolder, std::function<void(const QString&)> appendErrorLog);

    // Reads the file. A missing file is an empty list; a damaged line is left out and logged.
    void Load();
    QString Path() const { return path_; }

    const QList<IgnoreEntry>& Entries() const { return entries_; }
    // The entry of a full mask, letter case ignored; -1 when it is not listed.
    qsizetype IndexOf(const QString& mask) const;

    // Lists a full mask with these types, or gives a listed one these types; no types at all
    // takes it off. False when the file could not be saved (the change holds for this run).
    bool Set(const QString& mask, IgnoreTypes types);
    bool Remove(const QString& mask) { return Set(mask, {}); }

    // Grows with every change, so a matcher knows when to read the list again.
    quint64 Revision() const { return revision_; }

    // The file's text for the entries, and the entries of a file's text (damaged lines logged).
    static QByteArray ToBytes(const QList<IgnoreEntry>& entries);
    static QList<IgnoreEntry> FromBytes(const QByteArray& bytes,
                                        const std::function<void(const QString&)>& log);

private:
    bool Save();

    QString path_;
    std::function<void(const QString&)> log_;
    QList<IgnoreEntry> entries_;
    quint64 revision_ = 0;
};

} // namespace filters
