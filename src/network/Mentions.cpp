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
    // Every line said in a room is searched: the text is compared in place, not folded whole.
    const bool serverRule = rules != nullptr && rules->HasCaseMapping();
    const auto next = [&](qsizetype from) -> qsizetype {
        if (!serverRule) {
            return text.indexOf(nickname, from, Qt::CaseInsensitive);
        }
        for (qsizetype at = from; at + nickname.size() <= text.size(); ++at) {
            if (rules->SameName(QStringView(text).mid(at, nickname.size()), nickname)) {
                return at;
            }
        }
        return -1;
    };
    for (qsizetype at = next(0); at >= 0; at = next(at + 1)) {
        const qsizetype after = at + nickname.size();
        if ((at == 0 || !InNickname(text[at - 1])) &&
            (after >= text.size() || !InNickname(text[after]))) {
            return true;
        }
    }
    return false;
}

} // namespace mentions
