#pragma once
// Rich text of the panes, the conversation logs, the welcome text and saved pane text.
// The model is QTextDocument with one block per line; files are RTF or plain text.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class QFont;
class QTextDocument;

namespace richtext {

// One run of a line in one colour and style.
struct Piece {
    QString text;
    QColor colour;
    QColor background{}; // invalid: the pane's own
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool monospace = false;
};

// The pieces of message text: its formatting codes read, or with `stripCodes` only taken out;
// `colour` where the codes set none. Addresses (see FindLinks) are underlined.
QList<Piece> CodedPieces(const QString& text, const QColor& colour, bool stripCodes);

// Number of lines; an empty document holds none.
int LineCount(const QTextDocument& doc);

// Deletes the oldest lines until at most `keep` remain.
void DeleteOldestLines(QTextDocument& doc, int keep);

// Appends one line made of several coloured pieces (in the document's default font).
void AppendLine(QTextDocument& doc, const QList<Piece>& pieces);

// Appends one line in one colour.
void AppendLine(QTextDocument& doc, const QString& text, const QColor& colour);

// The whole document as RTF. The same document always gives the same bytes.
QByteArray WriteRtf(const QTextDocument& doc);

// The document's text, one line per line, joined with line feeds.
QString PlainText(const QTextDocument& doc);

// Replaces the document's content with `bytes`: RTF when they begin with "{\rtf", otherwise
// plain text, one line per text line. Never fails; RTF that is damaged or cut short keeps what
// could be read.
void Load(QTextDocument& doc, const QByteArray& bytes);

// Whole-file helpers. Load reads the file and replaces the document; it returns false (leaving
// the document untouched) when the file cannot be read. Saves go through QSaveFile, so a failed
// write leaves the old file intact. `error`, when given, receives the failure's description.
bool LoadFile(QTextDocument& doc, const QString& path, QString* error = nullptr);
bool SaveRtfFile(const QTextDocument& doc, const QString& path, QString* error = nullptr);
bool SavePlainTextFile(const QTextDocument& doc, const QString& path, QString* error = nullptr);
// Replaces a file whole or not at all (a new file renamed over the old one), without waiting for
// the disk to confirm: for files that live only while the program runs and are rewritten often.
bool ReplaceFileBytes(const QByteArray& bytes, const QString& path, QString* error = nullptr);

} // namespace richtext
