// The program folder: beside the program when it can be written, else a seeded per-user folder.
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

using Files = std::map<QString, QByteArray>;

// Creates the folder and any missing parents, then writes each name and content pair as a file. An
// ASSERT_TRUE inside a void helper returns only from the helper: a failed open skips the remaining
// files, but the calling test carries on.
void Write(const QString& folder, const Files& files) {
    QDir().mkpath(folder);
    for (const auto& [name, content] : files) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
}

// Gives "<missing>" rather than empty bytes when the file cannot be opened, so an absent file
// shows up plainly in a failed comparison.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program folder layout in a temporary folder: <tmp>/prefix/bin holds the program,
// <tmp>/prefix/share/norvale-irc the installed data, <tmp>/data-home the user's data.
struct Layout {
    // Each Layout owns its own temporary folder, which is removed with it. tmp is declared first
    // so that its path exists when the three strings are built from it; none of those folders is
    // created here.
    QTemporaryDir tmp;
    QString exe = tmp.path() + "/prefix/bin";
    QString installed = tmp.path() + "/prefix/share/norvale-irc";
    QString user = tmp.path() + "/data-home/norvale-irc";
};

TEST(ProgramFolder, WritableProgramFolderIsKept) {
    Layout layout;
    // Only the program folder exists. The second argument true is what the test names a writable
    // program folder, and the result carries a trailing '/'.
    QDir().mkpath(layout.exe);
    EXPECT_EQ(platform::ChooseProgramFolder(layout.exe, true, layout.user, {layout.installed}),
              layout.exe + '/');
    // The per-user folder is not even created.
    EXPECT_FALSE(QFileInfo::exists(layout.user)) << "portable use leaves the user's data alone";
}

TEST(ProgramFolder, ReadOnlyProgramUsesTheSeededUserFolder) {
    const struct {
        const char* name;
        Files beside;    // shipped beside the program
        Files installed; // in <prefix>/share/norvale-irc
        Files user;      // already in the per-user folder
        Files expected;  // in the per-user folder afterwards
    } cases[] = {
        {"first start, data beside the program",
         {{"servers.ini", "exe servers"}, {"welcome.rtf", "exe welcome"}},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "share welcome"}},
         {},
         {{"servers.ini", "exe servers"}, {"welcome.rtf", "exe welcome"}}},
        {"first start, installed data only",
         {},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "share welcome"}},
         {},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "share welcome"}}},
        {"each file from the first folder that has it",
         {{"welcome.rtf", "exe welcome"}},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "share welcome"}},
         {},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "exe welcome"}}},
        {"the user's own files are kept",
         {},
         {{"servers.ini", "share servers"}, {"welcome.rtf", "share welcome"}},
         {{"servers.ini", "my servers"}, {"config.ini", "my settings"}},
         {{"servers.ini", "my servers"},
          {"welcome.rtf", "share welcome"},
          {"config.ini", "my settings"}}},
    };
    // A fresh Layout for each case keeps one case's files from leaking into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        Write(layout.exe, c.beside);
        Write(layout.installed, c.installed);
        // Write would create the folder even for an empty map, so the first-start cases begin with
        // no per-user folder at all.
        if (!c.user.empty()) {
            Write(layout.user, c.user);
        }
        // With the second argument false, the answer is the per-user folder whatever was seeded
        // into it.
        EXPECT_EQ(platform::ChooseProgramFolder(layout.exe, false, layout.user, {layout.installed}),
                  layout.user + '/');
        // Only the listed files are checked. In "each file from the first folder that has it",
        // welcome.rtf comes from beside the program and servers.ini from the installed data,
        // because the program folder is searched before the installed list.
        for (const auto& [name, content] : c.expected) {
            EXPECT_EQ(Read(layout.user + '/' + name), content) << name.toStdString();
        }
    }
}

TEST(ProgramFolder, SeededCopyOfAReadOnlyFileCanBeWritten) {
    Layout layout;
    Write(layout.installed, {{"servers.ini", "share servers"}});
    // The installed copy loses owner write permission, yet the seeded copy in the per-user folder
    // must still be writable by its owner.
    QFile::setPermissions(layout.installed + "/servers.ini", QFile::ReadOwner | QFile::ReadOther);
    platform::ChooseProgramFolder(layout.exe, false, layout.user, {layout.installed});
    EXPECT_TRUE(QFile::permissions(layout.user + "/servers.ini") & QFile::WriteOwner);
}

TEST(ProgramFolder, UncreatableUserFolderFallsBackToTheProgramFolder) {
    Layout layout;
    Write(layout.exe, {{"servers.ini", "exe servers"}});
    // A plain file named data-home sits where the per-user folder's parent must go, so that folder
    // cannot be made, and the program folder is returned even though it is not writable.
    Write(layout.tmp.path(), {{"data-home", "a file, not a folder"}});
    EXPECT_EQ(platform::ChooseProgramFolder(layout.exe, false, layout.user, {}), layout.exe + '/');
}

TEST(ProgramFolder, AProgramBesideItsInstalledDataCountsAsInstalled) {
    Layout layout;
    QDir().mkpath(layout.exe);
    // Only the creation of the installed data folder changes between this check and the next.
    EXPECT_FALSE(platform::IsInstalledLayout(layout.exe)); // a build or portable folder
    QDir().mkpath(layout.installed);
    EXPECT_TRUE(platform::IsInstalledLayout(layout.exe)); // also when the prefix can be written
}

TEST(ProgramFolder, WritableFolderIsRecognised) {
    QTemporaryDir tmp;
    EXPECT_TRUE(platform::IsWritableFolder(tmp.path()));
    EXPECT_FALSE(platform::IsWritableFolder(tmp.path() + "/missing"));
    if (geteuid() != 0) { // root writes into any folder whatever its mode
        QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(platform::IsWritableFolder(tmp.path()));
        // Write permission is restored so that QTemporaryDir can remove the folder when the test
        // ends.
        QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace
