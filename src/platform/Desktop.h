#pragma once
// The desktop's "open" action for web addresses and its notification area.

#include <QString>
#include <QUrl>

class QSystemTrayIcon;

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Asks the desktop to open `url` in the default browser; false when the desktop refuses.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Shows a notification beside the program's icon `tray`: a title and a text, with the
    // information picture, for about five seconds. Returns at once.
    virtual void ShowTrayMessage(QSystemTrayIcon& tray, const QString& title,
                                 const QString& text) = 0;
};

} // namespace platform
