// The server's replies read from raw lines: what each one shows, ticks, lists or ends.
#include "ConversationFixture.h"

#include "ErrorLog.h"
#include "IdIRC.h"
#include "RoomsListUnit.h"

#include <QAction>
#include <QFileInfo>

namespace {

struct RawCase {
    QString line;
    QStringList status = {}; // new status lines
    QString colourKey = {};  // of the last status line, when one is expected
    QString caption = {};    // window caption afterwards; empty: unchanged
    int away = -1;           // Away ticked (1) or Not Away ticked (0); -1: unchanged
};

TEST_F(ConversationTest, RawRepliesShowTheirLinesInOrderOfTheRules) {
    SetSwitch("SndErrorChk", true);
    form->Net().IdIRC1->SetHost("irc.test");
    const RawCase cases[] = {
        // The welcome: the program's hint follows the server's line.
        {"001 me :Welcome to the net",
         {"*** Welcome to the net",
          "*** Click the 'Rooms' button for a list of available Rooms/Channels. "},
         "ColLocalStatus"},
        {"002 me no colon here", {"*** 002 me no colon here"}, "ColRemoteStatus"},
        {"003 me :made: today", {"*** made: today"}, "ColRemoteStatus"},
        {"306 me :You have been marked as being away",
         {"*** AWAY - You have been marked as being away"},
         "ColRemoteStatus",
         "Norvale IRC - irc.test [AWAY]",
         1},
        {"305 me :You are no longer marked as being away",
         {"*** NOT AWAY - You are no longer marked as being away"},
         "ColRemoteStatus",
         "Norvale IRC - irc.test",
         0},
        {"301 me bob :gone fishing", {"*** IS AWAY - 301 me bob :gone fishing"}, "ColRemoteStatus"},
        {"401 me nobody :No such nick/channel",
         {"*** Command Error - 401 me nobody :No such nick/channel"},
         "ColLocalStatus"},
        {"599 x", {"*** Command Error - 599 x"}, "ColLocalStatus"},
        {"422 me :MOTD File is missing", {"*** MOTD File is missing"}, "ColRemoteStatus"},
        {"600 x", {}, {}},
        {"mode #a +o bob", {}, {}},
        // After the welcome (the 001 above) a nickname error is only shown.
        {"433 me bob :Nickname is already in use",
         {"*** Nickname is already in use"},
         "ColLocalStatus"},
        {"438 me bob :Nick change too fast", {"*** Nick change too fast"}, "ColLocalStatus"},
    };
    for (const RawCase& c : cases) {
        const int before = StatusLines().size();
        const QString caption = form->windowTitle();
        sounds.played.clear();
        form->Net().IdIRC1Raw(nullptr, true, c.line);
        const QStringList added = StatusLines().mid(before);
        EXPECT_EQ(added, c.status) << c.line.toStdString();
        if (!c.colourKey.isEmpty()) {
            EXPECT_EQ(StatusLineColour(added.last()), Setting(c.colourKey.toLatin1()))
                << c.line.toStdString();
        }
        EXPECT_EQ(form->windowTitle(), c.caption.isEmpty() ? caption : c.caption)
            << c.line.toStdString();
        if (c.away >= 0) {
            EXPECT_EQ(form->Away1->isChecked(), c.away == 1);
            EXPECT_EQ(form->NotAway1->isChecked(), c.away == 0);
        }
        // Errors sound the error; the away text reaches a private chat that is not shown.
        const bool error = c.line.startsWith("401") || c.line.startsWith("599");
        const bool away = c.line.startsWith("301");
        EXPECT_EQ(sounds.played, error  ? QStringList{"dialog-error"}
                                 : away ? QStringList{"button-pressed"}
                                        : QStringList())
            << c.line.toStdString();
    }
    EXPECT_EQ(LogLines("bob"), QStringList{"[Away] gone fishing"});
    EXPECT_TRUE(LogLines("#a").startsWith("<no log>")); // "mode" in lower case is no mode line
}

TEST_F(ConversationTest, RawLinesAreEchoedToTheErrorLogWithoutPasswords) {
    SetSwitch("DebugInChk", true);
    form->Net().IdIRC1Raw(nullptr, true, "PING :x");
    form->Net().IdIRC1Raw(nullptr, false, "PASS secret");
    SetSwitch("DebugOutChk", true);
    form->Net().IdIRC1Raw(nullptr, false, "PASS secret");
    form->Net().IdIRC1Raw(nullptr, false, "OPER admin hunter2");
    form->Net().IdIRC1Raw(nullptr, false, "001 me :not a rule for outbound lines");
    EXPECT_EQ(
        ErrorLogMessages(),
        (QStringList{"[Raw IN]: PING :x", "[Raw OUT]: PASS ****", "[Raw OUT]: OPER admin ****",
                     "[Raw OUT]: 001 me :not a rule for outbound lines"}));
    EXPECT_FALSE(StatusLines().contains("*** not a rule for outbound lines"));
}

// With raw logging on, a server that never stops talking cannot fill the disk: the error log is
// cut at its limit with one older file kept, and both are their owner's alone.
TEST_F(ConversationTest, RawLoggingOfAnEndlessServerKeepsTheErrorLogBounded) {
    SetSwitch("DebugInChk", true);
    const QString line = ":irc.test 999 me :" + QString(80, 'c');
    const qint64 most = TErrorLog::kMostBytes;
    for (qint64 logged = 0; logged < most + most / 4; logged += line.size()) {
        form->Net().IdIRC1Raw(nullptr, true, line);
    }
    const QFileInfo log(folder.FilePath("ERRORLOG.TXT"));
    const QFileInfo older(folder.FilePath("ERRORLOG.OLD.TXT"));
    ASSERT_TRUE(older.exists());
    EXPECT_LE(log.size(), most);
    EXPECT_LE(older.size(), most);
    EXPECT_GT(log.size() + older.size(), most);
    for (const QFileInfo& file : {log, older}) {
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
            << file.fileName().toStdString();
    }
    EXPECT_TRUE(
        ErrorLogMessages().first().endsWith("its earlier entries are in ERRORLOG.OLD.TXT."));
}

TEST_F(ConversationTest, ARoomsNamesOverSeveralRepliesMakeOneList) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#big");
    Click("#big");
    QStringList expected;
    for (int line = 0; line < 6; ++line) {
        QStringList names;
        for (int i = 0; i < 100; ++i) {
            const int n = line * 100 + i;
            const QString sign = n % 50 == 0 ? "@" : n % 10 == 0 ? "+" : "";
            names << sign + QString("user%1").arg(n, 3, 10, QLatin1Char('0'));
        }
        expected << names;
        form->Net().IdIRC1Raw(nullptr, true, "353 me = #big :" + names.join(' ') + " ");
    }
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #other :stranger");
    form->Net().IdIRC1Raw(nullptr, true, "366 me #big :End of NAMES list");
    std::sort(expected.begin(), expected.end(), panes::NicknameLess);
    EXPECT_EQ(UserList().size(), 600);
    EXPECT_EQ(UserList(), expected);
    EXPECT_EQ(UserList().front(), "@user000");

    // After the end of the names, the next reply starts the list afresh.
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #big :@me bob");
    EXPECT_EQ(UserList(), (QStringList{"@me", "bob"}));
}

} // namespace

namespace {

TEST_F(ConversationTest, RoomListRepliesFillTheRoomsDialogEvenWhileItIsHidden) {
    const QStringList lines = {
        "321 me Channel :Users  Name",
        "322 me #chat 12 :[+nt] Talk about anything",
        "322 me &local 3 :not a room we list",
        "322 me",
        "322 me #quiet 0 :",
        "322 me #nodesc 4",
        // Names a JOIN would read as several rooms, or that are too long for one
        "322 me #a,#evil 5 :two rooms in one",
        "322 me #bell\a 1 :",
        "322 me #" + QString(200, 'x') + " 1 :",
        "323 me :End of LIST",
    };
    form->Net().IdIRC1Raw(nullptr, true, lines[0]);
    EXPECT_TRUE(form->RoomsForm->IsListing());
    for (const QString& line : lines.mid(1)) {
        form->Net().IdIRC1Raw(nullptr, true, line);
    }
    EXPECT_FALSE(form->RoomsForm->IsListing());
    EXPECT_EQ(form->RoomsForm->RowTexts(0), (QStringList{"#chat ", "#quiet ", "#nodesc "}));
    EXPECT_EQ(form->RoomsForm->RowTexts(1), (QStringList{"12 ", "0 ", ""}));
    EXPECT_EQ(form->RoomsForm->RowTexts(2), (QStringList{"Talk about anything", "", "4"}));
}

// A listing the server refuses ends the dialog's listing state; other errors leave it.
TEST_F(ConversationTest, ARefusedRoomListingEndsTheListingWithAStatusLine) {
    SetSwitch("SndErrorChk", true);
    TRoomsForm& rooms = *form->RoomsForm;
    struct Case {
        QStringList lines; // after Refresh (not connected: nothing is sent)
        bool listing;      // afterwards
        QStringList status;
        QStringList rows = {};
    };
    const Case cases[] = {
        {{"402 me b* :No such server"},
         false,
         {"*** Room List Refused - 402 me b* :No such server"}},
        {{"461 me LIST :Not enough parameters"},
         false,
         {"*** Room List Refused - 461 me LIST :Not enough parameters"}},
        {{"263 me LIST :Server load is temporarily too heavy"},
         false,
         {"*** Room List Refused - 263 me LIST :Server load is temporarily too heavy"}},
        // Cut short after some rows: the rows received stay.
        {{"321 me Channel :Users  Name", "322 me #a 3 :first", "416 me list :Output too large"},
         false,
         {"*** Room List Refused - 416 me list :Output too large"},
         {"#a "}},
        // Replies to other commands.
        {{"401 me bob :No such nick"}, true, {"*** Command Error - 401 me bob :No such nick"}},
        {{"263 me WHO :Server load is temporarily too heavy"}, true, {}},
    };
    for (const Case& c : cases) {
        rooms.RefreshBtnClick();
        ASSERT_TRUE(rooms.IsListing());
        const int before = StatusLines().size();
        sounds.played.clear();
        for (const QString& line : c.lines) {
            form->Net().IdIRC1Raw(nullptr, true, line);
        }
        const std::string what = c.lines.last().toStdString();
        EXPECT_EQ(rooms.IsListing(), c.listing) << what;
        EXPECT_EQ(rooms.RefreshBtn->isEnabled(), !c.listing) << what;
        EXPECT_EQ(rooms.SearchBtn->isEnabled(), !c.listing) << what;
        EXPECT_EQ(rooms.windowTitle(), c.listing ? "Chat Rooms - Updating..." : "Chat Rooms");
        EXPECT_EQ(rooms.RowTexts(0), c.rows) << what;
        EXPECT_EQ(StatusLines().mid(before), c.status) << what;
        if (!c.status.isEmpty()) {
            EXPECT_EQ(StatusLineColour(c.status.last()), Setting("ColLocalStatus"));
            EXPECT_EQ(sounds.played, QStringList{"dialog-error"}) << what;
        }
    }

    // With no listing under way, a "no such server" is an ordinary command error.
    form->Net().IdIRC1Raw(nullptr, true, "323 me :End of LIST");
    const int before = StatusLines().size();
    form->Net().IdIRC1Raw(nullptr, true, "402 me b* :No such server");
    EXPECT_EQ(StatusLines().mid(before),
              QStringList{"*** Command Error - 402 me b* :No such server"});
}

TEST_F(ConversationTest, TheNamesOfAnEndedConnectionAreNotAddedTo) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #a :@me bob"); // its end never came
    form->GoDisconnect();
    form->Net().IdIRC1Raw(nullptr, true, "353 me = #a :@me carol");
    EXPECT_EQ(UserList(), (QStringList{"@me", "carol"}));
}

} // namespace
