/*
 * Loads, changes and saves the ignore list file. Load reads the file through FromBytes, and Set is
 * the one place entries change, since Remove calls it. Set changes entries_, increases revision_
 * and writes the whole file through ToBytes. Masks are compared without regard to letter case, so
 * each mask has one entry.
 */
#include "IgnoreList.h"

#include "IgnoreMask.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace filters {

TIgnoreList::TIgnoreList(const QString& programFolder,
                         std::function<void(const QString&)> appendErrorLog)
    : path_(QDir(programFolder).absoluteFilePath(QLatin1String(kFileName))),
      log_(std::move(appendErrorLog)) {}

void TIgnoreList::Load() {
    QFile file(path_);
    // A missing file is not logged, and it leaves the list empty with its revision unchanged.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log_("LOAD ERROR Failed To Load " + path_ + " " + file.errorString());
        return;
    }
    // The entries are replaced whole, and the revision grows even when they are the same, so every
    // matcher rebuilds.
    entries_ = FromBytes(file.readAll(), log_);
    ++revision_;
}

QList<IgnoreEntry> TIgnoreList::FromBytes(const QByteArray& bytes,
                                          const std::function<void(const QString&)>& log) {
    QList<IgnoreEntry> entries;
    const QStringList lines = textcodec::SplitLines(textcodec::DecodeTextFile(bytes));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QStringList words = lines[number].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            continue;
        }
        const std::optional<QString> mask = NormalizedMask(words[0]);
        const std::optional<IgnoreTypes> types =
            words.size() == 2 ? ReadIgnoreTypes(words[1].split(QLatin1Char(','))) : std::nullopt;
        if (!mask || !types || !*types) {
            // The line number counts from 1, and at most 100 characters of the line are logged.
            log(QStringLiteral("Ignore List Error (line %1 skipped) ").arg(number + 1) +
                lines[number].left(100));
            continue;
        }
        // Lines whose masks differ only in letter case join into one entry with their types
        // together.
        const auto held = std::find_if(entries.begin(), entries.end(), [&](const IgnoreEntry& e) {
            return e.mask.compare(*mask, Qt::CaseInsensitive) == 0;
        });
        if (held != entries.end()) {
            held->types |= *types;
        } else {
            entries.append({*mask, *types});
        }
    }
    return entries;
}

QByteArray TIgnoreList::ToBytes(const QList<IgnoreEntry>& entries) {
    QByteArray bytes;
    for (const IgnoreEntry& entry : entries) {
        // Types are joined by commas without blanks, so FromBytes reads them back as one word.
        // Each line ends in CR LF.
        bytes += (entry.mask + u' ' + IgnoreTypeWords(entry.types, QStringLiteral(","))).toUtf8() +
                 "\r\n";
    }
    return bytes;
}

qsizetype TIgnoreList::IndexOf(const QString& mask) const {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].mask.compare(mask, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool TIgnoreList::Set(const QString& mask, IgnoreTypes types) {
    const qsizetype at = IndexOf(mask);
    // Taking off a mask that is not listed changes nothing and counts as success.
    if (at < 0 && !types) {
        return true;
    }
    if (at < 0) {
        entries_.append({mask, types});
    } else if (!types) {
        entries_.removeAt(at);
    } else if (entries_[at].types != types) {
        entries_[at].types = types;
    } else {
        // The same types again mean no change, no write and no new revision.
        return true;
    }
    // The revision grows before the save, so matchers see the change even when the save fails.
    ++revision_;
    return Save();
}

bool TIgnoreList::Save() {
    const QByteArray bytes = ToBytes(entries_);
    QSaveFile file(path_);
    // QSaveFile replaces the file only on commit, so a failed open, a short write or a failed
    // commit leaves the old file as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    log_("Ignore List Save Error " + file.errorString());
    return false;
}

} // namespace filters
