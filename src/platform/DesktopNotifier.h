#pragma once
// Desktop notifications: a line that speaks to the user while he looks elsewhere. The window
// gives the network, the conversation, the sender and the line as plain text; choosing the
// notification opens the conversation. At most one notification per conversation every five
// seconds, whatever shows it: the pace is kept here, for every implementation.

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace platform {

struct Notification {
    QString network;
    QString conversation;
    QString sender; // empty for a line that names its own speaker ("* bob waves")
    QString line;   // plain text, without formatting codes
};

class DesktopNotifier {
public:
    static constexpr qint64 kPaceMs = 5000;
    using Clock = std::function<qint64()>; // milliseconds, never going back
    using Open = std::function<void(const QString& network, const QString& conversation)>;
    using Unanswered = std::function<void(const Notification&)>;

    explicit DesktopNotifier(Clock now);
    virtual ~DesktopNotifier() = default;

    // Shows the notification, unless its conversation had one less than kPaceMs before: then
    // nothing happens and the answer is false.
    bool Notify(const Notification& notification);

    // `open` runs when the user chooses a notification. `unanswered` gets each notification that
    // no notification service took (none runs, or it failed), so the window can show it another
    // way; it may run inside Notify or later.
    void SetHandlers(Open open, Unanswered unanswered);

protected:
    virtual void Show(const Notification& notification) = 0;
    void Opened(const QString& network, const QString& conversation) const;
    void NotAnswered(const Notification& notification) const;

private:
    Clock now_;
    QHash<QString, qint64> lastShown_; // by network and conversation
    Open open_;
    Unanswered unanswered_;
};

} // namespace platform
