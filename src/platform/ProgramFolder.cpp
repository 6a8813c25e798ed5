#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString WithSeparator(QString folder) {
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    return folder;
}

} // namespace

const QStringList& ShippedDataFiles() {
    static const QStringList files{"servers.ini", "welcome.rtf"};
    return files;
}

bool IsWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

bool SeedUserFolder(const QString& userFolder, const QStringList& seedFolders) {
    if (!QDir().mkpath(userFolder)) {
        return false;
    }
    const QDir target(userFolder);
    for (const QString& name : ShippedDataFiles()) {
        const QString destination = target.filePath(name);
        if (QFileInfo::exists(destination)) {
            continue;
        }
        for (const QString& seed : seedFolders) {
            const QString source = QDir(seed).filePath(name);
            if (QFileInfo(source).isFile() && QFile::copy(source, destination)) {
                // An installed file is read-only; the user's copy is theirs to change.
                QFile::setPermissions(destination, QFile::permissions(destination) |
                                                       QFile::ReadOwner | QFile::WriteOwner);
                break;
            }
        }
    }
    return true;
}

bool IsInstalledLayout(const QString& exeFolder) {
    return QFileInfo(QDir::cleanPath(exeFolder + "/../share/") + '/' + kDataFolderName).isDir();
}

QString ChooseProgramFolder(const QString& exeFolder, bool exeFolderWritable,
                            const QString& userFolder, const QStringList& installedDataFolders) {
    if (exeFolderWritable || userFolder.isEmpty()) {
        return WithSeparator(exeFolder);
    }
    QStringList seeds{exeFolder};
    seeds += installedDataFolders;
    if (!SeedUserFolder(userFolder, seeds)) {
        // Nowhere better to go: the program still starts and reports each failed write.
        return WithSeparator(exeFolder);
    }
    return WithSeparator(QDir::cleanPath(userFolder));
}

QString ProgramFolder() {
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString userFolder = dataHome.isEmpty() ? QString() : dataHome + '/' + kDataFolderName;
    // The installed layout is <prefix>/bin beside <prefix>/share/norvale-irc; the system data
    // folders cover a program started from elsewhere.
    QStringList installed{QDir::cleanPath(exeFolder + "/../share/") + '/' + kDataFolderName};
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (folder != dataHome) {
            installed << folder + '/' + kDataFolderName;
        }
    }
    // An installed program keeps its files in the user's folder even under a prefix the user can
    // write to; only a portable copy keeps them beside itself.
    const bool portable = IsWritableFolder(exeFolder) && !IsInstalledLayout(exeFolder);
    return ChooseProgramFolder(exeFolder, portable, userFolder, installed);
}

} // namespace platform
