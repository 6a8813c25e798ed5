#include "ErrorLog.h"
#include "QtPrinting.h"
#include "TempProgramFolder.h"
#include "TextCodec.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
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

// A failing case names itself by its label rather than by its bytes.
void PrintTo(const AppendCase& c, std::ostream* out) {
    *out << c.name;
}

QByteArray Windows1252(const QString& text) {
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
// A host name in Cyrillic, which Windows-1252 cannot hold.
const QString kHost =
    QString::fromUtf8("Host: \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84");

// The encoding check reads a long log 64 KiB at a time: a sequence cut by the end of a piece is
// still UTF-8, and a stray byte far from both ends of the file still counts.
const QByteArray kEuroAcrossPieces = QByteArray(65535, 'a') + "\xE2\x82\xAC\n";
const QByteArray kEmojiAcrossPieces = QByteArray(65534, 'a') + "\xF0\x9F\x98\x80\n";
const QByteArray kStrayByteInTheMiddle =
    QByteArray(100000, 'a') + "\n\xE9\n" + QByteArray(100000, 'b') + "\n";
const QByteArray kLeadByteAtTheEnd = QByteArray(65535, 'a') + "\xC3";

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorLogAppend,
    ::testing::Values(AppendCase{"Absent", std::nullopt, kHost, {}, {}, Utf8},
                      AppendCase{"EmptyIsUtf8", QByteArray(), kHost, {}, kHost, Utf8},
                      AppendCase{"TrimsBlanksAndControls", QByteArray("old\n"),
                                 " \t\x01 a  b \r\n\x7f ", "old\n", "a  b", Utf8},
                      AppendCase{"MultiLineMessage", QByteArray("old\n"), "first\nsecond", "old\n",
                                 "first\nsecond", Utf8},
                      AppendCase{"ClosesAnUnfinishedLastLine", QByteArray("old"), "x", "old\n", "x",
                                 Utf8},
                      AppendCase{"AsciiIsUtf8", QByteArray("old\n"), kHost, "old\n", kHost, Utf8},
                      AppendCase{"Utf8StaysUtf8", QByteArray("caf\xC3\xA9\n"), kHost,
                                 "caf\xC3\xA9\n", kHost, Utf8},
                      AppendCase{"Windows1252StaysWindows1252", QByteArray("caf\xE9\n"), kEuro,
                                 "caf\xE9\n", kEuro, Windows1252},
                      AppendCase{"Windows1252CannotHoldCyrillic", QByteArray("caf\xE9\n"), kHost,
                                 "caf\xE9\n", "Host: ??????.??", Windows1252},
                      AppendCase{"Utf8WithBom", QByteArray("\xEF\xBB\xBFold\n"), kHost,
                                 QByteArray("\xEF\xBB\xBFold\n"), kHost, Utf8},
                      AppendCase{"Utf16LittleEndian", QByteArray("\xFF\xFE") + Utf16Le("old\n"),
                                 kHost, QByteArray("\xFF\xFE") + Utf16Le("old\n"), kHost, Utf16Le},
                      AppendCase{"SequenceAcrossPiecesIsUtf8", kEuroAcrossPieces, kHost,
                                 kEuroAcrossPieces, kHost, Utf8},
                      AppendCase{"FourByteSequenceAcrossPiecesIsUtf8", kEmojiAcrossPieces, kHost,
                                 kEmojiAcrossPieces, kHost, Utf8},
                      AppendCase{"StrayByteFarFromBothEnds", kStrayByteInTheMiddle, kEuro,
                                 kStrayByteInTheMiddle, kEuro, Windows1252},
                      AppendCase{"CutSequenceAtTheEnd", kLeadByteAtTheEnd, kEuro,
                                 kLeadByteAtTheEnd + "\n", kEuro, Windows1252}),
    [](const auto& info) { return std::string(info.param.name); });

// The encoding is decided anew when another program has changed the file since the last entry.
TEST(ErrorLog, NoticesBytesAnotherProgramAppended) {
    TempProgramFolder folder;
    folder.Write("ERRORLOG.TXT", "old\n");
    TErrorLog log(folder.Path());
    log.AppendErrorLog(kHost);
    const QByteArray first = folder.Read("ERRORLOG.TXT");
    ASSERT_TRUE(first.endsWith(Utf8("  " + kHost + "\n")));

    folder.Write("ERRORLOG.TXT", first + "caf\xE9\n");
    log.AppendErrorLog(kEuro);
    const QByteArray after = folder.Read("ERRORLOG.TXT");
    EXPECT_TRUE(after.startsWith(first + "caf\xE9\n"));
    EXPECT_TRUE(after.endsWith(Windows1252("  " + kEuro + "\n"))) << after.toHex().toStdString();
}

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

// The log holds what others wrote to the user: it is made owner-only. It never grows past its
// limit: an entry that would take it past first makes the entries so far the one older file
// (replacing the one before), and the new log starts by saying so, in the old one's encoding and
// line ends.
TEST(ErrorLog, IsOwnerOnlyAndCutAtItsLimitKeepingOneOlderFile) {
    TempProgramFolder folder;
    folder.Write("ERRORLOG.TXT", "\xEF\xBB\xBFold\r\n");
    folder.Write("ERRORLOG.OLD.TXT", "older still\n");
    const QString path = folder.FilePath("ERRORLOG.TXT");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
    constexpr qint64 kLimit = 1000;
    TErrorLog log(folder.Path(), kLimit);
    const auto ownerOnly = [](const QString& file) {
        return (QFileInfo(file).permissions() &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)) == 0;
    };
    EXPECT_TRUE(ownerOnly(path)) << "at start";

    constexpr int kEntries = 40;
    for (int i = 0; i < kEntries; ++i) {
        log.AppendErrorLog(QString("entry %1 ").arg(i, 2, 10, QChar('0')) + QString(40, 'x'));
    }
    const QByteArray now = folder.Read("ERRORLOG.TXT");
    const QByteArray older = folder.Read("ERRORLOG.OLD.TXT");
    EXPECT_LE(now.size(), kLimit);
    EXPECT_LE(older.size(), kLimit);
    EXPECT_TRUE(ownerOnly(path));
    EXPECT_TRUE(ownerOnly(folder.FilePath("ERRORLOG.OLD.TXT")));
    for (const QByteArray& file : {now, older}) {
        ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> lines = file.mid(3).chopped(1).split('\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().endsWith("  The error log reached its limit of 1000 bytes: its "
                                           "earlier entries are in ERRORLOG.OLD.TXT.\r"))
            << lines.first().toStdString();
        for (const QByteArray& line : lines) {
            EXPECT_TRUE(line.endsWith('\r'));
        }
    }
    // The newest entries, in order and each once, across the two files.
    const QRegularExpression entry("entry (\\d\\d) x+\\r$");
    QList<int> numbers;
    for (const QByteArray& line : (older + now).split('\n')) {
        if (const auto match = entry.match(QString::fromUtf8(line)); match.hasMatch()) {
            numbers << match.captured(1).toInt();
        }
    }
    ASSERT_GE(numbers.size(), 2);
    EXPECT_EQ(numbers.last(), kEntries - 1);
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    }
    EXPECT_FALSE((older + now).contains("older still"));
}

} // namespace
