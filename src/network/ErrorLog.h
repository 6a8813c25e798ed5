#pragma once
// The error log: ERRORLOG.TXT in the program folder, appended to when it exists. It holds raw
// lines when those are logged, so it is readable by its owner only, and it is bounded: an entry
// that would take it past its limit first makes its entries so far the one older file,
// ERRORLOG.OLD.TXT, and starts the log afresh with a line that says so.

#include <QString>
#include <QtGlobal>

class TErrorLog {
public:
    static constexpr qint64 kMostBytes = 4 * 1024 * 1024;
    static constexpr const char* kOlderName = "ERRORLOG.OLD.TXT";

    // A log that is there already is made owner-only at once.
    explicit TErrorLog(const QString& programFolder, qint64 mostBytes = kMostBytes);

    // Appends one entry: short date, long time, then the message without the blanks and control
    // characters at its ends. Only appends to an existing file, in the encoding the file already
    // has: the one its byte-order mark names; without a mark UTF-8, unless the file already holds
    // bytes that are not UTF-8, which make it Windows-1252. A log started afresh at the limit
    // keeps the encoding and line ends of the old one. Safe from any thread; never throws, and a
    // failure is silently dropped.
    void AppendErrorLog(const QString& message) noexcept;

    QString Path() const { return path_; }

    // The entry's text as it goes into the file, without the line break.
    static QString FormatEntry(const QString& message);
    // Removes blanks and control characters at both ends.
    static QString TrimMessage(const QString& message);

private:
    QString path_;
    QString olderPath_;
    qint64 mostBytes_;
};
