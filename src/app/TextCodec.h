#pragma once
// Text conversions between the wire, the files and the program's Unicode strings.

#include <QByteArray>
#include <QString>
#include <string>

namespace textcodec {

// Wire text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252 (old clients' Latin).
QString DecodeWireText(const QByteArray& bytes);
QString DecodeWireText(const std::string& bytes);

// Windows-1252, with the five unassigned codes read as the C1 controls of the same value.
QString DecodeWindows1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become '?'.
QByteArray EncodeWindows1252(const QString& text);

} // namespace textcodec
