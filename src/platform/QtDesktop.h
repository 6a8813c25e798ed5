#pragma once
// The desktop's own "open" action and notifications behind the Desktop seam.

#include "Desktop.h"

namespace platform {

class QtDesktop : public Desktop {
public:
    bool OpenUrl(const QUrl& url) override;
    void ShowTrayMessage(QSystemTrayIcon& tray, const QString& title, const QString& text) override;
};

} // namespace platform
