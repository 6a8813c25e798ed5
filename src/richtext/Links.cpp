#include "Links.h"

#include <array>

namespace richtext {

namespace {

constexpr std::array<QStringView, 5> kStarts = {u"http://", u"https://", u"irc://", u"ircs://",
                                                u"www."};

bool EndsAddress(QChar ch) {
    return ch.isSpace() || ch.unicode() < 0x20 || ch == u'<' || ch == u'>' || ch == u'"' ||
           ch == u'\x7f';
}

// How long `address` is without what follows it in the sentence rather than belongs to it.
qsizetype TrimmedLength(QStringView address) {
    qsizetype length = address.size();
    while (length > 0) {
        const QChar last = address[length - 1];
        if (QStringView(u".,;:!?'").contains(last)) {
            --length;
            continue;
        }
        const auto unbalanced = [&](QChar open, QChar close) {
            const QStringView kept = address.first(length);
            return last == close && kept.count(open) < kept.count(close);
        };
        if (unbalanced(u'(', u')') || unbalanced(u'[', u']') || unbalanced(u'{', u'}')) {
            --length;
            continue;
        }
        break;
    }
    return length;
}

} // namespace

QList<LinkSpan> FindLinks(QStringView text) {
    QList<LinkSpan> links;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Only h, i and w begin an entry of kStarts; lowering the character first makes this check
        // case-insensitive.
        const char16_t first = text[at].toLower().unicode();
        if (first != u'h' && first != u'i' && first != u'w') {
            continue;
        }
        if (at > 0 && text[at - 1].isLetterOrNumber()) {
            continue;
        }
        for (const QStringView start : kStarts) {
            if (!text.mid(at).startsWith(start, Qt::CaseInsensitive)) {
                continue;
            }
            qsizetype end = at + start.size();
            while (end < text.size() && !EndsAddress(text[end])) {
                ++end;
            }
            const qsizetype length = TrimmedLength(text.mid(at, end - at));
            if (length > start.size()) {
                links.append(LinkSpan{at, length});
                at += length - 1;
            }
            break;
        }
    }
    return links;
}

QUrl LinkUrl(const QString& address) {
    if (address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
        return QUrl(QStringLiteral("http://") + address, QUrl::TolerantMode);
    }
    return QUrl(address, QUrl::TolerantMode);
}

} // namespace richtext
