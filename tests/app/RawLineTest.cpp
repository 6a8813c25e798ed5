// The server's replies read from raw lines: what each one shows, ticks, lists or ends.
#include "ConversationFixture.h"

#include "IdIRC.h"
#include "RoomsListUnit.h"

#include <QAction>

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
    form->IdIRC1->SetHost("irc.test");
    const RawCase cases[] = {
        {"001 me :Welcome to the net", {"*** Welcome to the net"}, "ColRemoteStatus"},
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
        {"600 x", {}, {}},
        {"mode #a +o bob", {}, {}},
        {"433 * me :Nickname is already in use",
         {"*** ERROR 433 * me :Nickname is already in use"},
         "ColLocalStatus",
         "Norvale IRC - Not Connected"},
    };
    for (const RawCase& c : cases) {
        const int before = StatusLines().size();
        const QString caption = form->windowTitle();
        sounds.played.clear();
        form->IdIRC1Raw(nullptr, true, c.line);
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
    form->IdIRC1Raw(nullptr, true, "PING :x");
    form->IdIRC1Raw(nullptr, false, "PASS secret");
    SetSwitch("DebugOutChk", true);
    form->IdIRC1Raw(nullptr, false, "PASS secret");
    form->IdIRC1Raw(nullptr, false, "OPER admin hunter2");
    form->IdIRC1Raw(nullptr, false, "001 me :not a rule for outbound lines");
    EXPECT_EQ(
        ErrorLogMessages(),
        (QStringList{"[Raw IN]: PING :x", "[Raw OUT]: PASS ****", "[Raw OUT]: OPER admin ****",
                     "[Raw OUT]: 001 me :not a rule for outbound lines"}));
    EXPECT_FALSE(StatusLines().contains("*** not a rule for outbound lines"));
}

TEST_F(ConversationTest, ARoomsNamesOverSeveralRepliesMakeOneList) {
    form->IdIRC1Join(nullptr, "me", "h", "#big");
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
        form->IdIRC1Raw(nullptr, true, "353 me = #big :" + names.join(' ') + " ");
    }
    form->IdIRC1Raw(nullptr, true, "353 me = #other :stranger");
    form->IdIRC1Raw(nullptr, true, "366 me #big :End of NAMES list");
    std::sort(expected.begin(), expected.end(), panes::NicknameLess);
    EXPECT_EQ(UserList().size(), 600);
    EXPECT_EQ(UserList(), expected);
    EXPECT_EQ(UserList().front(), "@user000");

    // After the end of the names, the next reply starts the list afresh.
    form->IdIRC1Raw(nullptr, true, "353 me = #big :@me bob");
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
        "323 me :End of LIST",
    };
    form->IdIRC1Raw(nullptr, true, lines[0]);
    EXPECT_TRUE(form->RoomsForm->IsListing());
    for (const QString& line : lines.mid(1)) {
        form->IdIRC1Raw(nullptr, true, line);
    }
    EXPECT_FALSE(form->RoomsForm->IsListing());
    EXPECT_EQ(form->RoomsForm->RowTexts(0), (QStringList{"#chat ", "#quiet ", "#nodesc "}));
    EXPECT_EQ(form->RoomsForm->RowTexts(1), (QStringList{"12 ", "0 ", ""}));
    EXPECT_EQ(form->RoomsForm->RowTexts(2), (QStringList{"Talk about anything", "", "4"}));
}

} // namespace
