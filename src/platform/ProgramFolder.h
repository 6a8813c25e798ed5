#pragma once
// The program folder: where every data file lives. Beside the program when that folder can be
// written (portable use); otherwise a per-user data folder seeded with the shipped data files.

#include <QString>
#include <QStringList>

namespace platform {

// Name of the per-user data folder and of the installed data folder (<prefix>/share/norvale-irc).
inline constexpr char kDataFolderName[] = "norvale-irc";

// The shipped data files a new per-user folder starts with.
const QStringList& ShippedDataFiles();

// Whether files can be created in the folder.
bool IsWritableFolder(const QString& folder);

// Creates userFolder if needed and copies into it each shipped data file it lacks, from the first
// seed folder that has it. A file already in userFolder is never replaced. Returns false when the
// folder cannot be created.
bool SeedUserFolder(const QString& userFolder, const QStringList& seedFolders);

// Whether the program in exeFolder was installed: <prefix>/bin beside <prefix>/share/norvale-irc,
// as an install lays it out, wherever the prefix is (a user's ~/.local included).
bool IsInstalledLayout(const QString& exeFolder);

// The program folder for a program in exeFolder: exeFolder itself when the program runs as a
// portable copy (its folder can be written and it was not installed), otherwise userFolder,
// seeded from exeFolder and then the installed data folders. Ends in '/'.
QString ChooseProgramFolder(const QString& exeFolder, bool exeFolderWritable,
                            const QString& userFolder, const QStringList& installedDataFolders);

// The program folder of the running program. Needs a QCoreApplication.
QString ProgramFolder();

} // namespace platform
