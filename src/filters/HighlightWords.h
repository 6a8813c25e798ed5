#pragma once
// Highlight words: lines that hold one of the user's words count as speaking to him. A word
// matches in any letter case, as a whole word: the characters on either side of it (if any)
// cannot be part of a word or a nickname, so "norvale" is found in "Norvale's" and "(norvale)"
// but not in "norvaleirc".

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace filters {

class THighlightWords {
public:
    struct Span {
        qsizetype start;
        qsizetype length;
        bool operator==(const Span&) const = default;
    };

    // The words as the settings hold them: separated by commas, blanks around each dropped.
    static QStringList Split(const QString& setting);
    static QString Join(const QStringList& words);

    void SetWords(const QStringList& words);
    const QStringList& Words() const { return words_; }

    // Whether the line's plain text holds a word.
    bool Matches(QStringView text) const;
    // Where the words stand in it, in order, overlapping ones made one.
    QList<Span> Spans(QStringView text) const;

private:
    // Calls `found` for each place a word stands; it returns false to stop.
    template <typename Found> void Find(QStringView text, Found found) const;

    QStringList words_;
    // Words made of word characters alone, folded and sorted: every word of a line is looked
    // up among them, so fifty words cost no more than one.
    std::vector<QString> plain_;
    quint64 plainLengths_ = 0; // bit n: some plain word is n characters long (63: longer)
    QStringList others_;       // folded words holding other characters ("c++"), searched for
};

} // namespace filters
