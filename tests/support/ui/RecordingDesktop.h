#pragma once
// A desktop that records the addresses it was asked to open, answering with a set result, and the
// notifications it was asked to show.

#include "Desktop.h"

#include <QList>
#include <utility>

namespace testsupport {

class RecordingDesktop : public platform::Desktop {
public:
    bool OpenUrl(const QUrl& url) override {
        opened.append(url);
        return succeeds;
    }

    void ShowTrayMessage(QSystemTrayIcon&, const QString& title, const QString& text) override {
        notifications.append({title, text});
    }

    QList<QUrl> opened;
    QList<std::pair<QString, QString>> notifications; // title, text
    bool succeeds = true;
};

} // namespace testsupport
