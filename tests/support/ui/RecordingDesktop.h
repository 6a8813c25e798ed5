#pragma once
// A desktop that records the addresses it was asked to open and answers with a set result.

#include "Desktop.h"

#include <QList>

namespace testsupport {

class RecordingDesktop : public platform::Desktop {
public:
    bool OpenUrl(const QUrl& url) override {
        opened.append(url);
        return succeeds;
    }

    QList<QUrl> opened;
    bool succeeds = true;
};

} // namespace testsupport
