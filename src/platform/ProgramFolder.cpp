#include "ProgramFolder.h"

#include <QCoreApplication>

namespace platform {

QString ProgramFolder() {
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    return folder;
}

} // namespace platform
