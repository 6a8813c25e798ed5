/*
 * Keeps notifications to one per network and conversation within the pace. It remembers when each
 * was last shown and passes only those outside the pace to the subclass's Show. The stored
 * handlers let subclasses report chosen and unanswered notifications.
 */
#include "DesktopNotifier.h"

namespace platform {

namespace {

// Conversations remembered before the ones quiet for longer than the pace are forgotten.
constexpr qsizetype kMostRemembered = 256;

} // namespace

DesktopNotifier::DesktopNotifier(Clock now) : now_(std::move(now)) {}

bool DesktopNotifier::Notify(const Notification& notification) {
    const qint64 now = now_();
    const QString key = notification.network + u'\n' + notification.conversation;
    if (const auto last = lastShown_.constFind(key);
        last != lastShown_.constEnd() && now - *last < kPaceMs) {
        return false;
    }
    // Pruning waits until 256 are remembered, then drops only entries old enough that they could
    // no longer block.
    if (lastShown_.size() >= kMostRemembered) {
        lastShown_.removeIf([now](const auto& entry) { return now - entry.value() >= kPaceMs; });
    }
    lastShown_.insert(key, now);
    Show(notification);
    return true;
}

void DesktopNotifier::SetHandlers(Open open, Unanswered unanswered) {
    open_ = std::move(open);
    unanswered_ = std::move(unanswered);
}

void DesktopNotifier::Opened(const QString& network, const QString& conversation) const {
    if (open_) {
        open_(network, conversation);
    }
}

void DesktopNotifier::NotAnswered(const Notification& notification) const {
    if (unanswered_) {
        unanswered_(notification);
    }
}

} // namespace platform
