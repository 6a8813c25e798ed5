#pragma once
// The desktop's "open" action for web addresses.

#include <QUrl>

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Asks the desktop to open `url` in the default browser; false when the desktop refuses.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

} // namespace platform
