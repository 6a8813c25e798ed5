// Loading bytes and files into a document, and saving it as RTF or plain text.

#include "DocumentBuilder.h"
#include "RichText.h"
#include "RtfReader.h"
#include "TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QTextDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace richtext {

namespace {

ParsedText ParsePlainText(const QByteArray& bytes) {
    const QString text = textcodec::DecodeTextFile(bytes);
    ParsedText parsed;
    RunFormat format; // plain text takes the document's own look
    format.documentFont = true;
    const QStringList lines = textcodec::SplitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            parsed.BreakLine();
        }
        parsed.Append(lines.at(i), format);
    }
    // A line break at the end still ends the last line, so a file of one "\n" is one empty line.
    if (text.endsWith(u'\n') || text.endsWith(u'\r')) {
        parsed.BreakLine();
    }
    return parsed;
}

} // namespace

ParsedText ParseFile(const QByteArray& bytes) {
    return bytes.startsWith("{\\rtf") ? ParseRtf(bytes) : ParsePlainText(bytes);
}

namespace {

bool Fail(QString* error, const QString& description) {
    if (error != nullptr) {
        *error = description;
    }
    return false;
}

bool SaveFileBytes(const QByteArray& bytes, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Fail(error, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString description = file.errorString();
        file.cancelWriting();
        return Fail(error, description);
    }
    if (!file.commit()) {
        return Fail(error, file.errorString());
    }
    return true;
}

} // namespace

bool ReplaceFileBytes(const QByteArray& bytes, const QString& path, QString* error) {
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        return Fail(error, file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return Fail(error, file.errorString());
    }
    file.close();
    // rename() replaces the old file in one step; QFile::rename would refuse to.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    }
    file.setAutoRemove(false);
    return true;
}

void Load(QTextDocument& doc, const QByteArray& bytes) {
    BuildDocument(doc, ParseFile(bytes));
}

bool LoadFile(QTextDocument& doc, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(error, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Fail(error, file.errorString());
    }
    Load(doc, bytes);
    return true;
}

bool SaveRtfFile(const QTextDocument& doc, const QString& path, QString* error) {
    return SaveFileBytes(WriteRtf(doc), path, error);
}

bool SavePlainTextFile(const QTextDocument& doc, const QString& path, QString* error) {
    // Every line ends with a line feed, so an empty last line survives a reload.
    QString text = PlainText(doc);
    if (LineCount(doc) > 0) {
        text += QChar('\n');
    }
    return SaveFileBytes(text.toUtf8(), path, error);
}

} // namespace richtext
