#include "HighlightWords.h"

#include <algorithm>

namespace filters {

namespace {

// Letters, digits and the other characters a nickname may hold.
bool InWord(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || QStringView(u"[]\\`_^{|}-").contains(c);
}

quint64 LengthBit(qsizetype length) {
    return quint64(1) << std::min<qsizetype>(length, 63);
}

} // namespace

QStringList THighlightWords::Split(const QString& setting) {
    QStringList words;
    for (const QString& word : setting.split(u',')) {
        const QString trimmed = word.simplified();
        if (!trimmed.isEmpty() && !words.contains(trimmed, Qt::CaseInsensitive)) {
            words.append(trimmed);
        }
    }
    return words;
}

QString THighlightWords::Join(const QStringList& words) {
    return words.join(QStringLiteral(", "));
}

void THighlightWords::SetWords(const QStringList& words) {
    words_ = Split(Join(words));
    plain_.clear();
    others_.clear();
    plainLengths_ = 0;
    for (const QString& word : std::as_const(words_)) {
        const QString folded = word.toCaseFolded();
        if (std::all_of(folded.cbegin(), folded.cend(), InWord)) {
            plain_.push_back(folded);
            plainLengths_ |= LengthBit(folded.size());
        } else {
            others_.append(folded);
        }
    }
    std::sort(plain_.begin(), plain_.end());
}

template <typename Found> void THighlightWords::Find(QStringView text, Found found) const {
    if (words_.isEmpty()) {
        return;
    }
    // Simple case folding keeps every character in its place, so positions carry over.
    const QString folded = text.toString().toCaseFolded();
    const qsizetype size = folded.size();
    for (qsizetype at = 0; at < size;) {
        if (!InWord(folded[at])) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < size && InWord(folded[end])) {
            ++end;
        }
        const QStringView word = QStringView(folded).mid(at, end - at);
        if ((plainLengths_ & LengthBit(word.size())) != 0 &&
            std::binary_search(plain_.cbegin(), plain_.cend(), word,
                               [](QStringView a, QStringView b) { return a < b; }) &&
            !found(Span{at, end - at})) {
            return;
        }
        at = end;
    }
    for (const QString& other : others_) {
        for (qsizetype at = folded.indexOf(other); at >= 0; at = folded.indexOf(other, at + 1)) {
            const qsizetype end = at + other.size();
            if ((at == 0 || !InWord(folded[at - 1])) && (end >= size || !InWord(folded[end])) &&
                !found(Span{at, other.size()})) {
                return;
            }
        }
    }
}

bool THighlightWords::Matches(QStringView text) const {
    bool matched = false;
    Find(text, [&matched](Span) {
        matched = true;
        return false;
    });
    return matched;
}

QList<THighlightWords::Span> THighlightWords::Spans(QStringView text) const {
    QList<Span> spans;
    Find(text, [&spans](Span span) {
        spans.append(span);
        return true;
    });
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    QList<Span> merged;
    for (const Span& span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.start < merged.last().start + merged.last().length) {
            Span& last = merged.last();
            last.length = std::max(last.start + last.length, span.start + span.length) - last.start;
        } else {
            merged.append(span);
        }
    }
    return merged;
}

} // namespace filters
