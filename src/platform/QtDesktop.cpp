#include "QtDesktop.h"

#include <QDesktopServices>

namespace platform {

bool QtDesktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace platform
