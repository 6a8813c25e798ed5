// The settings file: what is read from config.ini and what is written back.

#include "Settings.h"
#include "Palette.h"
#include "SystemColours.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The whole file written from these values, with every key once and in the order TSettings writes
// them. Comparing a saved file to it checks values and order together. Keys whose initial text is
// empty, such as DefaultNickname, have no line here.
const QByteArray kInitialFile = "StatusFontName=Tahoma\r\n"
                                "StatusFontSize=10\r\n"
                                "StausFontStyle=1\r\n"
                                "RoomFontName=Tahoma\r\n"
                                "RoomFontSize=11\r\n"
                                "RoomFontStyle=1\r\n"
                                "PrivateFontName=Tahoma\r\n"
                                "PrivateFontSize=11\r\n"
                                "PrivateFontStyle=0\r\n"
                                "ColMyMsg=4\r\n"
                                "ColOtherMsg=0\r\n"
                                "ColNoticeMsg=12\r\n"
                                "ColChatBg=18\r\n"
                                "ColPrivateBg=15\r\n"
                                "ColLocalStatus=9\r\n"
                                "ColRemoteStatus=5\r\n"
                                "ColStatusBg=15\r\n"
                                "SndConnectChk=1\r\n"
                                "SndDisconnectChk=1\r\n"
                                "SndFailedChk=1\r\n"
                                "SndRoomChk=0\r\n"
                                "SndPrivateChk=1\r\n"
                                "SndJoinChk=0\r\n"
                                "SndQuitChk=0\r\n"
                                "SndErrorChk=1\r\n"
                                "RealName=user@norvale-software.example\r\n"
                                "AwayMessage=Sorry, I Am Busy Right Now.\r\n"
                                "WelcomeTxtChk=1\r\n"
                                "StripColCodesChk=0\r\n";
// What an older version wrote on its first start: the alternative nickname it shipped with.
const QByteArray kOlderFile =
    QByteArray(kInitialFile)
        .replace("SndErrorChk=1\r\n", "SndErrorChk=1\r\nAltNickname=ircpathwickuser\r\n");
// The keys added later, with their initial values, as they follow the keys above.
const QByteArray kAddedKeys = "ShowConnectionAlerts1=1\r\n"
                              "ShowRoomAlerts1=1\r\n"
                              "ShowPrivateChatAlerts1=1\r\n"
                              "ColMentionMsg=9\r\n"
                              "QuitMessage=" +
                              TSettings::InitialText("QuitMessage").toUtf8() + "\r\n" +
                              "MostPrivateChats=50\r\n"
                              "SendBurstLines=5\r\n"
                              "SendIntervalMs=2000\r\n"
                              "ReconnectChk=1\r\n"
                              "TimeStampsChk=0\r\n"
                              "DesktopNotifyChk=1\r\n"
                              "SpellCheckChk=1\r\n";

// Encodes text in the chosen UTF-16 byte order with the byte-order mark first, so the loader has
// to find the mark to read the row.
QByteArray Utf16WithBom(const QString& text, QStringConverter::Encoding encoding) {
    // WriteBom makes the encoder put the mark before the first character it encodes.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The line written for a key: its value, or nothing when no line is written.
struct Written {
    const char* key;
    // nullopt requires the saved file to have no line for the key. A value, even an empty one,
    // requires exactly one line with that text after '='.
    std::optional<QString> value;
};

// One row: the bytes to start from, the lines expected after a save, and optionally a check on the
// loaded settings, an edit before saving, and the exact bytes of the whole saved file.
struct CodecCase {
    const char* name;
    std::optional<QByteArray> file; // empty: there is no config.ini
    QList<Written> written;
    // Runs on the settings as loaded, before any edit, so it sees what the file gave.
    std::function<void(const TSettings&)> check = {};
    std::function<void(TSettings&)> edit = {}; // applied before the save
    // When set, the saved bytes must equal it exactly; other rows check only the keys listed in
    // written.
    std::optional<QByteArray> wholeFile = {};
};

// Every row goes through the same steps: write the file or leave none, load, check, edit, save,
// compare the written lines, then reload and save what was written.
TEST(SettingsFile, ReadsWhatItCanAndWritesEveryKeyInOrder) {
    // Built from multi-byte UTF-8. Each encoding row below must read back to this same string.
    const QString utf8Name = QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC");
    const CodecCase cases[] = {
        {"no file: the initial values, every key but the empty ones in order",
         std::nullopt,
         {{"DefaultNickname", std::nullopt}, {"DebugInChk", std::nullopt}},
         [](const TSettings& s) {
             // Colours come from palette indices, so the initial index 12 of ColNoticeMsg gives
             // pure blue.
             EXPECT_EQ(s.Colour("ColNoticeMsg"), QColor(0, 0, 255));
             EXPECT_EQ(s.Colour("ColChatBg"), QColor(0xFF, 0xFB, 0xF0));
             EXPECT_EQ(s.Colour("ColRemoteStatus"), QColor(0x80, 0, 0x80));
             // Fonts are assembled from the three keys RoomFontName, RoomFontSize and
             // RoomFontStyle.
             EXPECT_EQ(s.Font("RoomFont").family(), "Tahoma");
             EXPECT_EQ(s.Font("RoomFont").pointSize(), 11);
             // A style of 1 reads as bold and PrivateFontStyle's 0 as plain, so bit 0 of the style
             // is bold.
             EXPECT_TRUE(s.Font("RoomFont").bold());
             EXPECT_FALSE(s.Font("PrivateFont").bold());
             EXPECT_TRUE(s.Switch("SndConnectChk"));
         },
         {},
         kInitialFile + kAddedKeys},
        {"a file an older version wrote: it loads whole, and the added keys follow its keys; the "
         "alternative nickname it shipped with counts as none",
         kOlderFile,
         {{"ShowRoomAlerts1", "1"},
          {"LastServerHost", std::nullopt},
          {"AltNickname", std::nullopt}},
         [](const TSettings& s) {
             // The alternative nickname in kOlderFile is dropped on load, so its text is empty and
             // the saved file has no AltNickname line.
             EXPECT_EQ(s.Text("AltNickname"), "");
             EXPECT_TRUE(s.Switch("ShowConnectionAlerts1"));
             EXPECT_TRUE(s.Switch("ReconnectChk")); // a lost connection is tried again
             // No default or last nickname is set, so nothing is offered.
             EXPECT_EQ(s.OfferedNickname(), "");
             // ColMentionMsg is missing from the file, so its initial index 9 applies, which
             // Colour maps to pure red.
             EXPECT_EQ(s.Colour("ColMentionMsg"), QColor(0xFF, 0, 0));
             EXPECT_TRUE(s.Text("QuitMessage").startsWith("Using Norvale IRC - Download FREE at "));
         },
         {},
         kInitialFile + kAddedKeys},
        {"the tray switches and the last connection are read and written last, in order",
         "LastNickname= carol \r\nLastServerPort=6697\r\nShowRoomAlerts1=0\r\n"
         "LastServerHost=irc.example.org\r\nShowConnectionAlerts1=yes\r\n",
         {{"LastNickname", "carol"}},
         [](const TSettings& s) {
             // Only exactly '1' is on, so 'yes' reads as off and is written back as 0.
             EXPECT_FALSE(s.Switch("ShowConnectionAlerts1"));
             EXPECT_FALSE(s.Switch("ShowRoomAlerts1"));
             EXPECT_TRUE(s.Switch("ShowPrivateChatAlerts1")); // not in the file
             EXPECT_EQ(s.OfferedNickname(), "carol");         // no default nickname
             // The tray switches and the last-connection keys follow the keys of kInitialFile and
             // come before the keys of kAddedKeys. LastNickname is written trimmed, ' carol '
             // becoming 'carol'.
             EXPECT_TRUE(s.ToBytes().endsWith("StripColCodesChk=0\r\n"
                                              "ShowConnectionAlerts1=0\r\n"
                                              "ShowRoomAlerts1=0\r\n"
                                              "ShowPrivateChatAlerts1=1\r\n"
                                              "LastServerHost=irc.example.org\r\n"
                                              "LastServerPort=6697\r\n"
                                              "LastNickname=carol\r\n"
                                              "ColMentionMsg=9\r\n"
                                              "QuitMessage=" +
                                              TSettings::InitialText("QuitMessage").toUtf8() +
                                              "\r\n"
                                              "MostPrivateChats=50\r\n"
                                              "SendBurstLines=5\r\n"
                                              "SendIntervalMs=2000\r\n"
                                              "ReconnectChk=1\r\n"
                                              "TimeStampsChk=0\r\n"
                                              "DesktopNotifyChk=1\r\n"
                                              "SpellCheckChk=1\r\n"));
         }},
        {"highlight words, notifications and spelling as the file holds them",
         "SpellLanguage=de_DE\r\nHighlightWords=norvale, c++\r\nSpellCheckChk=0\r\n"
         "DesktopNotifyChk=0\r\n",
         {{"HighlightWords", "norvale, c++"},
          {"SpellCheckChk", "0"},
          {"SpellLanguage", "de_DE"},
          {"DesktopNotifyChk", "0"}},
         [](const TSettings& s) {
             // These four keys follow TimeStampsChk in this order whatever order the file gave.
             // HighlightWords and SpellLanguage are written only because the file gave them text.
             EXPECT_TRUE(s.ToBytes().endsWith("TimeStampsChk=0\r\n"
                                              "HighlightWords=norvale, c++\r\n"
                                              "DesktopNotifyChk=0\r\n"
                                              "SpellCheckChk=0\r\n"
                                              "SpellLanguage=de_DE\r\n"));
         }},
        {"the quit message as the file holds it; one left empty is written empty, not dropped",
         "QuitMessage= Gone fishing \r\nColMentionMsg=3\r\n",
         {{"QuitMessage", ""}, {"ColMentionMsg", "3"}},
         [](const TSettings& s) { EXPECT_EQ(s.Text("QuitMessage"), " Gone fishing "); },
         [](TSettings& s) { s.SetText("QuitMessage", "  "); },
         std::nullopt},
        {"the most private chats: a number out of range is taken as the nearest allowed",
         "MostPrivateChats=0\r\n",
         {{"MostPrivateChats", "1"}},
         [](const TSettings& s) {
             // 0 is below the floor of 1, so it loads as 1.
             EXPECT_EQ(s.Number("MostPrivateChats"), 1);
             // Numbers out of range are moved to the nearest end of 1..999: 100000 gives 999 and
             // -3 gives 1. Text that is no number, or nothing, gives the initial 50 instead.
             for (const auto& [text, number] :
                  {std::pair{"7", 7}, {"100000", 999}, {"-3", 1}, {"many", 50}, {"", 50}}) {
                 EXPECT_EQ(TSettings::FromBytes(QByteArray("MostPrivateChats=") + text)
                               .Number("MostPrivateChats"),
                           number)
                     << text;
             }
         },
         [](TSettings& s) {
             // The setter limits as loading does, so 5000 is held as 999.
             s.SetNumber("MostPrivateChats", 5000);
             EXPECT_EQ(s.Number("MostPrivateChats"), 999);
             // 0 is raised to 1, the value the written line for this row expects.
             s.SetNumber("MostPrivateChats", 0);
         },
         std::nullopt},
        {"the pace of sending: the interval in milliseconds goes past the other numbers' 999",
         "SendIntervalMs=150\r\nSendBurstLines=0\r\n",
         {{"SendIntervalMs", "150"}, {"SendBurstLines", "1"}},
         [](const TSettings& s) {
             // 150 loads unchanged because this key's range reaches past 999. SendBurstLines=0 is
             // raised to the floor of 1.
             EXPECT_EQ(s.Number("SendIntervalMs"), 150);
             EXPECT_EQ(s.Number("SendBurstLines"), 1);
             // The interval tops out at 60000, so 999999 gives 60000. An unreadable value gives
             // its initial 2000.
             for (const auto& [text, number] :
                  {std::pair{"2500", 2500}, {"60000", 60000}, {"999999", 60000}, {"x", 2000}}) {
                 EXPECT_EQ(TSettings::FromBytes(QByteArray("SendIntervalMs=") + text)
                               .Number("SendIntervalMs"),
                           number)
                     << text;
             }
         },
         [](TSettings& s) {
             // The setter caps 70000 at 60000 as well.
             s.SetNumber("SendIntervalMs", 70000);
             EXPECT_EQ(s.Number("SendIntervalMs"), 60000);
             // The values are set back to 150 and 1 so the written lines match this row's
             // expectations.
             s.SetNumber("SendIntervalMs", 150);
             // SendBurstLines keeps the 999 cap the other numbers share.
             s.SetNumber("SendBurstLines", 5000);
             EXPECT_EQ(s.Number("SendBurstLines"), 999);
             s.SetNumber("SendBurstLines", 1);
         },
         std::nullopt},
        {"an empty file: every fallback",
         QByteArray(""),
         {{"StatusFontName", "Tahoma"},
          {"StatusFontSize", "10"},
          {"StausFontStyle", "0"},
          {"RoomFontSize", "10"},
          {"ColMyMsg", "4"},
          {"ColNoticeMsg", "1"},
          {"ColChatBg", "15"},
          {"ColRemoteStatus", "12"},
          {"SndConnectChk", "0"},
          {"WelcomeTxtChk", "0"},
          {"ShowRoomAlerts1", "1"},
          {"AltNickname", std::nullopt},
          {"RealName", std::nullopt},
          {"AwayMessage", std::nullopt}}},
        {"every key but one: that key falls back",
         QByteArray(kInitialFile).replace("ColNoticeMsg=12\r\n", ""),
         {{"ColNoticeMsg", "1"}, {"ColChatBg", "18"}, {"RoomFontSize", "11"}},
         [](const TSettings& s) { EXPECT_EQ(s.Colour("ColNoticeMsg"), QColor(0x80, 0, 0)); }},
        {"a switch is on only for exactly 1",
         "SndConnectChk=yes\r\nSndDisconnectChk= 1\r\nSndFailedChk=1\r\nSndErrorChk=1 \r\n"
         "SndQuitChk=1=\r\n",
         {{"SndConnectChk", "0"},
          {"SndDisconnectChk", "0"},
          {"SndFailedChk", "1"},
          {"SndErrorChk", "0"},
          {"SndQuitChk", "0"}}},
        {"keys match without regard to case; values run from the first =",
         "stausfontstyle=3\r\nSNDJOINCHK=1\r\nAwayMessage=a = b\r\n SndRoomChk=1\r\n"
         "SndPrivateChk\r\nSndPrivateChk =1\r\n",
         {{"StausFontStyle", "3"},
          {"SndJoinChk", "1"},
          {"AwayMessage", "a = b"},
          {"SndRoomChk", "0"},
          {"SndPrivateChk", "0"}},
         [](const TSettings& s) {
             // The lower-cased key still sets StausFontStyle to 3, bits 0 and 1, which reads as
             // bold and italic.
             const QFont font = s.Font("StatusFont");
             EXPECT_TRUE(font.bold());
             EXPECT_TRUE(font.italic());
             // No bit of 3 stands for underline.
             EXPECT_FALSE(font.underline());
         }},
        {"the first of two lines for a key wins and the second is not written back",
         "AwayMessage=first\r\nawaymessage=second\r\nColMyMsg=7\r\nColMyMsg=8\r\n",
         {{"AwayMessage", "first"}, {"ColMyMsg", "7"}}},
        {"numbers: palette range, style byte, size and unreadable values",
         "ColChatBg=99\r\nColPrivateBg=-7\r\nColStatusBg=49\r\nColRemoteStatus=abc\r\n"
         "ColLocalStatus=\r\nPrivateFontStyle=259\r\nRoomFontStyle=x\r\nRoomFontSize=14\r\n"
         "StatusFontSize=0\r\nPrivateFontSize=99999999999\r\n",
         {{"ColChatBg", "-1"},
          {"ColPrivateBg", "-1"},
          {"ColStatusBg", "49"},
          {"ColRemoteStatus", "12"},
          {"ColLocalStatus", "9"},
          {"PrivateFontStyle", "3"},
          {"RoomFontStyle", "0"},
          {"RoomFontSize", "14"},
          {"StatusFontSize", "10"},
          {"PrivateFontSize", "10"}},
         [](const TSettings& s) {
             // ColChatBg=99 is outside the palette range and becomes -1, while ColStatusBg=49
             // keeps its index. Among the row's other lines, PrivateFontStyle=259 is kept as 3
             // because only the style's low byte counts (259 = 256 + 3). Sizes of 0 or too large
             // to read fall back to 10.
             EXPECT_EQ(s.PaletteIndex("ColChatBg"), -1);
             // Index -1 has no palette entry; Colour gives the platform scroll-bar colour for it.
             EXPECT_EQ(s.Colour("ColChatBg"), platform::ScrollBarColour());
             // Index 49 resolves through platform::SystemColour(8).
             EXPECT_EQ(s.Colour("ColStatusBg"), platform::SystemColour(8));
         }},
        {"font names as they are; an empty one is ignored",
         "StatusFontName=\r\nRoomFontName=  Courier New \r\n",
         {{"StatusFontName", "Tahoma"}, {"RoomFontName", "  Courier New "}}},
        {"names and texts with control characters inside are unreadable: their fallbacks",
         QByteArrayLiteral("StatusFontName=\x01\x02\r\nRoomFontName=Cour\x00ier\r\n"
                           "PrivateFontName=Sans\x7F\r\nAwayMessage=a\x1B[31mb\r\n"
                           "RealName=x\xC2\x85y\r\nDefaultNickname= bob\t\r\n"),
         {{"StatusFontName", "Tahoma"},
          {"RoomFontName", "Tahoma"},
          {"PrivateFontName", "Tahoma"},
          {"AwayMessage", std::nullopt},
          {"RealName", std::nullopt},
          {"DefaultNickname", "bob"}}},
        {"texts are held untrimmed and written trimmed; empty texts write no line",
         "AwayMessage=   \r\nDefaultNickname=  bob \t\r\nAltNickname=\r\n",
         {{"AwayMessage", std::nullopt}, {"DefaultNickname", "bob"}, {"AltNickname", std::nullopt}},
         [](const TSettings& s) { EXPECT_EQ(s.Text("DefaultNickname"), "  bob \t"); }},
        {"an alternative nickname of the user's own is kept",
         "AltNickname=alicia\r\n",
         {{"AltNickname", "alicia"}}},
        {"a value edited to blanks or holding a line break writes one line at most",
         QByteArray(kInitialFile),
         {{"AwayMessage", std::nullopt},
          {"RealName", "x  DebugInChk=1"},
          {"DebugInChk", std::nullopt}},
         {},
         [](TSettings& s) {
             s.SetText("AwayMessage", "    ");
             s.SetText("RealName", "x\r\nDebugInChk=1");
         }},
        {"debug switches are written only when on",
         "DebugInChk=1\r\nDebugOutChk=0\r\n",
         {{"DebugInChk", "1"}, {"DebugOutChk", std::nullopt}}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "DefaultNickname=Zo\xC3\xAB \xE2\x82\xAC\r\n",
         {{"DefaultNickname", utf8Name}}},
        {"UTF-16 little-endian byte-order mark",
         Utf16WithBom("DefaultNickname=" + utf8Name + "\r\nSndRoomChk=1\r\n",
                      QStringConverter::Utf16LE),
         {{"DefaultNickname", utf8Name}, {"SndRoomChk", "1"}}},
        {"UTF-16 big-endian byte-order mark",
         Utf16WithBom("DefaultNickname=" + utf8Name + "\r\nSndRoomChk=1\r\n",
                      QStringConverter::Utf16BE),
         {{"DefaultNickname", utf8Name}, {"SndRoomChk", "1"}}},
        {"no byte-order mark, valid UTF-8",
         "DefaultNickname=Zo\xC3\xAB \xE2\x82\xAC\r\n",
         {{"DefaultNickname", utf8Name}}},
        {"no byte-order mark, not UTF-8: Windows-1252",
         "DefaultNickname=Zo\xEB \x80\r\n",
         {{"DefaultNickname", utf8Name}}},
        {"LF, CR and CR LF line ends, no line end at the end",
         "SndRoomChk=1\nSndJoinChk=1\rSndQuitChk=1\r\n\r\nAwayMessage=x",
         {{"SndRoomChk", "1"}, {"SndJoinChk", "1"}, {"SndQuitChk", "1"}, {"AwayMessage", "x"}}},
    };

    // One temporary folder serves every row, and QTemporaryDir removes it when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("config.ini");
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the previous row's saved file keeps it from becoming this row's input, so rows
        // with no file really start without one.
        QFile::remove(path);
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.file);
        }
        TSettings settings;
        // LoadFile reports whether a file was there to read, so an empty file still gives true.
        EXPECT_EQ(settings.LoadFile(path), c.file.has_value());
        if (c.check) {
            c.check(settings);
        }
        // The edit runs after the check so the check sees the settings as loaded.
        if (c.edit) {
            c.edit(settings);
        }
        QString error;
        // The error text is printed only when the save fails, to show why.
        ASSERT_TRUE(settings.SaveFile(path, &error)) << error.toStdString();
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // Only rows that set wholeFile compare every byte.
        if (c.wholeFile) {
            EXPECT_EQ(bytes, *c.wholeFile);
        }
        // Every saved file ends in CRLF. Cutting those two bytes before splitting avoids an empty
        // last element.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        // Read as UTF-8 whatever the source encoding was. The UTF-16 rows pass only if the save
        // writes UTF-8.
        const QStringList lines = QString::fromUtf8(bytes.chopped(2)).split("\r\n");
        for (const Written& w : c.written) {
            // The key is matched with TSettings's own case, so a key read in another case must be
            // written back in that spelling to be found.
            const QString prefix = QString::fromLatin1(w.key) + '=';
            QStringList matching;
            for (const QString& line : lines) {
                if (line.startsWith(prefix)) {
                    matching.append(line);
                }
            }
            if (w.value) {
                // Exactly one line: a key given twice in the source must be written once.
                ASSERT_EQ(matching.size(), 1) << w.key;
                EXPECT_EQ(matching.first().mid(prefix.size()), *w.value) << w.key;
            } else {
                EXPECT_TRUE(matching.isEmpty()) << w.key;
            }
        }
        // What was written reads back to the same settings.
        EXPECT_EQ(TSettings::FromBytes(bytes).ToBytes(), bytes);
    }
}

// Index 38 takes its colour from the application's palette when Colour is called. Changing the
// palette after the index was set still changes the result.
TEST(SettingsFile, DesktopEntriesFollowTheThemeWhenRead) {
    TSettings settings;
    settings.SetPaletteIndex("ColChatBg", 38); // tooltip background
    QPalette theme = QGuiApplication::palette();
    const QPalette before = theme;
    theme.setColor(QPalette::ToolTipBase, QColor(1, 2, 3));
    // Setting the application palette is global, so it affects everything else that reads it in
    // this process.
    QGuiApplication::setPalette(theme);
    EXPECT_EQ(settings.Colour("ColChatBg"), QColor(1, 2, 3));
    EXPECT_EQ(palette::Name(38), "Tooltip Background");
    // EXPECT does not stop the test, so this restore runs even after a failed check and later
    // tests see the usual palette.
    QGuiApplication::setPalette(before);
}

// Loading fills the settings without calling the listener. After that, each setter that changes a
// value calls it once with the key, and a setter given the current value calls nothing.
TEST(SettingsFile, ChangesAreToldOnceAndLoadingTellsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("config.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("DefaultNickname=dave\r\nShowRoomAlerts1=0\r\nColMyMsg=3\r\n");
    file.close();

    TSettings settings;
    QStringList told;
    // The listener is set before loading so the test can show that loading does not call it.
    settings.SetChangeListener([&](const QString& key) { told.append(key); });
    ASSERT_TRUE(settings.LoadFile(path));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(settings.OfferedNickname(), "dave"); // the default wins over the last one used

    // Setters that keep the value tell nothing; a connection's three values tell once.
    settings.SetSwitch("ShowRoomAlerts1", false);
    settings.SetPaletteIndex("ColMyMsg", 3);
    settings.SetText("DefaultNickname", "dave");
    // A font equal to the current one counts as no change.
    settings.SetFont("RoomFont", settings.Font("RoomFont"));
    EXPECT_TRUE(told.isEmpty());
    settings.SetSwitch("ShowRoomAlerts1", true);
    // 99 differs from the loaded 3, so the change is reported.
    settings.SetPaletteIndex("ColMyMsg", 99);
    settings.SetText("AwayMessage", "out");
    settings.SetFont("RoomFont", QFont("Courier", 12));
    // RememberConnection sets LastServerHost, LastServerPort and LastNickname but reports once,
    // under LastServerHost. The identical second call changes nothing and so reports nothing.
    settings.RememberConnection("irc.example.org", 6697, "erin");
    settings.RememberConnection("irc.example.org", 6697, "erin");
    EXPECT_EQ(told, (QStringList{"ShowRoomAlerts1", "ColMyMsg", "AwayMessage", "RoomFont",
                                 "LastServerHost"}));
    // The port set as a number reads back as text, '6697'.
    EXPECT_EQ(settings.Text("LastServerPort"), "6697");
    EXPECT_EQ(settings.Text("LastNickname"), "erin");
}

} // namespace
