// Which words of an input line are spell checked.

#include "SpellWords.h"

#include <QStringList>
#include <gtest/gtest.h>

using spelling::CheckedWords;
using spelling::WordRules;

namespace {

// The checked words as texts, for readable failures.
QStringList Words(const QString& line, const WordRules& rules) {
    // Turns spans into the texts they cover, so failures show words rather than offsets.
    QStringList words;
    for (const spelling::WordSpan& span : CheckedWords(line, rules)) {
        words.append(line.mid(span.start, span.length));
    }
    return words;
}

TEST(SpellWords, NamesAddressesCommandsAndCodesAreLeftAlone) {
    WordRules rules;
    const QStringList nicknames{"bob", "[dan]", "Zed_"};
    // Nicknames match regardless of case, with brackets and underscores as part of the name. So
    // BOB, [dan] and zed_ are skipped.
    rules.isNickname = [&nicknames](QStringView word) {
        return nicknames.contains(word.toString(), Qt::CaseInsensitive);
    };
    // Per these cases, several kinds of words are skipped. These are nicknames, rooms, web and
    // mail addresses, file names, a leading command, and words with digits or underscores. A slash
    // word inside the line is checked without its slash. Inner apostrophes stay, while surrounding
    // quotes and hyphens split words. Formatting control codes are not part of words.
    const struct {
        const char* line;
        QStringList checked;
    } cases[] = {
        {"helo wrold", {"helo", "wrold"}},
        {"bob: are you there?", {"are", "you", "there"}},
        {"ask BOB, [dan] and zed_ now", {"ask", "and", "now"}},
        {"(bob) said so", {"said", "so"}},
        {"join #norvale-devs or &local", {"join", "or"}},
        {"see https://norvale.example/docs?x=1 or www.example.org", {"see", "or"}},
        {"mail me at someone@mail.example please", {"mail", "me", "at", "please"}},
        {"the file readme.txt is here", {"the", "file", "is", "here"}},
        {"/msg bob hello there", {"hello", "there"}},
        {"/me waves", {"waves"}},
        {"not a /command here", {"not", "a", "command", "here"}},
        {"r2d2 and mp3s and x_y", {"and", "and"}},
        {"don't say 'quoted' words", {"don't", "say", "quoted", "words"}},
        {"it\u2019s fine", {"it\u2019s", "fine"}},
        {"well-known fact", {"well", "known", "fact"}},
        {"\x02"
         "bold\x02 text",
         {"bold", "text"}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Words(QString::fromUtf8(c.line), rules), c.checked) << c.line;
    }
}

TEST(SpellWords, PositionsAndTheServerRoomSigns) {
    WordRules rules;
    // With roomSigns set to #!, "!room" is skipped but "&here" is checked. Its & is left out, so
    // the span is at 20 with length 4, counted in the line's QString positions.
    rules.roomSigns = "#!";
    const QString line = "  go to !room, not &here";
    EXPECT_EQ(CheckedWords(line, rules),
              (QList<spelling::WordSpan>{{2, 2}, {5, 2}, {15, 3}, {20, 4}}));
}

} // namespace
