/*
 * Reads the topic and topic-setter replies from raw lines and formats times for display.
 * Parameters skips the numeric and the recipient, then splits the rest into at most `count` words.
 * The last word keeps its blanks. ParseTopic and ParseSetBy both build on Parameters.
 */
#include "RoomTopic.h"

#include "TextCodec.h"

#include <QLocale>
#include <QStringList>

namespace roomtopic {

namespace {

// The words of a reply after its numeric and recipient, up to `count` of them; the last keeps
// the rest of the line, without the ":" that marks a last parameter.
QStringList Parameters(const QString& line, int count) {
    QString rest = textcodec::TrimControls(line);
    QStringList words;
    // A line with fewer than two words before the room leaves rest empty and yields no words.
    for (int skipped = 0; skipped < 2 && !rest.isEmpty(); ++skipped) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
    }
    while (!rest.isEmpty() && words.size() < count) {
        if (rest.startsWith(QLatin1Char(':'))) {
            words << rest.mid(1);
            break;
        }
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        // With a count of 2, "#a hello there" gives "#a" and "hello there".
        if (blank < 0 || words.size() == count - 1) {
            words << rest;
            break;
        }
        words << rest.left(blank);
        rest = rest.mid(blank + 1).trimmed();
    }
    return words;
}

} // namespace

std::optional<Topic> ParseTopic(const QString& line) {
    const QStringList words = Parameters(line, 2);
    if (words.isEmpty() || words[0].isEmpty()) {
        return std::nullopt;
    }
    // A missing topic gives empty text rather than no result.
    return Topic{words[0], words.value(1)};
}

std::optional<SetBy> ParseSetBy(const QString& line) {
    const QStringList words = Parameters(line, 3);
    if (words.size() < 2 || words[1].isEmpty()) {
        return std::nullopt;
    }
    bool number = false;
    const qint64 seconds = words.value(2).toLongLong(&number);
    // A missing or non-numeric time does not reject the line; it gives an invalid QDateTime.
    return SetBy{words[0], words[1], number ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime()};
}

QString ShownTime(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + " " +
           locale.toString(when.time(), QLocale::LongFormat);
}

} // namespace roomtopic
