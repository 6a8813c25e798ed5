#include "ConversationLogStore.h"

#include "ErrorLog.h"
#include "RichText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr qsizetype kMaxNameBytes = 200;
// Room left for the hash that keeps shortened names apart: "%7E" (an escaped "~", which no other
// name's file name holds) and 16 hex digits.
constexpr qsizetype kHashSuffixBytes = 19;

bool IsErrorLogName(const QString& fileName) {
    return fileName.compare("ERRORLOG.TXT", Qt::CaseInsensitive) == 0 ||
           fileName.compare(TErrorLog::kOlderName, Qt::CaseInsensitive) == 0;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether the bytes hold "%" and two hex digits, as an escaped name does.
bool HoldsEscape(const QByteArray& bytes) {
    for (qsizetype i = bytes.indexOf('%'); i >= 0; i = bytes.indexOf('%', i + 1)) {
        if (i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2])) {
            return true;
        }
    }
    return false;
}

// A byte no file name holds as it is: "/", a control byte (NUL included) or DEL.
bool IsUnsafeByte(char c) {
    const auto code = static_cast<unsigned char>(c);
    return c == '/' || code < 0x20 || code == 0x7F;
}

QByteArray EscapeByte(char c) {
    return "%" +
           QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
}

} // namespace

TConversationLogStore::TConversationLogStore(const QString& programFolder)
    : folder_(programFolder) {}

QString TConversationLogStore::SafeFileName(const QString& name) {
    if (name.isEmpty()) {
        // Not ".txt": "%7E" alone is no other name's file name (see ConversationLogPath).
        return QStringLiteral("%7E");
    }
    const QByteArray bytes = name.toUtf8();
    const bool reserved = name == "." || name == ".." || IsErrorLogName(name + ".txt");
    // A name that reads like an escaped one ("a%2Fb") is escaped itself, or it would share the
    // log of the name it reads as ("a/b").
    const bool plain = !reserved && std::none_of(bytes.begin(), bytes.end(), IsUnsafeByte) &&
                       bytes.size() <= kMaxNameBytes && !HoldsEscape(bytes);
    if (plain) {
        return name;
    }
    // Escape each unsafe byte; "%" too, so an escaped name never reads as another plain one. The
    // reserved names have every byte escaped.
    QByteArray escaped;
    for (const char c : bytes) {
        if (reserved || c == '%' || IsUnsafeByte(c)) {
            escaped += EscapeByte(c);
        } else {
            escaped += c;
        }
    }
    if (escaped.size() > kMaxNameBytes) {
        // Too long for a file name: keep the start, cut at a character boundary outside an
        // escape, and tell names apart by a hash of the whole name.
        qsizetype cut = kMaxNameBytes - kHashSuffixBytes;
        while (cut > 0 && ((static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80 ||
                           escaped.lastIndexOf('%', cut - 1) >= cut - 2)) {
            --cut;
        }
        const QByteArray hash =
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
        escaped = escaped.left(cut) + "%7E" + hash;
    }
    return QString::fromUtf8(escaped);
}

QString TConversationLogStore::ConversationLogPath(const QString& name) const {
    if (const auto known = paths_.constFind(name); known != paths_.constEnd()) {
        return *known;
    }
    const QString fileName = SafeFileName(name);
    QString path = folder_ + fileName + ".txt";
    // "%7E" appears in no other conversation's file name but alone (the empty name) or after a
    // hash of 16 hex digits, and "log" holds letters that are no hex digits: these names are this
    // conversation's alone.
    for (int n = 1; QFileInfo::exists(path) && !WasWritten(path); ++n) {
        path = folder_ + fileName + "%7Elog" + QString::number(n) + ".txt";
    }
    paths_.insert(name, path);
    return path;
}

bool TConversationLogStore::SaveLog(const QString& name, const QTextDocument& doc, QString* error) {
    return SaveLogBytes(name, richtext::WriteRtf(doc), error);
}

bool TConversationLogStore::SaveLogBytes(const QString& name, const QByteArray& rtf,
                                         QString* error) {
    const QString path = ConversationLogPath(name);
    if (!richtext::ReplaceFileBytes(rtf, path, error)) {
        return false;
    }
    RecordWritten(path);
    return true;
}

bool TConversationLogStore::RenameLog(const QString& oldName, const QString& newName) {
    const QString from = ConversationLogPath(oldName);
    const QString to = ConversationLogPath(newName);
    if (from == to || QFileInfo::exists(to) || !QFile::rename(from, to)) {
        return false;
    }
    const QMutexLocker lock(&writtenMutex_);
    if (written_.remove(from)) {
        written_.insert(to);
    }
    return true;
}

bool TConversationLogStore::DeleteLog(const QString& name) {
    const QString path = ConversationLogPath(name);
    if (!QFile::remove(path)) {
        return false;
    }
    const QMutexLocker lock(&writtenMutex_);
    written_.remove(path);
    return true;
}

void TConversationLogStore::RecordWritten(const QString& path) {
    const QMutexLocker lock(&writtenMutex_);
    written_.insert(path);
}

bool TConversationLogStore::WasWritten(const QString& path) const {
    const QMutexLocker lock(&writtenMutex_);
    return written_.contains(path);
}

int TConversationLogStore::RemoveInterruptedWrites() const {
    // The pattern of the temporary file a whole-file write replaces the log through.
    static const QRegularExpression temporary(QStringLiteral("\\.txt\\.[A-Za-z0-9]{6}$"));
    // Such a file holds the start of a log, or nothing when the write stopped at once; a file of
    // the user's that happens to have such a name ("notes.txt.backup") holds anything else.
    const auto heldALog = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray start = file.read(5);
        return start.isEmpty() || start == "{\\rtf";
    };
    int removed = 0;
    const QDir folder(folder_);
    for (const QString& fileName : folder.entryList({QStringLiteral("*.txt.??????")},
                                                    QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(fileName);
        if (temporary.match(fileName).hasMatch() && heldALog(path) && QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}

void TConversationLogStore::DeleteWrittenLogs() {
    const QMutexLocker lock(&writtenMutex_);
    for (const QString& path : std::as_const(written_)) {
        if (IsErrorLogName(QFileInfo(path).fileName())) {
            continue;
        }
        QFile::remove(path);
    }
    written_.clear();
}
