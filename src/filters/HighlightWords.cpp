/*
 * Finds the user's highlight words in a line's text as whole words. SetWords sorts the words into
 * two groups: plain words made only of word characters, kept folded and sorted with a bitmask of
 * their lengths, and other words, which are searched for as text. Find walks the line run by run
 * and looks each run up among the plain words, then searches the line for each other word and
 * checks the characters on either side of it. Matches stops at the first place found, while Spans
 * collects every place and merges the overlaps. Until SetWords has run, neither finds anything.
 */
#include "HighlightWords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace filters {

namespace {

// Letters, digits and the other characters a nickname may hold. Lines are mostly ASCII, which a
// table answers; the rest ask Unicode.
constexpr std::array<bool, 128> kAsciiInWord = [] {
    // The table is built at compile time: ASCII digits and letters first, then the special
    // characters a nickname may hold.
    std::array<bool, 128> table{};
    for (char16_t u = 0; u < 128; ++u) {
        table[u] = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    }
    for (const char16_t u : std::u16string_view(u"[]\\`_^{|}-")) {
        table[u] = true;
    }
    return table;
}();

inline bool InWord(QChar c) {
    const char16_t u = c.unicode();
    // Outside ASCII, any letter, number or combining mark belongs to a word, so accented names
    // stay whole.
    return u < 128 ? kAsciiInWord[u] : c.isLetterOrNumber() || c.isMark();
}

quint64 LengthBit(qsizetype length) {
    // Every length of 63 or more shares bit 63, so the mask only passes such words on to the real
    // lookup. A length of 5, for example, gives bit 5, which is the value 32.
    return quint64(1) << std::min<qsizetype>(length, 63);
}

} // namespace

// For example, "Bob,  bob , c++" gives "Bob" and "c++". simplified() also squeezes inner blanks to
// one, and a later duplicate in another letter case is dropped, keeping the first spelling.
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
    // Passing the list through Join and then Split gives a list set directly the same trimming and
    // duplicate dropping as the setting text.
    words_ = Split(Join(words));
    plain_.clear();
    others_.clear();
    plainLengths_ = 0;
    for (const QString& word : std::as_const(words_)) {
        const QString folded = word.toCaseFolded();
        // A word with any other character, such as "c++", cannot match a single run of word
        // characters, so it is searched for as text instead.
        if (std::all_of(folded.cbegin(), folded.cend(), InWord)) {
            plain_.push_back(folded);
            plainLengths_ |= LengthBit(folded.size());
        } else {
            others_.append(folded);
        }
    }
    // The words are sorted because binary_search below needs sorted order.
    std::sort(plain_.begin(), plain_.end());
}

template <typename Found> void THighlightWords::Find(QStringView text, Found found) const {
    if (words_.isEmpty()) {
        return;
    }
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        if (!InWord(text[at])) {
            ++at;
            continue;
        }
        // The run from at to end is one word of the line. In "hi, bob!", for example, at 4 gives
        // end 7 and a length of 3.
        qsizetype end = at + 1;
        while (end < size && InWord(text[end])) {
            ++end;
        }
        // Only a word as long as some highlight word is folded and looked up.
        if ((plainLengths_ & LengthBit(end - at)) != 0 &&
            std::binary_search(plain_.cbegin(), plain_.cend(),
                               text.mid(at, end - at).toString().toCaseFolded()) &&
            !found(Span{at, end - at})) {
            // When `found` returns false, the whole search ends, and the other words are skipped
            // too.
            return;
        }
        // A run is only ever compared whole, so a plain match already has non-word characters or
        // the line's edges on both sides.
        at = end;
    }
    if (others_.isEmpty()) {
        return;
    }
    // Simple case folding keeps each character in its place, so positions carry over; folding
    // the line once is much cheaper than searching it without regard to case.
    const QString folded = text.toString().toCaseFolded();
    // If folding changed the length, positions would no longer line up, so the original text is
    // searched without regard to case instead.
    const QStringView line = folded.size() == size ? QStringView(folded) : text;
    const Qt::CaseSensitivity cs = folded.size() == size ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& other : others_) {
        for (qsizetype at = line.indexOf(other, 0, cs); at >= 0;
             at = line.indexOf(other, at + 1, cs)) {
            const qsizetype end = at + other.size();
            // The edges are tested on the original text. Its positions match the searched line in
            // both cases above.
            if ((at == 0 || !InWord(text[at - 1])) && (end >= size || !InWord(text[end])) &&
                !found(Span{at, other.size()})) {
                return;
            }
        }
    }
}

bool THighlightWords::Matches(QStringView text) const {
    bool matched = false;
    // Returning false stops the search at the first place found.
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
    // Plain words are found in order, but other words are found later, so the spans are sorted by
    // start.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    QList<Span> merged;
    for (const Span& span : std::as_const(spans)) {
        // Spans that overlap become one. For example, {0,5} and {3,4} give {0,7}, since max(5, 7)
        // minus 0 is 7. Spans that only touch stay apart.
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
