#include "SpellWords.h"

namespace spelling {

namespace {

bool IsApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

bool InWord(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// Web and mail addresses, and host or file names: a scheme, "www.", an "@" with a dot after it,
// or a dot between two letters.
bool IsAddress(QStringView chunk) {
    if (chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive)) {
        return true;
    }
    const qsizetype at = chunk.indexOf(u'@');
    if (at > 0 && chunk.indexOf(u'.', at) > at + 1) {
        return true;
    }
    for (qsizetype i = 1; i + 1 < chunk.size(); ++i) {
        if (chunk[i] == u'.' && chunk[i - 1].isLetter() && chunk[i + 1].isLetter()) {
            return true;
        }
    }
    return false;
}

// The chunk without the characters of `before` at its start and of `after` at its end.
QStringView Trimmed(QStringView chunk, QStringView before, QStringView after) {
    while (!chunk.isEmpty() && before.contains(chunk.front())) {
        chunk = chunk.mid(1);
    }
    while (!chunk.isEmpty() && after.contains(chunk.back())) {
        chunk.chop(1);
    }
    return chunk;
}

// Adds the words of a chunk of text without blanks, starting at `offset` in the line.
void AddWords(QStringView chunk, qsizetype offset, const WordRules& rules, QList<WordSpan>& words) {
    for (qsizetype at = 0; at < chunk.size();) {
        if (!InWord(chunk[at])) {
            ++at;
            continue;
        }
        // An apostrophe between letters belongs to the word: "don't".
        qsizetype end = at + 1;
        while (end < chunk.size() &&
               (InWord(chunk[end]) ||
                (IsApostrophe(chunk[end]) && end + 1 < chunk.size() && InWord(chunk[end + 1])))) {
            ++end;
        }
        const QStringView word = chunk.mid(at, end - at);
        const bool plain = std::none_of(word.begin(), word.end(),
                                        [](QChar c) { return c.isDigit() || c == u'_'; });
        if (plain && !(rules.isNickname && rules.isNickname(word))) {
            words.append({offset + at, end - at});
        }
        at = end;
    }
}

} // namespace

QList<WordSpan> CheckedWords(QStringView line, const WordRules& rules) {
    QList<WordSpan> words;
    const bool command = line.startsWith(u'/');
    for (qsizetype at = 0; at < line.size();) {
        if (line[at].isSpace()) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < line.size() && !line[end].isSpace()) {
            ++end;
        }
        const QStringView chunk = line.mid(at, end - at);
        // "bob:" names bob and "(#room)," a room; "[bot]," names [bot].
        const QStringView core = Trimmed(chunk, u"\"'([{<", u"\"'.,;:!?)]}>");
        const QStringView named = Trimmed(chunk, {}, u".,;:!?");
        const bool skipped =
            (command && at == 0) || core.isEmpty() || rules.roomSigns.contains(core.front()) ||
            IsAddress(core) ||
            (rules.isNickname && (rules.isNickname(named) || rules.isNickname(core)));
        if (!skipped) {
            AddWords(chunk, at, rules, words);
        }
        at = end;
    }
    return words;
}

} // namespace spelling
