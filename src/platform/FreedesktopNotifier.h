#pragma once
// Desktop notifications through the desktop's notification service (org.freedesktop.Notifications
// on the session bus). The title names the conversation and its network; the body is the line,
// cut to a readable length and escaped where the service reads markup, since a server's text may
// look like markup. Calls never wait for the service: a missing or failing one is reported
// through the unanswered handler.

#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>

class QDBusPendingCallWatcher;

namespace platform {

class TFreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr qsizetype kLongestTitle = 100;
    static constexpr qsizetype kLongestBody = 200;

    TFreedesktopNotifier(const QDBusConnection& bus, Clock now, QObject* parent = nullptr);

    // The texts a notification is shown with; `markup`: the service reads the body as markup.
    static QString Title(const Notification& notification);
    static QString Body(const Notification& notification, bool markup);

protected:
    void Show(const Notification& notification) override;

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    void AskCapabilities();
    void CapabilitiesAnswered(QDBusPendingCallWatcher* call);
    void Send(const Notification& notification);

    QDBusConnection bus_;
    enum class Markup { Unknown, Asked, Read, NotRead } markup_ = Markup::Unknown;
    QList<Notification> waiting_;                // until the service says whether it reads markup
    QHash<uint, QPair<QString, QString>> shown_; // notification id: network and conversation
};

} // namespace platform
