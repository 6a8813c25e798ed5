#include "OwnerOnlyFile.h"

#include <QSaveFile>

bool SaveOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The permissions apply to the temporary file the save writes first and then renames.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       file.write(bytes) == bytes.size() && file.commit();
    if (!saved && error != nullptr) {
        *error = file.errorString();
    }
    return saved;
}
