#include "ErrorLog.h"

#include "TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <mutex>

namespace {

// One lock for every writer of the file, whichever thread or instance it comes from.
std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

enum class Encoding { Utf8Bom, Utf16Le, Utf16Be, EightBit };

struct FileShape {
    Encoding encoding = Encoding::EightBit;
    bool endsWithLineBreak = true; // an empty file needs no break before the first entry
    bool crlf = false;
};

bool IsBlankOrControl(QChar ch) {
    return ch.unicode() <= 32 || ch.category() == QChar::Other_Control;
}

FileShape ReadShape(const QByteArray& content) {
    FileShape shape;
    int unit = 1;
    if (content.startsWith("\xEF\xBB\xBF")) {
        shape.encoding = Encoding::Utf8Bom;
    } else if (content.startsWith("\xFF\xFE")) {
        shape.encoding = Encoding::Utf16Le;
        unit = 2;
    } else if (content.startsWith("\xFE\xFF")) {
        shape.encoding = Encoding::Utf16Be;
        unit = 2;
    }
    const int bomSize = shape.encoding == Encoding::Utf8Bom ? 3 : (unit == 2 ? 2 : 0);
    const QByteArray body = content.mid(bomSize);
    if (body.isEmpty()) {
        return shape;
    }
    // The last code unit tells whether the last line was closed.
    const QByteArray last = body.right(unit);
    const char lineFeed = unit == 1                             ? last[0]
                          : shape.encoding == Encoding::Utf16Le ? (last[1] == 0 ? last[0] : 0)
                                                                : (last[0] == 0 ? last[1] : 0);
    shape.endsWithLineBreak = lineFeed == '\n';
    const QByteArray crlf = unit == 1                             ? QByteArray("\r\n")
                            : shape.encoding == Encoding::Utf16Le ? QByteArray("\r\0\n\0", 4)
                                                                  : QByteArray("\0\r\0\n", 4);
    shape.crlf = body.contains(crlf);
    return shape;
}

QByteArray Encode(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8Bom:
        return text.toUtf8();
    case Encoding::Utf16Le: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return encoder.encode(text);
    }
    case Encoding::Utf16Be: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return encoder.encode(text);
    }
    case Encoding::EightBit:
        break;
    }
    return textcodec::EncodeWindows1252(text);
}

} // namespace

TErrorLog::TErrorLog(const QString& programFolder) : path_(programFolder + "ERRORLOG.TXT") {}

QString TErrorLog::TrimMessage(const QString& message) {
    qsizetype first = 0;
    qsizetype last = message.size();
    while (first < last && IsBlankOrControl(message[first])) {
        ++first;
    }
    while (last > first && IsBlankOrControl(message[last - 1])) {
        --last;
    }
    return message.mid(first, last - first);
}

QString TErrorLog::FormatEntry(const QString& message) {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + " " +
           locale.toString(now.time(), QLocale::LongFormat) + "  " + TrimMessage(message);
}

void TErrorLog::AppendErrorLog(const QString& message) noexcept {
    try {
        QString entry = FormatEntry(message);
        const std::lock_guard<std::mutex> lock(FileMutex());
        // ExistingOnly: the program never creates the error log.
        QFile file(path_);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            return;
        }
        const FileShape shape = ReadShape(file.readAll());
        const QString lineBreak = shape.crlf ? "\r\n" : "\n";
        if (shape.crlf) {
            entry.replace("\r\n", "\n").replace('\n', lineBreak);
        }
        QString text = entry + lineBreak;
        if (!shape.endsWithLineBreak) {
            text.prepend(lineBreak);
        }
        file.seek(file.size());
        file.write(Encode(text, shape.encoding));
    } catch (...) {
        // The error log is the last resort: its own failures go nowhere.
    }
}
