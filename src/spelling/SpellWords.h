#pragma once
// Which words of an input line are spell checked. Never flagged: the nicknames of the room,
// room names, addresses (web and e-mail-like), the command word of a line that begins with "/",
// and words holding digits or underscores, none of which a dictionary knows.

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

namespace spelling {

struct WordSpan {
    qsizetype start;
    qsizetype length;
    bool operator==(const WordSpan&) const = default;
};

struct WordRules {
    QString roomSigns = QStringLiteral("#&");    // the characters that begin a room's name
    std::function<bool(QStringView)> isNickname; // whether a word names someone here
};

// The words of `line` a dictionary should check, in order.
QList<WordSpan> CheckedWords(QStringView line, const WordRules& rules);

} // namespace spelling
