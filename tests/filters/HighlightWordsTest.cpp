// Highlight words: found as whole words in any letter case, with the places to colour.

#include "HighlightWords.h"

#include <gtest/gtest.h>

using filters::THighlightWords;
using Span = THighlightWords::Span;

namespace {

// Each Span is a start and a length in the line's characters: in "pathwick, then norvale",
// "pathwick" is at 0 for 8 and "norvale" at 15 for 7. A word counts only where neither neighbour
// joins it: letters, digits and nickname characters such as "_" and "-" do, so "Ölbaume" and
// "c++11" give nothing, while "ölbaum" still matches "Ölbaum" by case.
TEST(HighlightWords, WholeWordsInAnyCase) {
    THighlightWords words;
    words.SetWords({"norvale", "Pathwick", "c++", "release day", "Ölbaum"});
    const struct {
        const char* line;
        QList<Span> spans;
    } cases[] = {
        {"Norvale is out", {{0, 7}}},
        {"(NORVALE)", {{1, 7}}},
        {"norvale's new release", {{0, 7}}},
        {"norvaleirc", {}},
        {"xnorvale", {}},
        {"_norvale or norvale-x", {}}, // nickname characters join a word
        {"pathwick, then norvale", {{0, 8}, {15, 7}}},
        {"I like c++ a lot", {{7, 3}}},
        {"c++11", {}},
        {"on RELEASE DAY!", {{3, 11}}},
        {"ölbaum und Ölbaume", {{0, 6}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(words.Spans(line), c.spans) << c.line;
        // Matches has to agree with Spans: true exactly when at least one span was found.
        EXPECT_EQ(words.Matches(line), !c.spans.isEmpty()) << c.line;
    }
}

TEST(HighlightWords, OverlappingWordsMakeOneSpan) {
    THighlightWords words;
    words.SetWords({"new release", "release"});
    // "new release" covers 4 to 15 and "release" covers 8 to 15, so the two merge into the single
    // span {4, 11}.
    EXPECT_EQ(words.Spans(u"the new release is here"), (QList<Span>{{4, 11}}));
}

TEST(HighlightWords, SettingTextSplitsAtCommas) {
    // Split trims each piece, drops empty pieces, squeezes inner runs of spaces ("c  d" becomes "c
    // d") and drops a later piece that differs only by case ("A" after "a").
    EXPECT_EQ(THighlightWords::Split(" a , b,, A ,c  d ,"), (QStringList{"a", "b", "c d"}));
    EXPECT_EQ(THighlightWords::Join({"a", "c d"}), "a, c d");
    THighlightWords words;
    // SetWords cleans its list the same way, keeping the first spelling of words that differ only
    // by case.
    words.SetWords({" spaced ", "", "SPACED"});
    EXPECT_EQ(words.Words(), QStringList{"spaced"});
    EXPECT_FALSE(THighlightWords().Matches(u"anything"));
}

} // namespace
