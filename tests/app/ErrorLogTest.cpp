#include "ErrorLog.h"
#include "QtPrinting.h"
#include "TempProgramFolder.h"
#include "TextCodec.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using testsupport::TempProgramFolder;

struct AppendCase {
    const char* name;
    std::optional<QByteArray> before; // file content before; none: no file
    QString message;
    // What the file holds after the append: its bytes before the entry, then the entry's
    // message part and line break, in the file's encoding.
    QByteArray expectedHead;
    QString expectedMessage;
    QByteArray (*encode)(const QString&);
};

QByteArray EightBit(const QString& text) {
    return textcodec::EncodeWindows1252(text);
}
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}
QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class ErrorLogAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(ErrorLogAppend, AppendsOneEntryInTheFilesEncoding) {
    const AppendCase& c = GetParam();
    TempProgramFolder folder;
    if (c.before) {
        folder.Write("ERRORLOG.TXT", *c.before);
    }
    TErrorLog log(folder.Path());
    const QString dateBefore =
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    log.AppendErrorLog(c.message);

    if (!c.before) {
        EXPECT_TRUE(folder.Files().isEmpty()) << "the error log is never created";
        return;
    }
    const QByteArray after = folder.Read("ERRORLOG.TXT");
    ASSERT_TRUE(after.startsWith(c.expectedHead)) << after.toStdString();
    const QByteArray entryBytes = after.mid(c.expectedHead.size());
    const QByteArray tail = c.encode("  " + c.expectedMessage + "\n");
    ASSERT_TRUE(entryBytes.endsWith(tail)) << entryBytes.toHex().toStdString();
    // Date, one blank, time: the part before the message.
    const QByteArray stamp = entryBytes.left(entryBytes.size() - tail.size());
    EXPECT_TRUE(stamp.startsWith(c.encode(dateBefore + " "))) << stamp.toStdString();
    EXPECT_FALSE(stamp.contains(c.encode("\n")));
}

const QString kEuro = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC");

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorLogAppend,
    ::testing::Values(
        AppendCase{"Absent", std::nullopt, "lost", {}, {}, EightBit},
        AppendCase{"Empty", QByteArray(), "first", {}, "first", EightBit},
        AppendCase{"TrimsBlanksAndControls", QByteArray("old\n"), " \t\x01 a  b \r\n\x7f ", "old\n",
                   "a  b", EightBit},
        AppendCase{"MultiLineMessage", QByteArray("old\n"), "first\nsecond", "old\n",
                   "first\nsecond", EightBit},
        AppendCase{"ClosesAnUnfinishedLastLine", QByteArray("old"), "x", "old\n", "x", EightBit},
        AppendCase{"EightBitIsWindows1252", QByteArray("old\n"), kEuro, "old\n", kEuro, EightBit},
        AppendCase{"Utf8WithBom", QByteArray("\xEF\xBB\xBFold\n"), kEuro,
                   QByteArray("\xEF\xBB\xBFold\n"), kEuro, Utf8},
        AppendCase{"Utf16LittleEndian", QByteArray("\xFF\xFE") + Utf16Le("old\n"), kEuro,
                   QByteArray("\xFF\xFE") + Utf16Le("old\n"), kEuro, Utf16Le}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorLog, TwoThreadsKeepEveryEntry) {
    TempProgramFolder folder;
    folder.Write("ERRORLOG.TXT", {});
    TErrorLog first(folder.Path());
    TErrorLog second(folder.Path()); // two writers of one file share the lock
    constexpr int kEach = 200;
    auto writer = [](TErrorLog& log, char tag) {
        for (int i = 0; i < kEach; ++i) {
            log.AppendErrorLog(QString("%1-%2").arg(tag).arg(i));
        }
    };
    std::thread a(writer, std::ref(first), 'a');
    std::thread b(writer, std::ref(second), 'b');
    a.join();
    b.join();

    const QStringList lines =
        QString::fromLatin1(folder.Read("ERRORLOG.TXT")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 * kEach);
    for (char tag : {'a', 'b'}) {
        for (int i = 0; i < kEach; ++i) {
            const QString entry = QString("  %1-%2").arg(tag).arg(i);
            EXPECT_EQ(
                lines.filter(QRegularExpression(QRegularExpression::escape(entry) + "$")).size(), 1)
                << entry.toStdString();
        }
    }
}

} // namespace
