/*
 * Converts between bytes and Unicode text: wire text reads as UTF-8 when it decodes without error,
 * else as Windows-1252, whose codes 0x80 to 0x9F come from a table and whose other codes equal
 * their Unicode values.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <array>

namespace textcodec {

namespace {

// Unicode of the codes 0x80 to 0x9F; 0 marks the codes Windows-1252 leaves unassigned.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString DecodeWireText(const QByteArray& bytes) {
    // Stateless, so an unfinished sequence at the end is an error instead of being held back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return DecodeWindows1252(bytes);
}

QString DecodeWireText(const std::string& bytes) {
    // The wrapper borrows the string's bytes, which stay alive until the decode returns.
    return DecodeWireText(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        // A zero in the table falls through, so that code becomes the control character of the
        // same value.
        if (code >= 0x80 && code <= 0x9F && kHighControls[code - 0x80] != 0) {
            text.append(QChar(kHighControls[code - 0x80]));
        } else {
            text.append(QChar(code));
        }
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // These codes are the same in both sets; only the others need the table.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char out = '?';
        // A zero entry never matches here, since codes below 0x80 returned above.
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == code) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(out);
    }
    return bytes;
}

} // namespace textcodec
