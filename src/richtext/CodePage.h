#pragma once
// Byte-to-text decoding for RTF code pages.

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

} // namespace richtext
