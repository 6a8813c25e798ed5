#pragma once
// Byte-to-text decoding for RTF code pages and for plain-text files.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace richtext {

// Decodes bytes of one Windows code page. Windows-1252 is built in; other code pages use the
// converters Qt offers and fall back to Windows-1252 where none exists.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage = 1252);
    int codePage() const { return codePage_; }
    QString Decode(const QByteArray& bytes);

private:
    int codePage_;
    std::unique_ptr<QStringDecoder> decoder_; // null for Windows-1252
};

// The code page of an RTF font character set (\fcharsetN); 0 when the set names none.
int CodePageOfCharset(int charset);

// Windows-1252, with the five unassigned bytes mapped to the C1 controls of the same value.
QString DecodeWindows1252(const QByteArray& bytes);

// Text of a plain-text file: a byte-order mark selects UTF-8 or UTF-16; without one the bytes
// are UTF-8 when valid and Windows-1252 otherwise.
QString DecodeTextFile(const QByteArray& bytes);

} // namespace richtext
