#include "TextCodec.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <array>

namespace textcodec {

namespace {

// Unicode of the codes 0x80 to 0x9F; the rest of the page equals Latin-1. The five codes the
// page leaves unassigned stand for the C1 controls of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes after a byte-order mark, in the encoding the mark names. A second mark is text.
QString DecodeAfterMark(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

QString DecodeWireText(const QByteArray& bytes, bool* windows1252) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    const bool fallBack = utf8.hasError();
    if (windows1252 != nullptr) {
        *windows1252 = fallBack;
    }
    return fallBack ? DecodeWindows1252(bytes) : text;
}

QString DecodeWireText(const std::string& bytes, bool* windows1252) {
    return DecodeWireText(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), windows1252);
}

QString FailureText(const std::exception& failure) {
    return DecodeWireText(std::string(failure.what()));
}

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        *out++ = QChar(code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : char16_t(code));
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes.append(static_cast<char>(code));
            continue;
        }
        char out = '?';
        for (std::size_t i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == code) {
                out = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(out);
    }
    return bytes;
}

QString DecodeTextFile(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) {
        return DecodeAfterMark(QStringConverter::Utf8, view.sliced(3));
    }
    if (view.startsWith("\xFF\xFE")) {
        return DecodeAfterMark(QStringConverter::Utf16LE, view.sliced(2));
    }
    if (view.startsWith("\xFE\xFF")) {
        return DecodeAfterMark(QStringConverter::Utf16BE, view.sliced(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) {
        return text;
    }
    // No mark and not UTF-8 throughout: each line by the rules of wire text, so one stray byte
    // costs only its own line. CR and LF never occur inside a UTF-8 sequence.
    text.clear();
    qsizetype start = 0;
    while (start < view.size()) {
        qsizetype end = start;
        while (end < view.size() && view[end] != '\n' && view[end] != '\r') {
            ++end;
        }
        if (end < view.size()) {
            ++end; // the line takes its break
        }
        text += DecodeWireText(bytes.sliced(start, end - start));
        start = end;
    }
    return text;
}

QString TrimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32) {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= 32) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\r' && ch != u'\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

} // namespace textcodec
