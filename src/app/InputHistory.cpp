/*
 * Keeps a capped list of sent lines for each conversation, with a position that Older and Newer
 * move through. One slot past the newest line stands for the half-typed text, and WalkOf resets
 * the position whenever a different conversation is walked.
 */
#include "InputHistory.h"

TInputHistory::Walk& TInputHistory::WalkOf(const QString& conversation) {
    const QString key = conversation.toLower();
    Walk& walk = walks_[key];
    // The input box is shared between the conversations: a walk left in another one starts
    // again from the bottom.
    if (walking_ != key) {
        walking_ = key;
        walk.at = walk.lines.size();
    }
    return walk;
}

void TInputHistory::Add(const QString& conversation, const QString& line) {
    Walk& walk = WalkOf(conversation);
    walk.lines << line;
    // Once a conversation has more than 100 lines, the oldest one is dropped.
    if (walk.lines.size() > kLinesKept)
        walk.lines.removeFirst();
    walk.at = walk.lines.size();
    walk.halfTyped.clear();
}

std::optional<QString> TInputHistory::Older(const QString& conversation, const QString& shown) {
    Walk& walk = WalkOf(conversation);
    if (walk.at == 0)
        return std::nullopt;
    // The box's text is saved only when the walk leaves the bottom slot, so later Up presses do
    // not overwrite it.
    if (walk.at == walk.lines.size())
        walk.halfTyped = shown;
    return walk.lines[--walk.at];
}

std::optional<QString> TInputHistory::Newer(const QString& conversation) {
    Walk& walk = WalkOf(conversation);
    if (walk.at >= walk.lines.size())
        return std::nullopt;
    ++walk.at;
    // For example, with 2 lines and at 1, Newer moves to 2, which is the bottom slot, and gives
    // back the half-typed text.
    return walk.at == walk.lines.size() ? walk.halfTyped : walk.lines[walk.at];
}
