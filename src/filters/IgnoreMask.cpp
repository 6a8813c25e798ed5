#include "IgnoreMask.h"

namespace filters {

namespace {

// Longer than any prefix a server sends; a longer text is damage, not a mask.
constexpr qsizetype kLongestMask = 400;

QString OrAny(const QString& part) {
    return part.isEmpty() ? QStringLiteral("*") : part;
}

} // namespace

std::optional<QString> NormalizedMask(const QString& typed) {
    const QString mask = typed.trimmed();
    if (mask.isEmpty() || mask.size() > kLongestMask) {
        return std::nullopt;
    }
    for (const QChar c : mask) {
        if (c.unicode() <= u' ' || c == u',' || c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    const qsizetype bang = mask.indexOf(u'!');
    const qsizetype at = mask.indexOf(u'@');
    if (mask.count(u'!') > 1 || mask.count(u'@') > 1 || (bang >= 0 && at >= 0 && at < bang)) {
        return std::nullopt; // a second "!" or "@", or the host before the user
    }
    const QString nick = bang >= 0 ? mask.left(bang) : at >= 0 ? QString() : mask;
    const QString user = bang >= 0 ? mask.mid(bang + 1, at >= 0 ? at - bang - 1 : -1)
                         : at >= 0 ? mask.left(at)
                                   : QString();
    const QString host = at >= 0 ? mask.mid(at + 1) : QString();
    return OrAny(nick) + u'!' + OrAny(user) + u'@' + OrAny(host);
}

bool GlobMatches(QStringView pattern, QStringView text) {
    // One pass with one step back to the last "*": linear for the masks people write.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

bool HasWildcard(QStringView pattern) {
    return pattern.contains(u'*') || pattern.contains(u'?');
}

} // namespace filters
