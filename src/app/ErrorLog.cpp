#include "ErrorLog.h"

#include "TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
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

// Reads only the start and the end of the file, so that an append costs the same however long
// the log has grown.
FileShape ReadShape(QFile& file) {
    constexpr qint64 kSample = 4096;
    const QByteArray head = file.read(kSample);
    FileShape shape;
    int unit = 1;
    int bomSize = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        shape.encoding = Encoding::Utf8Bom;
        bomSize = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        shape.encoding = Encoding::Utf16Le;
        unit = bomSize = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        shape.encoding = Encoding::Utf16Be;
        unit = bomSize = 2;
    }
    const qint64 bodySize = file.size() - bomSize;
    if (bodySize <= 0) {
        return shape;
    }
    const QByteArray lineFeed = unit == 1                             ? QByteArray("\n")
                                : shape.encoding == Encoding::Utf16Le ? QByteArray("\n\0", 2)
                                                                      : QByteArray("\0\n", 2);
    const QByteArray crlf = unit == 1                             ? QByteArray("\r\n")
                            : shape.encoding == Encoding::Utf16Le ? QByteArray("\r\0\n\0", 4)
                                                                  : QByteArray("\0\r\0\n", 4);
    file.seek(bomSize + std::max<qint64>(0, bodySize - crlf.size()));
    const QByteArray tail = file.read(crlf.size());
    shape.endsWithLineBreak = tail.endsWith(lineFeed);
    // The file's own line ends: those of its last line, or else of its first lines.
    shape.crlf = tail.endsWith(crlf) || (!shape.endsWithLineBreak && head.contains(crlf));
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
        const FileShape shape = ReadShape(file);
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
