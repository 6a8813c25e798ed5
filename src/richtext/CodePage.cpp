#include "CodePage.h"

#include <QList>

namespace richtext {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the page equals Latin-1.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::unique_ptr<QStringDecoder> DecoderFor(int codePage) {
    QList<QByteArray> names;
    switch (codePage) {
    case 932:
        names = {"Shift_JIS"};
        break;
    case 936:
        names = {"GBK"};
        break;
    case 949:
        names = {"windows-949", "EUC-KR"};
        break;
    case 950:
        names = {"Big5"};
        break;
    case 10000:
        names = {"macintosh"};
        break;
    default: {
        const QByteArray number = QByteArray::number(codePage);
        names = {"windows-" + number, "cp" + number, "IBM" + number};
    }
    }
    for (const QByteArray& name : names) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid()) {
            return decoder;
        }
    }
    return nullptr;
}

} // namespace

CodePageDecoder::CodePageDecoder(int codePage) : codePage_(codePage) {
    if (codePage_ != 1252 && codePage_ > 0) {
        decoder_ = DecoderFor(codePage_);
    }
}

QString CodePageDecoder::Decode(const QByteArray& bytes) {
    if (!decoder_) {
        return DecodeWindows1252(bytes);
    }
    // Each call decodes a complete byte run; a lead byte left over must not join the next run.
    decoder_->resetState();
    QString text = decoder_->decode(bytes);
    return text;
}

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    default:
        return 0;
    }
}

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString DecodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return DecodeWindows1252(bytes);
    }
    return text;
}

} // namespace richtext
