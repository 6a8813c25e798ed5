/*
 * Shows chat notifications through the desktop notification service over D-Bus without blocking.
 * Show sends at once when the service's markup support is already known; otherwise it queues the
 * notification in waiting_ behind a single GetCapabilities call. With no bus connection it reports
 * NotAnswered straight away. The id from each successful Notify reply is stored in shown_ with the
 * network and conversation, so ActionInvoked can open that conversation. Any failed call resets
 * markup_ to Unknown, so the next notification asks the service afresh.
 */
#include "FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("default");
// Notifications still on screen whose choice would open a conversation; beyond this the service
// has dropped most of them without telling.
constexpr qsizetype kMostShown = 100;

// One line of text: control characters (formatting codes, line breaks) become blanks, and a
// text longer than `most` is cut, with an ellipsis, where no character is split.
QString Bounded(const QString& text, qsizetype most) {
    // Control characters become blanks first, so simplified() then merges them with other
    // whitespace runs into single spaces and trims both ends.
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    line = line.simplified();
    if (line.size() <= most) {
        return line;
    }
    // One place is kept for the ellipsis: with most 5, "abcdefg" becomes "abcd…". When the last
    // kept unit is a high surrogate, the cut moves back one so that no surrogate pair is split.
    qsizetype cut = most - 1;
    if (line[cut - 1].isHighSurrogate()) {
        --cut;
    }
    return line.left(cut) + u'\u2026';
}

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

TFreedesktopNotifier::TFreedesktopNotifier(const QDBusConnection& bus, Clock now, QObject* parent)
    : QObject(parent), DesktopNotifier(std::move(now)), bus_(bus) {
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(ActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(NotificationClosed(uint, uint)));
}

QString TFreedesktopNotifier::Title(const Notification& notification) {
    return Bounded(notification.conversation + QStringLiteral(" - ") + notification.network,
                   kLongestTitle);
}

QString TFreedesktopNotifier::Body(const Notification& notification, bool markup) {
    const QString line =
        notification.sender.isEmpty()
            ? notification.line
            : u'<' + notification.sender + QStringLiteral("> ") + notification.line;
    // Cut first and escaped after: escaping may lengthen the body beyond kLongestBody, but it
    // never splits an entity.
    const QString body = Bounded(line, kLongestBody);
    return markup ? body.toHtmlEscaped() : body;
}

void TFreedesktopNotifier::Show(const Notification& notification) {
    if (!bus_.isConnected()) {
        NotAnswered(notification);
        return;
    }
    if (markup_ == Markup::Read || markup_ == Markup::NotRead) {
        Send(notification);
        return;
    }
    waiting_.append(notification);
    AskCapabilities();
}

void TFreedesktopNotifier::AskCapabilities() {
    // A question already under way will also deliver this notification, so at most one
    // GetCapabilities call is pending.
    if (markup_ == Markup::Asked) {
        return;
    }
    markup_ = Markup::Asked;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(Call("GetCapabilities")), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) { CapabilitiesAnswered(finished); });
}

void TFreedesktopNotifier::CapabilitiesAnswered(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QStringList> reply = *call;
    // waiting_ is emptied before anything is handed out, so a notification shown meanwhile queues
    // afresh instead of being handled twice.
    const QList<Notification> waiting = std::exchange(waiting_, {});
    if (reply.isError()) {
        // No service, or a broken one: ask again next time, since one may start meanwhile.
        markup_ = Markup::Unknown;
        for (const Notification& notification : waiting) {
            NotAnswered(notification);
        }
        return;
    }
    markup_ =
        reply.value().contains(QStringLiteral("body-markup")) ? Markup::Read : Markup::NotRead;
    for (const Notification& notification : waiting) {
        Send(notification);
    }
}

void TFreedesktopNotifier::Send(const Notification& notification) {
    QDBusMessage message = Call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("category"), QStringLiteral("im.received")},
                            {QStringLiteral("desktop-entry"), QStringLiteral("norvale-irc")}};
    // Notify's arguments in order: application name, id to replace (0 asks for a new
    // notification), icon, summary, body, actions as key and label pairs, hints, and timeout (-1
    // leaves expiry to the service).
    message << QStringLiteral("Norvale IRC") << uint(0) << QStringLiteral("norvale-irc")
            << Title(notification) << Body(notification, markup_ == Markup::Read)
            << QStringList{kOpenAction, QStringLiteral("Open")} << hints << int(-1);
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, notification](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    markup_ = Markup::Unknown; // the service went: ask the next one what it reads
                    NotAnswered(notification);
                    return;
                }
                // Past kMostShown entries, one is dropped: the first in the hash's iteration
                // order.
                if (shown_.size() >= kMostShown) {
                    shown_.erase(shown_.begin());
                }
                // The reply holds the id the service assigned, and its later signals name the
                // notification by that id.
                shown_.insert(reply.value(), {notification.network, notification.conversation});
            });
}

void TFreedesktopNotifier::ActionInvoked(uint id, const QString& action) {
    const auto shown = shown_.constFind(id);
    // Actions other than the default are ignored, as are ids not in shown_, such as other
    // programs' notifications on the same bus.
    if (action == kOpenAction && shown != shown_.constEnd()) {
        Opened(shown->first, shown->second);
    }
}

void TFreedesktopNotifier::NotificationClosed(uint id, uint) {
    shown_.remove(id);
}

} // namespace platform
