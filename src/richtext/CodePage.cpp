/*
 * Turns Windows code page numbers into text decoders, and RTF font character sets into code pages.
 * CodePageDecoder builds its QStringDecoder once, in the constructor, by trying candidate
 * converter names. When the page is 1252 or not positive, or no name is valid, the decoder stays
 * null and Decode falls back to the built-in Windows-1252 decoding. A charset with no entry in
 * CodePageOfCharset gives 0, which therefore also decodes as Windows-1252.
 */
#include "CodePage.h"

#include "TextCodec.h"

#include <QList>

namespace richtext {

namespace {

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
        // Other pages try three spellings in order and keep the first valid one; for example, 1251
        // tries windows-1251, then cp1251, then IBM1251.
        names = {"windows-" + number, "cp" + number, "IBM" + number};
    }
    }
    for (const QByteArray& name : names) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData());
        if (decoder->isValid()) {
            return decoder;
        }
    }
    // Null here sends every Decode call to the Windows-1252 fallback.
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
        return textcodec::DecodeWindows1252(bytes);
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

} // namespace richtext
