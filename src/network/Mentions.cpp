#include "Mentions.h"

namespace {

// Letters, digits and the other characters a nickname may hold.
bool InNickname(QChar c) {
    return c.isLetterOrNumber() || QStringView(u"[]\\`_^{|}-").contains(c);
}

} // namespace

namespace mentions {

bool Names(const QString& text, const QString& nickname, const TServerFeatures* rules) {
    if (nickname.isEmpty()) {
        return false;
    }
    // The server's folding keeps every character in its place, so positions stay as they are.
    const bool serverRule = rules != nullptr && rules->HasCaseMapping();
    const QString haystack = serverRule ? rules->Fold(text) : text;
    const QString needle = serverRule ? rules->Fold(nickname) : nickname;
    const Qt::CaseSensitivity cs = serverRule ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = haystack.indexOf(needle, 0, cs); at >= 0;
         at = haystack.indexOf(needle, at + 1, cs)) {
        const qsizetype after = at + needle.size();
        if ((at == 0 || !InNickname(text[at - 1])) &&
            (after >= text.size() || !InNickname(text[after]))) {
            return true;
        }
    }
    return false;
}

} // namespace mentions
