#include "ErrorLog.h"

#include "TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// One lock for every writer of the file, whichever thread or instance it comes from.
std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Without a byte-order mark a log is UTF-8 unless it already holds bytes that are not.
enum class Encoding { Utf8Bom, Utf16Le, Utf16Be, Utf8, Windows1252 };

struct FileShape {
    Encoding encoding = Encoding::Utf8;
    bool endsWithLineBreak = true; // an empty file needs no break before the first entry
    bool crlf = false;
};

bool IsBlankOrControl(QChar ch) {
    return ch.unicode() <= 32 || ch.category() == QChar::Other_Control;
}

// Whether the whole file is UTF-8. Read in pieces, so a long log is never held in memory whole.
bool HoldsOnlyUtf8(QFile& file) {
    constexpr qint64 kPiece = qint64(1) << 16;
    if (!file.seek(0)) {
        return false;
    }
    QByteArray carry;
    for (;;) {
        const QByteArray read = file.read(kPiece);
        const bool last = read.isEmpty() || file.atEnd();
        QByteArray piece = carry + read;
        carry.clear();
        if (!last) {
            // A sequence cut by the piece's end waits for the rest in the next piece.
            qsizetype cut = piece.size();
            for (int back = 0; back < 3 && cut > 0 && (uchar(piece[cut - 1]) & 0xC0) == 0x80;
                 ++back) {
                --cut;
            }
            if (cut > 0 && uchar(piece[cut - 1]) >= 0xC0) {
                --cut;
            }
            carry = piece.sliced(cut);
            piece.truncate(cut);
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder runs when its result becomes a string; only its error flag matters here.
        [[maybe_unused]] const QString text = utf8.decode(piece);
        if (utf8.hasError()) {
            return false;
        }
        if (last) {
            return true;
        }
    }
}

// What the last append left behind: while the file is still exactly that, its encoding needs
// no second look. Guarded by FileMutex().
struct KnownFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    Encoding encoding = Encoding::Utf8;
};

KnownFile& LastAppended() {
    static KnownFile known;
    return known;
}

Encoding EncodingWithoutMark(QFile& file) {
    const KnownFile& known = LastAppended();
    if (known.path == file.fileName() && known.size == file.size() &&
        known.modified == file.fileTime(QFileDevice::FileModificationTime)) {
        return known.encoding;
    }
    return HoldsOnlyUtf8(file) ? Encoding::Utf8 : Encoding::Windows1252;
}

// Reads only the start and the end of the file, so that an append costs the same however long
// the log has grown; only a log without a mark that the program did not just write is read whole,
// for the bytes that decide between UTF-8 and Windows-1252.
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
    if (bomSize == 0) {
        shape.encoding = EncodingWithoutMark(file);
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
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16Le: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return encoder.encode(text);
    }
    case Encoding::Utf16Be: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return encoder.encode(text);
    }
    case Encoding::Windows1252:
        break;
    }
    return textcodec::EncodeWindows1252(text);
}

QByteArray ByteOrderMark(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16Le:
        return "\xFF\xFE";
    case Encoding::Utf16Be:
        return "\xFE\xFF";
    case Encoding::Utf8:
    case Encoding::Windows1252:
        break;
    }
    return {};
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Raw lines hold what others wrote to the user: nobody else may read them.
void MakeOwnerOnly(QFile& file) {
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                 QFileDevice::ExeOther;
    if (file.permissions() & kOthers) {
        file.setPermissions(kOwnerOnly);
    }
}

} // namespace

TErrorLog::TErrorLog(const QString& programFolder, qint64 mostBytes)
    : path_(programFolder + "ERRORLOG.TXT"), olderPath_(programFolder + kOlderName),
      mostBytes_(mostBytes) {
    const std::lock_guard<std::mutex> lock(FileMutex());
    QFile file(path_);
    if (file.exists()) {
        MakeOwnerOnly(file);
    }
}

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
        // ExistingOnly: the program never creates the error log, only starts it afresh.
        QFile file(path_);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            return;
        }
        MakeOwnerOnly(file);
        const FileShape shape = ReadShape(file);
        const QString lineBreak = shape.crlf ? "\r\n" : "\n";
        if (shape.crlf) {
            entry.replace("\r\n", "\n").replace('\n', lineBreak);
        }
        QString text = entry + lineBreak;
        if (!shape.endsWithLineBreak) {
            text.prepend(lineBreak);
        }
        QByteArray bytes = Encode(text, shape.encoding);
        if (file.size() + bytes.size() > mostBytes_ && file.size() > 0) {
            // The entries so far become the older file, and the log starts again with a line
            // that tells where they went.
            file.close();
            // rename(2) replaces the older file at once: there is never no log of them at all.
            if (::rename(QFile::encodeName(path_).constData(),
                         QFile::encodeName(olderPath_).constData()) == 0 &&
                file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
                const QString note = FormatEntry(
                    "The error log reached its limit of " + QString::number(mostBytes_) +
                    " bytes: its earlier entries are in " + QString(kOlderName) + ".");
                bytes = ByteOrderMark(shape.encoding) +
                        Encode(note + lineBreak + entry + lineBreak, shape.encoding);
            } else if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
                return; // gone, or moved and not made again: nothing to append to
            }
        }
        file.seek(file.size());
        file.write(bytes);
        file.flush();
        if (shape.encoding == Encoding::Utf8 || shape.encoding == Encoding::Windows1252) {
            LastAppended() =
                KnownFile{path_, file.size(), file.fileTime(QFileDevice::FileModificationTime),
                          shape.encoding};
        }
    } catch (...) {
        // The error log is the last resort: its own failures go nowhere.
    }
}
