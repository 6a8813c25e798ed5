/*
 * Turns the arguments of /ignore and /unignore into changes to a TIgnoreList, and into answer
 * lines that each begin with "***". Both commands first pass the typed mask through
 * NormalizedMask, so the list only ever receives full nick!user@host masks. When the file cannot
 * be saved, a line saying so follows the answer, and the change still holds in memory.
 */
#include "IgnoreCommands.h"

#include "IgnoreMask.h"

namespace filters {

namespace {

QString Described(const IgnoreEntry& entry) {
    return entry.mask + QStringLiteral(" (") + IgnoreTypeWords(entry.types) + u')';
}

QStringList Listing(const TIgnoreList& list) {
    if (list.Entries().isEmpty()) {
        return {QStringLiteral("*** The ignore list is empty")};
    }
    QStringList lines{QStringLiteral("*** Ignore list:")};
    for (const IgnoreEntry& entry : list.Entries()) {
        lines.append(QStringLiteral("***   ") + Described(entry));
    }
    return lines;
}

QString NotSaved(const TIgnoreList& list) {
    return QStringLiteral("*** Could not save the ignore list to ") + list.Path() +
           QStringLiteral(": it holds only until the program ends");
}

QString TypeChoices() {
    QStringList words{QStringLiteral("all")};
    for (const IgnoreTypeName& name : IgnoreTypeNames()) {
        words.append(name.word);
    }
    return words.join(QStringLiteral(", "));
}

} // namespace

QStringList RunIgnoreCommand(TIgnoreList& list, const QString& arguments) {
    // Several blanks between words count as one.
    const QStringList words = arguments.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return Listing(list);
    }
    const std::optional<QString> mask = NormalizedMask(words[0]);
    if (!mask) {
        return {QStringLiteral("*** Not a nickname or mask: ") + words[0]};
    }
    QString unknown;
    // A mask with no type words ignores every type. Otherwise ReadIgnoreTypes fills `unknown` with
    // the word to report.
    const std::optional<IgnoreTypes> types = words.size() == 1
                                                 ? std::optional(kAllIgnoreTypes)
                                                 : ReadIgnoreTypes(words.mid(1), &unknown);
    if (!types) {
        return {QStringLiteral("*** Unknown ignore type: ") + unknown +
                QStringLiteral(" (one of ") + TypeChoices() + u')'};
    }
    QStringList lines;
    // Set also returns true when nothing changed, so typing the same entry again shows the answer
    // alone.
    if (!list.Set(*mask, *types)) {
        lines.append(NotSaved(list));
    }
    // Prepending puts the answer above any line about a failed save.
    lines.prepend(QStringLiteral("*** Ignoring ") + Described({*mask, *types}));
    return lines;
}

QStringList RunUnignoreCommand(TIgnoreList& list, const QString& arguments) {
    const QStringList words = arguments.split(u' ', Qt::SkipEmptyParts);
    // Exactly one word is accepted. Types cannot be given here, because the whole entry goes.
    if (words.size() != 1) {
        return {QStringLiteral("*** Usage: /unignore <nick or mask>")};
    }
    const std::optional<QString> mask = NormalizedMask(words[0]);
    if (!mask) {
        return {QStringLiteral("*** Not a nickname or mask: ") + words[0]};
    }
    const qsizetype at = list.IndexOf(*mask);
    if (at < 0) {
        return {QStringLiteral("*** ") + *mask + QStringLiteral(" is not on the ignore list")};
    }
    // The listed spelling, which may differ in letter case from what was typed, is both shown and
    // removed.
    const QString listed = list.Entries()[at].mask;
    QStringList lines{QStringLiteral("*** No longer ignoring ") + listed};
    if (!list.Remove(listed)) {
        lines.append(NotSaved(list));
    }
    return lines;
}

} // namespace filters
