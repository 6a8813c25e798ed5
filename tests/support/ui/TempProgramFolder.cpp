/*
 * Wraps a QTemporaryDir as the program's folder. path_ is the directory plus a trailing '/', and
 * every helper resolves names through FilePath. Problems become gtest failures rather than
 * exceptions.
 */
#include "TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testsupport {

// path_ can read dir_ here only because dir_ is declared before it and so is constructed first.
TempProgramFolder::TempProgramFolder() : path_(dir_.path() + '/') {
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot create a temporary program folder";
    }
}

void TempProgramFolder::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(FilePath(name));
    // A failed ASSERT returns from Write only; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray TempProgramFolder::Read(const QString& name) const {
    QFile file(FilePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

bool TempProgramFolder::Exists(const QString& name) const {
    return QFile::exists(FilePath(name));
}

QStringList TempProgramFolder::Files() const {
    // Hidden includes dot files; directories are left out.
    return QDir(path_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace testsupport
