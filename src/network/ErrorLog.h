#pragma once
// The error log: ERRORLOG.TXT in the program folder, appended to when it exists.

#include <QString>

class TErrorLog {
public:
    explicit TErrorLog(const QString& programFolder);

    // Appends one entry: short date, long time, then the message without the blanks and control
    // characters at its ends. Only appends to an existing file, in the encoding the file already
    // has: the one its byte-order mark names; without a mark UTF-8, unless the file already holds
    // bytes that are not UTF-8, which make it Windows-1252. Safe from any thread; never throws,
    // and a failure is silently dropped.
    void AppendErrorLog(const QString& message) noexcept;

    QString Path() const { return path_; }

    // The entry's text as it goes into the file, without the line break.
    static QString FormatEntry(const QString& message);
    // Removes blanks and control characters at both ends.
    static QString TrimMessage(const QString& message);

private:
    QString path_;
};
