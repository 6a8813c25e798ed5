#pragma once
// Keeps one conversation log's file in step with its lines in memory. A file that already holds
// the earlier lines gets the new ones written in place over its closing brace: a write cut short
// leaves every earlier line readable. Anything else (the oldest lines cut, a colour or font the
// file's tables lack, a file changed by other means) writes the whole file anew beside it and
// renames it over the old one. Either way the file holds the bytes WriteRtf gives for a document
// of the lines.

#include "LogLines.h"
#include "RtfComposer.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace richtext {

class LogFile {
public:
    // `lines` as they are now; false with `error` set when the file could not be written.
    bool Write(const QString& path, const LogText& text, QString* error);
    // The file was changed by other means: the next write writes it whole.
    void Forget() { composer_.reset(); }

private:
    bool WriteWhole(const QString& path, const LogText& text, QString* error);
    bool AppendInPlace(const QString& path, const QByteArray& body, QString* error);
    void AddLines(const LogText& text, qsizetype from);

    std::unique_ptr<RtfComposer> composer_; // of the file as written, its body taken
    qint64 firstSerial_ = 0;                // of the file's first line
    qint64 endSerial_ = 0;                  // after its last line
    qsizetype tables_ = 0;                  // fonts and colours its header names
    qint64 size_ = 0;
};

} // namespace richtext
