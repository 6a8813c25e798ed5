/*
 * Passes both Desktop operations straight to Qt; a tray message is shown as information for five
 * seconds.
 */
#include "QtDesktop.h"

#include <QDesktopServices>
#include <QSystemTrayIcon>

namespace platform {

bool QtDesktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void QtDesktop::ShowTrayMessage(QSystemTrayIcon& tray, const QString& title, const QString& text) {
    constexpr int kShownMs = 5000;
    tray.showMessage(title, text, QSystemTrayIcon::Information, kShownMs);
}

} // namespace platform
