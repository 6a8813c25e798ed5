/*
 * Keeps a log file in step with a LogText, appending new lines in place when the file still holds
 * exactly the earlier ones and otherwise rewriting it. WriteWhole builds a fresh composer and
 * records the serial range, table size and byte size the file then has. Write compares those with
 * the incoming text, and AppendInPlace writes only the new body over the closing brace after
 * checking the file's size.
 */
#include "LogFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace richtext {

namespace {

constexpr qsizetype kEndLength = sizeof kRtfEnd - 1;

bool Fail(QString* error, const QString& description) {
    if (error != nullptr) {
        *error = description;
    }
    return false;
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool LogFile::Write(const QString& path, const LogText& text, QString* error) {
    const qint64 end = text.firstSerial + text.lines.size();
    // The file's lines are a prefix of the text only when no line was cut off the front, none were
    // dropped since, and the default font is the same.
    const bool holdsEarlier = composer_ != nullptr && firstSerial_ == text.firstSerial &&
                              endSerial_ <= end && composer_->Base() == text.base;
    if (holdsEarlier) {
        if (endSerial_ == end) {
            return true;
        }
        // Example: the file holds serials 10 to 14 (endSerial_ 15) and the text starts at 10 with
        // 8 lines, so indices 5 to 7 are added. If the append fails, WriteWhole replaces the
        // composer, so these lines do not linger.
        AddLines(text, endSerial_ - firstSerial_);
        // New fonts or colours change the header: then the file is written whole.
        if (composer_->TableSize() == tables_ &&
            AppendInPlace(path, composer_->TakeBody(), error)) {
            endSerial_ = end;
            return true;
        }
    }
    return WriteWhole(path, text, error);
}

void LogFile::AddLines(const LogText& text, qsizetype from) {
    for (qsizetype i = from; i < text.lines.size(); ++i) {
        const LogText::Line& line = text.lines.at(i);
        qsizetype at = 0;
        for (const LogText::Run& run : line.runs) {
            if (!composer_->Knows(run.format)) {
                composer_->Define(run.format, text.formats.at(run.format));
            }
            composer_->AddRun(QStringView(line.text).mid(at, run.length), run.format);
            at += run.length;
        }
        composer_->EndLine();
    }
}

bool LogFile::WriteWhole(const QString& path, const LogText& text, QString* error) {
    composer_ = std::make_unique<RtfComposer>(text.base);
    AddLines(text, 0);
    // The body is taken before the header is built because the header names only the fonts and
    // colours the lines needed; taking it also leaves the composer empty for the next append.
    const QByteArray body = composer_->TakeBody();
    const QByteArray bytes = composer_->Header() + body + kRtfEnd;
    if (!ReplaceFileBytes(bytes, path, error)) {
        composer_.reset();
        return false;
    }
    firstSerial_ = text.firstSerial;
    endSerial_ = firstSerial_ + text.lines.size();
    tables_ = composer_->TableSize();
    size_ = bytes.size();
    return true;
}

bool LogFile::AppendInPlace(const QString& path, const QByteArray& body, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(error, SystemError());
    }
    // A file of another length is not the one written last.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size != size_) {
        ::close(fd);
        return Fail(error, QStringLiteral("the log was changed"));
    }
    const QByteArray out = body + kRtfEnd;
    // Writing starts at the closing "}\n": a 1000-byte file is written from byte 998, and size_
    // then grows by the body alone.
    off_t at = off_t(size_ - kEndLength);
    for (qsizetype done = 0; done < out.size();) {
        const ssize_t written = ::pwrite(fd, out.constData() + done, size_t(out.size() - done), at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Read before close, which may change errno.
            const QString description = SystemError();
            ::close(fd);
            return Fail(error, description);
        }
        done += written;
        at += written;
    }
    ::close(fd);
    size_ += body.size();
    return true;
}

} // namespace richtext
