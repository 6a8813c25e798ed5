#pragma once
// The Hunspell dictionaries installed on the system, and the one the user's language asks for.

#include <QString>
#include <QStringList>

namespace spelling {

// Where the system's dictionaries are installed.
QStringList SystemDictionaryFolders();

// The languages ("en_US") with both an .aff and a .dic file in `folders`, sorted, each once.
QStringList InstalledLanguages(const QStringList& folders);

// The installed language for a locale name ("de_AT"): the same one, else one of the same language
// ("de_DE"), else American English, else the first; empty when none is installed.
QString LanguageForLocale(const QString& localeName, const QStringList& installed);

// The .aff and .dic paths of an installed language; empty when it is not in `folders`.
struct DictionaryFiles {
    QString aff;
    QString dic;
};
DictionaryFiles FindDictionary(const QString& language, const QStringList& folders);

// A language as the options dialog names it: "English (United States) - en_US".
QString LanguageCaption(const QString& language);

} // namespace spelling
