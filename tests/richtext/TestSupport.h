#pragma once
// What a reader of a document sees: lines, and the runs of a line with their attributes.

#include "RunFormat.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

class QTextDocument;

namespace richtext {

std::ostream& operator<<(std::ostream& os, const RunFormat& run);

namespace test {

struct SeenRun {
    QString text;
    RunFormat format;
    bool operator==(const SeenRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SeenRun& run);

// The text of every line.
QStringList Lines(const QTextDocument& doc);

// The runs of one line, adjacent runs of equal attributes merged.
QList<SeenRun> RunsOf(const QTextDocument& doc, int line);

// The colour of the run that holds the first occurrence of `text` (invalid when automatic);
// nothing when no run holds it.
std::optional<QColor> ColourOf(const QTextDocument& doc, const QString& text);

// The file of test data of that name.
QByteArray ReadData(const QString& name);

} // namespace test
} // namespace richtext

// gtest prints QString values through this.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QColor& colour, std::ostream* os);
