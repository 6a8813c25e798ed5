#pragma once
// The desktop's own "open" action behind the Desktop seam.

#include "Desktop.h"

namespace platform {

class QtDesktop : public Desktop {
public:
    bool OpenUrl(const QUrl& url) override;
};

} // namespace platform
