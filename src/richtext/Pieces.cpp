// Message text to the pieces of a line: formatting codes and addresses.

#include "FormatCodes.h"
#include "Links.h"
#include "RichText.h"

namespace richtext {

namespace {

// A reversed run shows its background colour on its text colour; unset ones are the pane's
// black on white.
Piece PieceOf(const QString& text, const CodeFormat& format, const QColor& colour) {
    Piece piece{text, format.foreground.isValid() ? format.foreground : colour};
    piece.background = format.background;
    if (format.reverse) {
        const QColor shownText = piece.colour.isValid() ? piece.colour : QColor(Qt::black);
        piece.colour = format.background.isValid() ? format.background : QColor(Qt::white);
        piece.background = shownText;
    }
    piece.bold = format.bold;
    piece.italic = format.italic;
    piece.underline = format.underline;
    piece.strikeOut = format.strikeOut;
    piece.monospace = format.monospace;
    return piece;
}

} // namespace

QList<Piece> CodedPieces(const QString& text, const QColor& colour, bool stripCodes) {
    CodedText coded = ReadFormatCodes(text);
    if (stripCodes) {
        coded.runs = {CodeRun{0, coded.text.size(), {}}};
    }
    const QList<LinkSpan> links = FindLinks(coded.text);
    QList<Piece> pieces;
    pieces.reserve(coded.runs.size() + 2 * links.size());
    auto link = links.cbegin();
    for (const CodeRun& run : coded.runs) {
        // A run is cut where an address begins or ends inside it.
        for (qsizetype at = run.start, end = run.start + run.length; at < end;) {
            while (link != links.cend() && link->start + link->length <= at) {
                ++link;
            }
            const bool inLink = link != links.cend() && link->start <= at;
            const qsizetype stop = inLink ? std::min(end, link->start + link->length)
                                          : std::min(end, link != links.cend() ? link->start : end);
            Piece piece = PieceOf(coded.text.mid(at, stop - at), run.format, colour);
            piece.underline = piece.underline || inLink;
            pieces.append(std::move(piece));
            at = stop;
        }
    }
    return pieces;
}

} // namespace richtext
