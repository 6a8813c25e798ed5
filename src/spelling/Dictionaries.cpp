/*
 * Looks up Hunspell dictionaries, each an .aff file beside a .dic file of the same name, in an
 * ordered list of folders. FindDictionary and InstalledLanguages both require both files to be
 * present. LanguageForLocale settles on one installed name by trying the exact locale, then its
 * language part, then en_US, then the first entry.
 */
#include "Dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace spelling {

QStringList SystemDictionaryFolders() {
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

DictionaryFiles FindDictionary(const QString& language, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString aff = dir.filePath(language + QStringLiteral(".aff"));
        const QString dic = dir.filePath(language + QStringLiteral(".dic"));
        // Folders are tried in the order given, so a pair in an earlier folder hides the same
        // language further down the list.
        if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile()) {
            return {aff, dic};
        }
    }
    return {};
}

QStringList InstalledLanguages(const QStringList& folders) {
    QStringList languages;
    for (const QString& folder : folders) {
        for (const QFileInfo& dic :
             QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable)) {
            // completeBaseName drops only the last suffix: "en_US.dic" gives "en_US".
            const QString language = dic.completeBaseName();
            // A language already found in an earlier folder is not added twice, and a .dic without
            // its .aff is skipped.
            if (!languages.contains(language) &&
                QFileInfo(dic.dir().filePath(language + QStringLiteral(".aff"))).isFile()) {
                languages.append(language);
            }
        }
    }
    languages.sort();
    return languages;
}

QString LanguageForLocale(const QString& localeName, const QStringList& installed) {
    if (installed.contains(localeName)) {
        return localeName;
    }
    // The part before the first underscore, "de_AT" giving "de". The first installed candidate
    // sharing it wins, so with a sorted list {"de_CH", "de_DE"} the answer is "de_CH".
    const QString language = localeName.section(u'_', 0, 0);
    for (const QString& candidate : installed) {
        if (candidate.section(u'_', 0, 0) == language) {
            return candidate;
        }
    }
    if (installed.contains(QStringLiteral("en_US"))) {
        return QStringLiteral("en_US");
    }
    return installed.isEmpty() ? QString() : installed.first();
}

QString LanguageCaption(const QString& language) {
    const QLocale locale(language);
    // A name QLocale cannot read comes back as it was given, with no caption around it.
    if (locale.language() == QLocale::C) {
        return language;
    }
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (") +
           QLocale::territoryToString(locale.territory()) + QStringLiteral(") - ") + language;
}

} // namespace spelling
