// Adding a line to an RTF log without building a document: the log of a conversation that is
// not shown gets a line for every line said there, so this path is hot.

#include "DocumentBuilder.h"
#include "RichText.h"
#include "RtfComposer.h"

#include <vector>

namespace richtext {

QByteArray AppendLineToLog(const QByteArray& log, const QFont& font, int maxLines, int keep,
                           const QList<Piece>& pieces) {
    return AppendLinesToLog(log, font, maxLines, keep, {pieces});
}

QByteArray AppendLinesToLog(const QByteArray& log, const QFont& font, int maxLines, int keep,
                            const QList<QList<Piece>>& lines) {
    const ParsedText parsed = ParseFile(log);

    // The lines as slices of the runs, as the blocks of a loaded document would hold them.
    struct Slice {
        QStringView text;
        int format;
    };
    std::vector<Slice> slices;
    std::vector<size_t> lineStarts;
    if (parsed.lineCount() > 0) {
        lineStarts.push_back(0);
    }
    for (const Segment& segment : parsed.segments()) {
        const QStringView text(segment.text);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QChar::ParagraphSeparator) {
                if (i > start) {
                    slices.push_back(Slice{text.mid(start, i - start), segment.format});
                }
                lineStarts.push_back(slices.size());
                start = i + 1;
            }
        }
        if (start < text.size()) {
            slices.push_back(Slice{text.mid(start), segment.format});
        }
    }
    const auto stored = static_cast<int>(lineStarts.size());

    // The length limit, as DeleteOldestLines applies it before each added line. `first` counts
    // the lines cut off the front of the stored lines followed by the added ones.
    int first = 0;
    int count = stored;
    for (qsizetype added = 0; added < lines.size(); ++added) {
        if (count > maxLines && count > keep) {
            const int cut = keep <= 0 ? count : count - keep;
            first += cut;
            count -= cut;
        }
        ++count;
    }

    RtfComposer composer(font);
    for (int line = first; line < stored; ++line) {
        const size_t end = line + 1 < stored ? lineStarts[line + 1] : slices.size();
        for (size_t i = lineStarts[line]; i < end; ++i) {
            const int key = slices[i].format;
            if (!composer.Knows(key)) {
                // What the run shows once loaded into a document of this font.
                const RunFormat& read = parsed.formats().at(key);
                composer.Define(key, EffectiveFormat(CharFormatFor(read, font), font));
            }
            composer.AddRun(slices[i].text, key);
        }
        composer.EndLine();
    }
    int key = -1; // the added pieces' keys, apart from the keys of the read runs
    for (qsizetype line = first > stored ? first - stored : 0; line < lines.size(); ++line) {
        for (const Piece& piece : lines[line]) {
            const QString text = LineText(piece.text);
            if (text.isEmpty()) {
                continue;
            }
            composer.Define(key, EffectiveFormat(PieceFormat(piece, font), font));
            composer.AddRun(text, key);
            --key;
        }
        composer.EndLine();
    }
    return composer.Finish();
}

} // namespace richtext
