/*
 * Decides whether a text mentions a nickname: a match in any letter case that is not part of a
 * longer run of nickname characters.
 */
#include "Mentions.h"

namespace {

// Letters, digits and the other characters a nickname may hold.
bool InNickname(QChar c) {
    return c.isLetterOrNumber() || QStringView(u"[]\\`_^{|}-").contains(c);
}

} // namespace

namespace mentions {

bool Names(const QString& text, const QString& nickname) {
    // An empty nickname would match at every position, so it never counts as a mention.
    if (nickname.isEmpty()) {
        return false;
    }
    for (qsizetype at = text.indexOf(nickname, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(nickname, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + nickname.size();
        // Searching "bobby, hi bob!" for "bob": the hit at 0 is followed by 'b', so it is skipped;
        // the hit at 10 has a blank before and '!' after, so it counts.
        if ((at == 0 || !InNickname(text[at - 1])) &&
            (after >= text.size() || !InNickname(text[after]))) {
            return true;
        }
    }
    return false;
}

} // namespace mentions
