#pragma once
// Text conversions between the wire, the files and the program's Unicode strings.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <string>

namespace textcodec {

// Wire text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 (old clients' Latin).
// With `windows1252`, says which of the two it was.
QString DecodeWireText(const QByteArray& bytes, bool* windows1252 = nullptr);
QString DecodeWireText(const std::string& bytes, bool* windows1252 = nullptr);
// A failure's message: the engine's failures may quote wire text, so it is read as wire text.
QString FailureText(const std::exception& failure);

// Windows-1252, with the five unassigned codes (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the C1
// controls of the same value, so every byte decodes and encodes back to itself.
QString DecodeWindows1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become '?'.
QByteArray EncodeWindows1252(const QString& text);

// Text of a text file: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE and is dropped;
// without one each line is UTF-8 when its bytes are valid UTF-8 and Windows-1252 otherwise.
QString DecodeTextFile(const QByteArray& bytes);

// The program's trimming: removes from both ends every character whose code is 32 or less.
QString TrimControls(const QString& text);

// The lines of a text, each ended by CR LF, LF or CR alone. A line break at the very end ends the
// last line and starts no further one, so "a\n" and "a" are both one line; empty lines anywhere
// else are kept ("\n" is one empty line), and an empty text has no lines.
QStringList SplitLines(const QString& text);

} // namespace textcodec
