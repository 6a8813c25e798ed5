/*
 * Implements the test helpers that see a QTextDocument as a reader would: the text of each line,
 * and the runs of a line with attributes resolved by EffectiveFormat against the document's
 * default font. Also provides stream output for RunFormat and SeenRun and PrintTo overloads for
 * QString and QColor, so failed gtest expectations print readable values.
 */
#include "TestSupport.h"

#include "RichText.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

namespace richtext {

// Flags appear only when set. An invalid colour prints as auto, and the background appears only
// when valid.
std::ostream& operator<<(std::ostream& os, const RunFormat& run) {
    return os << "{" << run.family.toStdString() << " " << run.halfPoints << "hp"
              << (run.bold ? " b" : "") << (run.heavy ? " heavy" : "") << (run.italic ? " i" : "")
              << (run.underline ? " ul" : "") << (run.strikeOut ? " strike" : "") << " "
              << (run.colour.isValid() ? run.colour.name().toStdString() : "auto")
              << (run.background.isValid() ? " on " + run.background.name().toStdString() : "")
              << "}";
}

namespace test {

std::ostream& operator<<(std::ostream& os, const SeenRun& run) {
    return os << '"' << run.text.toStdString() << '"' << run.format;
}

// Walks only LineCount blocks from the first, so any block past that count is not a line.
QStringList Lines(const QTextDocument& doc) {
    QStringList lines;
    const int count = LineCount(doc);
    QTextBlock block = doc.firstBlock();
    for (int i = 0; i < count; ++i, block = block.next()) {
        lines.append(block.text());
    }
    return lines;
}

// Adjacent fragments with equal resolved formats join into one run. Two fragments that look the
// same therefore count once, however the document splits them.
QList<SeenRun> RunsOf(const QTextDocument& doc, int line) {
    QList<SeenRun> runs;
    const QTextBlock block = doc.findBlockByNumber(line);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const RunFormat format = EffectiveFormat(fragment.charFormat(), doc.defaultFont());
        if (!runs.isEmpty() && runs.last().format == format) {
            runs.last().text += fragment.text();
        } else {
            runs.append(SeenRun{fragment.text(), format});
        }
    }
    return runs;
}

// Blocks and fragments are searched in order, and the first fragment holding the text wins. Text
// spanning two fragments is not found.
std::optional<QColor> ColourOf(const QTextDocument& doc, const QString& text) {
    for (QTextBlock block = doc.firstBlock(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text)) {
                return EffectiveFormat(it.fragment().charFormat(), doc.defaultFont()).colour;
            }
        }
    }
    return std::nullopt;
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadData(const QString& name) {
    QFile file(QStringLiteral(RICHTEXT_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace test
} // namespace richtext

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
void PrintTo(const QColor& colour, std::ostream* os) {
    *os << (colour.isValid() ? colour.name().toStdString() : "auto");
}
