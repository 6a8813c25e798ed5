// Adding a line to an RTF log without building a document: the log of a conversation that is
// not shown gets a line for every line said there, so this path is hot.

#include "DocumentBuilder.h"
#include "RichText.h"
#include "RtfComposer.h"

#include <vector>

namespace richtext {

QByteArray AppendLineToLog(const QByteArray& log, const QFont& font, int maxLines, int keep,
                           const QList<Piece>& pieces) {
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
    const auto lines = static_cast<int>(lineStarts.size());

    // The length limit, as DeleteOldestLines applies it.
    int first = 0;
    if (lines > maxLines && lines > keep) {
        first = keep <= 0 ? lines : lines - keep;
    }

    RtfComposer composer(font);
    for (int line = first; line < lines; ++line) {
        const size_t end = line + 1 < lines ? lineStarts[line + 1] : slices.size();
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
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString text = LineText(pieces[i].text);
        if (text.isEmpty()) {
            continue;
        }
        const int key = -1 - static_cast<int>(i); // apart from the keys of the read runs
        composer.Define(key, EffectiveFormat(PieceFormat(pieces[i].colour), font));
        composer.AddRun(text, key);
    }
    composer.EndLine();
    return composer.Finish();
}

} // namespace richtext
