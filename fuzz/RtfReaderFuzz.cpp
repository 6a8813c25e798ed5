// Feeds arbitrary bytes to the rich-text reader, as RTF and as plain text, and checks that what
// was read survives a write and a second read unchanged.

#include "RichText.h"
#include "RunFormat.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every line with the effective attributes of each of its fragments.
QList<QPair<QString, QList<richtext::RunFormat>>> Snapshot(const QTextDocument& doc) {
    // Each line becomes its text plus its runs. Neighbouring fragments with equal effective
    // formats merge into one run, so a reader that splits a run differently does not count as a
    // change.
    QList<QPair<QString, QList<richtext::RunFormat>>> lines;
    const int count = richtext::LineCount(doc);
    QTextBlock block = doc.firstBlock();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        QList<richtext::RunFormat> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto format =
                richtext::EffectiveFormat(it.fragment().charFormat(), doc.defaultFont());
            if (runs.isEmpty() || !(runs.constLast() == format)) {
                runs.append(format);
            }
        }
        lines.append({block.text(), runs});
    }
    return lines;
}

// Aborting makes the fuzzer record the input as a crash.
void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "round trip broken: %s\n", what);
        std::abort();
    }
}

void ReadWriteRead(const QByteArray& bytes) {
    QTextDocument doc;
    richtext::Load(doc, bytes);
    // Either every block is a counted line, or the document counts as having no lines.
    Check(richtext::LineCount(doc) == doc.blockCount() || richtext::LineCount(doc) == 0,
          "one block per line");
    // The document is written, read again and compared on text and runs. The second write must
    // then repeat the first byte for byte.
    const QByteArray rtf = richtext::WriteRtf(doc);
    QTextDocument again;
    richtext::Load(again, rtf);
    Check(richtext::PlainText(again) == richtext::PlainText(doc), "text");
    const auto before = Snapshot(doc);
    const auto after = Snapshot(again);
    if (before != after) {
        // Both snapshots are printed before the abort. Each run shows family, half points, the
        // four style flags and colour.
        for (const auto* snapshot : {&before, &after}) {
            std::fprintf(stderr, "--- %d lines\n", int(snapshot->size()));
            for (const auto& [text, runs] : *snapshot) {
                std::fprintf(stderr, "%s |", text.toUtf8().constData());
                for (const auto& run : runs) {
                    std::fprintf(stderr, " [%s %d %d%d%d%d %s]", run.family.toUtf8().constData(),
                                 run.halfPoints, run.bold, run.italic, run.underline, run.strikeOut,
                                 run.colour.name().toUtf8().constData());
                }
                std::fprintf(stderr, "\n");
            }
        }
    }
    Check(before == after, "lines and attributes");
    Check(richtext::WriteRtf(again) == rtf, "same bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The offscreen platform lets the GUI application start without a display. It is static, so it
    // lives for every input.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Input that already looks like RTF is read once as is. Any other input is read as plain text
    // and again wrapped as an RTF body.
    if (bytes.startsWith("{\\rtf")) {
        ReadWriteRead(bytes);
    } else {
        ReadWriteRead(bytes);                    // plain text
        ReadWriteRead("{\\rtf1\\ansi " + bytes); // the same bytes as the body of RTF
    }
    return 0;
}
