#pragma once
// A fresh program folder in a temporary directory, removed when the test ends.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempProgramFolder {
public:
    TempProgramFolder();

    // The folder with a trailing separator, as the program sees its own folder.
    QString Path() const { return path_; }
    QString FilePath(const QString& name) const { return path_ + name; }

    void Write(const QString& name, const QByteArray& bytes) const;
    QByteArray Read(const QString& name) const;
    bool Exists(const QString& name) const;
    // Names of the files in the folder, sorted.
    QStringList Files() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace testsupport
