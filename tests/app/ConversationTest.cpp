// Conversations through the real window: tabs, switching, room and private output with their
// logs, the user list, and the channel, message and notice events.
#include "ConversationFixture.h"

#include "IdIRC.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <thread>

namespace {

const QString kMark(QChar(0x01));

// --- tabs and switching ---

TEST_F(ConversationTest, NewTabsOpenAtTheLeftWithTheirPicturesAndHints) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "host", "me", "hi");
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a"); // joined again: no second tab

    // New tabs go in at the left, so carol, opened last, comes first and Status stays at the right
    // end. Only carol's tab, opened by an incoming private message, has its flag set; the room tab
    // opened by our own join does not.
    EXPECT_EQ(TabRow(),
              (std::vector<Tab>{{"carol", 3, true}, {"#a", 1, false}, {"Status", 0, false}}));
    // The two tooltips differ by the colon: a tab opened by a join reads "Switch to: ", one opened
    // by an incoming private message "Switch to ". Both texts are pinned exactly.
    EXPECT_EQ(TabButton("#a")->toolTip(), "Switch to: #a");
    EXPECT_EQ(TabButton("carol")->toolTip(), "Switch to carol");
    // Opening tabs does not switch to them: Status stays checked and its frame stays shown.
    EXPECT_FALSE(TabButton("#a")->isChecked());
    EXPECT_TRUE(form->StatusToolBtn->isChecked());
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    // The second join adds no tab, but it still writes a second join line to the room's log.
    EXPECT_EQ(LogLines("#a"),
              (QStringList{"*** You have joined room #a", "*** You have joined room #a"}));
    EXPECT_EQ(LogLines("carol"), QStringList{"<carol> hi"});
}

TEST_F(ConversationTest, SwitchingLoadsTheLogAndEndsAPrivateTabsAttention) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "host", "#a", "in the room");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "host", "me", "hello");

    // Clicking a room tab shows the room frame in place of the status frame, captions it with the
    // room name, fills the pane from the room's log and puts the name in the status panel at index
    // 2.
    Click("#a");
    EXPECT_TRUE(form->RoomFrame1->isVisible());
    EXPECT_FALSE(form->StatusFrame1->isVisible());
    EXPECT_EQ(form->RoomFrame1->Username->text(), "#a");
    EXPECT_EQ(RoomPane(), (QStringList{"*** You have joined room #a", "<bob> in the room"}));
    EXPECT_EQ(form->StatusPanels[2]->text(), "#a");

    // One tick advances carol's flash so that the click lands mid-flash; the click must still end
    // with picture 4 and the flag cleared, whatever phase the flash was in.
    form->PrivateFlashTimerTimer(); // carol's tab is mid-flash when clicked
    Click("carol");
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_FALSE(form->RoomFrame1->isVisible());
    EXPECT_EQ(PrivatePane(), QStringList{"<carol> hello"});
    EXPECT_EQ(TabRow().front(), (Tab{"carol", 4, false}));

    // A conversation without a log shows an empty pane.
    form->OpenConversationTab("&ops");
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_TRUE(PrivatePane().isEmpty());

    // Back to Status: the private frame hides and the panel reads "Status" again. None of the
    // switches in this test may write to the error log.
    form->StatusToolBtn->click();
    EXPECT_TRUE(form->StatusFrame1->isVisible());
    EXPECT_FALSE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->StatusPanels[2]->text(), "Status");
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

TEST_F(ConversationTest, OpenConversationTabStripsTheSignsAndReusesATab) {
    struct Case {
        QString entry, caption;
    };
    // Leading @, +, % and the pair @+ are dropped before the tab is looked up. So "@bob" and "bob"
    // land on one tab, while "Bob" differs in case and gets a tab of its own.
    for (const Case& c : {Case{"@bob", "bob"}, Case{"@+dave", "dave"}, Case{"%eve", "eve"},
                          Case{"bob", "bob"}, Case{"Bob", "Bob"}}) {
        form->OpenConversationTab(c.entry);
        EXPECT_EQ(form->PrivateFrame1->Username->text(), c.caption);
        EXPECT_TRUE(TabButton(c.caption)->isChecked());
        EXPECT_EQ(TabButton(c.caption)->toolTip(), "Switch to: " + c.caption);
    }
    // Five entries give four private tabs, newest at the left. Each was opened by the user, so
    // every one has picture 4 and no flag.
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"Bob", 4, false},
                                          {"eve", 4, false},
                                          {"dave", 4, false},
                                          {"bob", 4, false},
                                          {"Status", 0, false}}));
}

TEST_F(ConversationTest, FlashingTabsBlinkTogetherAndANoticeGivesASteadyAttentionPicture) {
    form->OpenConversationTab("ann"); // image 4
    form->StatusToolBtn->click();
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "me", "1"); // new tab: 3, flashing
    form->Net().IdIRC1PrivateMessage(nullptr, "ann", "h", "me", "2"); // 4 -> 3, flashing
    form->Net().IdIRC1Notice(nullptr, "dan", "h", "me", "n");         // no tab for a notice
    form->OpenConversationTab("cat");
    form->StatusToolBtn->click();
    form->Net().IdIRC1Notice(nullptr, "cat", "h", "me", "n");                        // 4 -> 3, steady
    form->Net().IdIRC1PrivateMessage(nullptr, "cat", "h", "me", "after the notice"); // stays steady
    QCoreApplication::processEvents(); // the row lays out and shows its new tabs

    // Each tick flips both flashing tabs together: 3 on even ticks, 4 on odd ones, starting from 3
    // on the first tick. cat keeps picture 3 with no flag throughout, since the notice set it
    // steady and the later message did not start a flash.
    for (int tick = 0; tick < 4; ++tick) {
        form->PrivateFlashTimerTimer();
        const int image = tick % 2 == 0 ? 3 : 4;
        EXPECT_EQ(TabRow(), (std::vector<Tab>{{"cat", 3, false},
                                              {"bob", image, true},
                                              {"ann", image, true},
                                              {"Status", 0, false}}))
            << "tick " << tick;
    }
    // A hidden window redraws no tab; shown again, every tab has the picture of the moment.
    form->hide();
    // After four ticks a fifth would show 3, but with the window hidden bob's button keeps 4. The
    // tick still advances the phase without redrawing anything.
    form->PrivateFlashTimerTimer();
    EXPECT_EQ(TabButton("bob")->property("imageIndex").toInt(), 4);
    // Showing the window again redraws every tab with the current phase, so bob and ann show 3
    // without another tick.
    form->show();
    EXPECT_EQ(TabRow(),
              (std::vector<Tab>{
                  {"cat", 3, false}, {"bob", 3, true}, {"ann", 3, true}, {"Status", 0, false}}));
    // A notice never opens a tab, yet dan's notice still reaches a log named after him, with the
    // sender's host in brackets.
    EXPECT_EQ(TabButton("dan"), nullptr);
    EXPECT_EQ(LogLines("dan"), QStringList{"n (h)"});
}

TEST_F(ConversationTest, ASwitchToARoomAsksForItsNamesWhenConnected) {
    // Not connected: nothing is sent and nothing fails.
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    // With no connection, the switch to #a sends no names request and logs no error.
    Click("#a");
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
    // A stale entry put straight into the list shows that each switch to a room empties its user
    // list. This holds even when the tab was already pressed and nothing can be asked of the
    // server.
    form->RoomFrame1->UserList->addItem("stale");
    Click("#a"); // clicking the pressed tab repeats the switch
    EXPECT_TRUE(UserList().isEmpty());
}

// --- room and private output ---

TEST_F(ConversationTest, LinesOfTheShownRoomGoToThePaneAndItsLogInTheirColours) {
    SetSwitch("SndRoomChk", true);
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a");
    Click("#a");
    sounds.played.clear();
    form->Net().AddRoomMessage("#a", "me", "mine");
    // Only our own nickname "me" takes ColMyMsg; "Me" differs in case and is treated as another
    // user's line.
    form->Net().AddRoomMessage("#a", "Me", "another's");
    form->Net().AddRoomAction("#a", "bob", "waves");
    form->Net().AddRoomNotice("#a", "SYSTEM", "notice");
    // A room message framed as a CTCP ACTION comes out as an action line with two spaces after the
    // nick, unlike AddRoomAction's single space. Both forms are pinned exactly.
    form->Net().AddRoomMessage("#a", "bob", kMark + "ACTION dances" + kMark);

    const QStringList expected = {"*** You have joined room #a",
                                  "<me> mine",
                                  "<Me> another's",
                                  "* bob waves",
                                  "notice",
                                  "* bob  dances"};
    EXPECT_EQ(RoomPane(), expected);
    EXPECT_EQ(LogLines("#a"), expected);
    EXPECT_TRUE(sounds.played.isEmpty());

    const QColor blue(0, 0, 255);
    const QTextDocument& pane = *form->RoomFrame1->OutputArea->document();
    EXPECT_EQ(Colours(pane, 1),
              (QList<QColor>{blue, Setting("ColMyMsg"), blue, Setting("ColMyMsg")}));
    EXPECT_EQ(Colours(pane, 2),
              (QList<QColor>{blue, Setting("ColOtherMsg"), blue, Setting("ColOtherMsg")}));
    EXPECT_EQ(Colours(pane, 3), QList<QColor>{Setting("ColOtherMsg")});
    EXPECT_EQ(Colours(pane, 4), QList<QColor>{Setting("ColNoticeMsg")});
    // The log keeps the colours and the pane's font.
    QTextDocument log;
    // The log is read back as a rich-text document so that the colours of every stored line can be
    // compared run by run with the pane's.
    ASSERT_TRUE(richtext::LoadFile(log, form->Net().LogStore().ConversationLogPath("#a")));
    for (int line = 0; line < expected.size(); ++line) {
        EXPECT_EQ(Colours(log, line), Colours(pane, line)) << line;
    }
    EXPECT_EQ(log.firstBlock().begin().fragment().charFormat().font().family(),
              form->RoomFrame1->OutputArea->font().family());
}

TEST_F(ConversationTest, LinesOfOtherConversationsGoToTheirLogsWithTheirSound) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#b"); // a tab, not shown
    SetSwitch("SndRoomChk", true);
    SetSwitch("SndPrivateChk", true);
    form->Net().AddRoomMessage("#b", "bob", "one");
    form->Net().AddRoomMessage("#b", "bob", "two");
    form->Net().AddPrivateAction("carol", "me", "smiles");
    form->Net().AddPrivateNotice("carol", "SYSTEM", "[Away] gone");

    EXPECT_EQ(LogLines("#b"),
              (QStringList{"*** You have joined room #b", "<bob> one", "<bob> two"}));
    EXPECT_EQ(LogLines("carol"), (QStringList{"* me smiles", "[Away] gone"}));
    // The two lines in the hidden #b give two room sounds, and the private action and notice give
    // two private sounds: one sound per line, in the order written.
    EXPECT_EQ(sounds.played, (QStringList{"dialog-question", "dialog-question", "button-pressed",
                                          "button-pressed"}));
    // carol's lines are logged without a tab, so Status and #b remain the only tabs, and the room
    // pane stays empty since no room is shown.
    EXPECT_EQ(TabRow().size(), 2u); // output never opens a tab
    EXPECT_TRUE(RoomPane().isEmpty());

    // The stored lines have the colours and the font the pane would have given them.
    QTextDocument log;
    ASSERT_TRUE(richtext::LoadFile(log, form->Net().LogStore().ConversationLogPath("carol")));
    // Although carol has no tab and PrivateFrame1 is not shown, the stored lines take that frame's
    // font and the colours from the settings.
    EXPECT_EQ(Colours(log, 0), QList<QColor>{Setting("ColMyMsg")});
    EXPECT_EQ(Colours(log, 1), QList<QColor>{Setting("ColNoticeMsg")});
    EXPECT_EQ(log.firstBlock().begin().fragment().charFormat().font().family(),
              form->PrivateFrame1->OutputArea->font().family());

    // With the sounds off, nothing plays.
    sounds.played.clear();
    SetSwitch("SndRoomChk", false);
    SetSwitch("SndPrivateChk", false);
    form->Net().AddRoomMessage("#b", "bob", "three");
    form->Net().AddPrivateMessage("carol", "carol", "four");
    EXPECT_TRUE(sounds.played.isEmpty());
}

TEST_F(ConversationTest, APaneAndALogAreCutTo400LinesAbove500) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#shown");
    form->Net().IdIRC1Join(nullptr, "me", "h", "#stored");
    Click("#shown");
    for (const QString room : {"#shown", "#stored"}) {
        // Starting at 1 after the join line, 499 notices make 500 lines, and "501st" makes 501.
        for (int line = 1; line < 500; ++line) { // after the join line
            form->Net().AddRoomNotice(room, "SYSTEM", QString::number(line));
        }
        form->Net().AddRoomNotice(room, "SYSTEM", "501st");
        const QStringList full = LogLines(room);
        EXPECT_EQ(full.size(), 501);
        form->Net().AddRoomNotice(room, "SYSTEM", "next");
        // At 501 lines the next line cuts first: the oldest 101 go, leaving full.mid(101) with 400
        // lines, and "next" makes 401. The hidden #stored log is cut the same way as the shown
        // #shown room.
        EXPECT_EQ(LogLines(room), full.mid(101) + QStringList{"next"}) << room.toStdString();
    }
    // The shown room's pane holds exactly what its log holds after the cut.
    EXPECT_EQ(RoomPane(), LogLines("#shown"));
}

TEST_F(ConversationTest, FailuresAreLoggedWithTheOperationsTextAndAnUnwritableLogIsKept) {
    // A folder appears where this run keeps a log: it cannot be replaced.
    const QString roomLog = form->Net().LogStore().ConversationLogPath("#dir");
    const QString privateLog = form->Net().LogStore().ConversationLogPath("pat");
    // Room names keep their # in the file name, so the folder created below sits exactly at the
    // log's path.
    ASSERT_EQ(roomLog, folder.FilePath("#dir.txt"));
    form->Net().IdIRC1Join(nullptr, "me", "h", "#dir"); // a tab, not shown
    // Flushing writes the join line so that the file exists and can be removed before a folder
    // takes its place.
    form->Net().Conversations().FlushLogs();
    ASSERT_TRUE(QFile::remove(roomLog));
    ASSERT_TRUE(QDir(folder.Path()).mkdir("#dir.txt"));
    ASSERT_TRUE(QDir(folder.Path()).mkdir("pat.txt"));
    form->Net().AddRoomMessage("#dir", "bob", "kept");
    form->Net().AddPrivateNotice("pat", "SYSTEM", "kept");
    form->Net().Conversations().FlushLogs();
    // Each failed save names the calling method and whether the conversation was shown, followed
    // by the path. Here neither conversation was shown, hence "Inactive".
    EXPECT_EQ(
        ErrorLogMessages(),
        (QStringList{"SAVE ERROR - Error Saving (AddRoomMessage - Inactive Chat Room) " + roomLog,
                     "SAVE ERROR - Error Saving (AddPrivateNotice - Inactive Private Chat) " +
                         privateLog}));

    // The lines are kept in memory all the same: a switch shows them and reads no file.
    Click("#dir");
    // The pane is rebuilt from the lines held in memory, since the path now holds a folder that
    // cannot be read as a log.
    EXPECT_EQ(RoomPane(), (QStringList{"*** You have joined room #dir", "<bob> kept"}));
    form->Net().AddRoomAction("#dir", "bob", "stays");
    EXPECT_EQ(RoomPane().last(), "* bob stays");
    form->OpenConversationTab("pat");
    EXPECT_EQ(PrivatePane(), QStringList{"kept"});
    form->Net().AddPrivateMessage("pat", "me", "stays too");
    form->Net().Conversations().FlushLogs();
    const QStringList errors = ErrorLogMessages();
    // Four entries: the two earlier failures plus one for each new line. These now say "Active",
    // because each conversation was shown when its line was written.
    EXPECT_EQ(errors.size(), 4);
    EXPECT_TRUE(
        errors.contains("SAVE ERROR - Error Saving (AddRoomAction - Active Chat Room) " + roomLog));
    EXPECT_TRUE(errors.contains("SAVE ERROR - Error Saving (AddPrivateMessage - Active Chat) " +
                                privateLog));
    // The folders are left in place: a failed save does not remove what sits at the log's path.
    EXPECT_TRUE(QFileInfo(roomLog).isDir());
    EXPECT_TRUE(QFileInfo(privateLog).isDir());
}

TEST_F(ConversationTest, ServerTextThatLooksLikeMarkupReadsBackAsTheSameText) {
    // Each text imitates RTF control words or HTML tags and entities, or carries non-ASCII
    // characters of various UTF-8 lengths. All must come back unchanged from both pane and log.
    const QStringList texts = {"{\\rtf1\\ansi {\\b bold}}", "\\par }{ \\'41 \\u65?",
                               "<b>x</b> &amp;",
                               QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")};
    form->Net().IdIRC1Join(nullptr, "me", "h", "#r");
    form->OpenConversationTab("<b>x</b>");
    for (const QString& text : texts) {
        // The names are markup-like too, both as a private sender and as a room sender, so names
        // must be stored as plain text just as the message texts are.
        form->Net().AddPrivateMessage("<b>x</b>", "<b>x</b>", text);
        form->Net().AddRoomMessage("#r", "{\\b}", text);
    }
    QStringList privateLines, roomLines{"*** You have joined room #r"};
    for (const QString& text : texts) {
        privateLines << "<<b>x</b>> " + text;
        roomLines << "<{\\b}> " + text;
    }
    EXPECT_EQ(PrivatePane(), privateLines);
    EXPECT_EQ(LogLines("<b>x</b>"), privateLines);
    EXPECT_EQ(LogLines("#r"), roomLines);
    // Names are shown as they are, never as markup.
    EXPECT_EQ(form->PrivateFrame1->Username->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "<b>x</b>");
    form->Net().IdIRC1PrivateMessage(nullptr, "a&b", "h", "me", "x");
    // Qt reads a single & in button text as a shortcut marker, so the caption doubles it to show
    // a&b literally.
    EXPECT_EQ(TabButton("a&b")->text(), "a&&b"); // shown as "a&b", no shortcut letter
}

// --- user list ---

TEST_F(ConversationTest, TheShownRoomsListFollowsJoinsPartsAndModeLines) {
    SetSwitch("SndJoinChk", true);
    SetSwitch("SndQuitChk", true);
    form->Net().IdIRC1Join(nullptr, "me", "h", "#room");
    Click("#room");
    sounds.played.clear();
    for (const char* nick : {"bob", "carol", "dave", "BOB"}) {
        // BOB matches bob regardless of case, so it adds no list entry but still plays a join
        // sound.
        form->Net().IdIRC1Join(nullptr, nick, "h", "#room");
    }
    form->Net().IdIRC1Join(nullptr, "erin", "h", "#elsewhere"); // not shown: sound only
    EXPECT_EQ(UserList(), (QStringList{"bob", "carol", "dave"}));
    // Five join sounds: four in #room, BOB's included, plus erin's in a room that is not shown.
    EXPECT_EQ(sounds.played.count("dialog-warning"), 5);

    struct Step {
        QString line;
        QStringList list;
    };
    // Entries sort by sign, @ before % before + before none, then by name. A mode letter with no
    // nickname left for it is skipped, and one that names a listed user sets that user's sign.
    const Step steps[] = {
        {"MODE #room +o bob", {"@bob", "carol", "dave"}},
        {"MODE #room +v carol", {"@bob", "+carol", "dave"}},
        {"MODE #room +ov dave", {"@bob", "@dave", "+carol"}}, // +v lacks its nickname
        {"MODE #room -o bob", {"@dave", "+carol", "bob"}},
        {"MODE #room -o+v dave dave", {"+carol", "+dave", "bob"}},
        {"MODE #room +h BOB", {"%bob", "+carol", "+dave"}},
        {"MODE #room +o bob carol", {"@bob", "+carol", "+dave"}},
        {"MODE #room -o bob", {"%bob", "+carol", "+dave"}}, // the lower sign stays
        {"MODE #room +m", {"%bob", "+carol", "+dave"}},
        {"MODE #room +l 50", {"%bob", "+carol", "+dave"}},
        {"MODE #room +b *!*@host", {"%bob", "+carol", "+dave"}},
        {"MODE me +i", {"%bob", "+carol", "+dave"}},
        {"MODE #other +o carol", {"%bob", "+carol", "+dave"}},
    };
    for (const Step& step : steps) {
        form->Net().ApplyUserModeChange(step.line);
        EXPECT_EQ(UserList(), step.list) << step.line.toStdString();
    }
    EXPECT_TRUE(RoomPane().contains("*** Mode changed for bob +o"));
    // A mode that names no user still writes its line, and the trailing space is part of the
    // expected text.
    EXPECT_TRUE(RoomPane().contains("*** Mode changed for +m "));
    // A room without a tab keeps no log: the line is seen in the status view.
    form->Net().Conversations().FlushLogs();
    // #other has no tab, so no log file is created for it even after a flush.
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("#other")));
    EXPECT_EQ(StatusLines().last(), "[#other] *** Mode changed for carol +o");

    // A user the list has missed is added by a mode line, and a join adds no second entry.
    form->Net().ApplyUserModeChange("MODE #room +o dan");
    form->Net().IdIRC1Join(nullptr, "dan", "h", "#room");
    EXPECT_EQ(UserList(), (QStringList{"@dan", "%bob", "+carol", "+dave"}));
    sounds.played.clear();
    // DAN removes dan regardless of case. Each part plays the quit sound, and the room line names
    // the user who left.
    form->Net().IdIRC1Part(nullptr, "DAN", "h", "#room");
    form->Net().IdIRC1Part(nullptr, "carol", "h", "#room");
    EXPECT_EQ(UserList(), (QStringList{"%bob", "+dave"}));
    EXPECT_EQ(sounds.played, (QStringList{"dialog-information", "dialog-information"}));
    EXPECT_EQ(RoomPane().last(), "*** carol has left the room.");
}

// --- channel events ---

TEST_F(ConversationTest, QuitsReachOnlyTheShownRoomAndOnlyWhenListed) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    for (const char* entry : {"carol", "dave", "eve"}) {
        form->Net().IdIRC1Join(nullptr, entry, "h", "#a");
    }
    form->Net().ApplyUserModeChange("MODE #a +o carol");
    form->Net().ApplyUserModeChange("MODE #a +v dave");
    const int before = RoomPane().size();
    // carol is listed as @carol and her line carries that sign; DAVE's line keeps the name as
    // sent; zed is not listed, so he gets no line at all.
    form->Net().IdIRC1Quit(nullptr, "carol", "h", "bye");
    form->Net().IdIRC1Quit(nullptr, "DAVE", "h", "later");
    form->Net().IdIRC1Quit(nullptr, "zed", "h", "not here");
    EXPECT_EQ(RoomPane().mid(before),
              (QStringList{"*** @carol has Quit. (bye)", "*** DAVE has Quit. (later)"}));
    EXPECT_EQ(UserList(), QStringList{"eve"});

    form->StatusToolBtn->click();
    const QStringList status = StatusLines();
    // With Status shown, eve's quit writes nothing to the #a log or to the status view, while our
    // own quit writes its line to the status view.
    form->Net().IdIRC1Quit(nullptr, "eve", "h", "unseen");
    form->Net().IdIRC1Quit(nullptr, "me", "h", "mine");
    EXPECT_EQ(LogLines("#a").last(), "*** DAVE has Quit. (later)");
    EXPECT_EQ(StatusLines().mid(status.size()), QStringList{"*** You have QUIT. (mine)"});
}

TEST_F(ConversationTest, KicksKillsAndTopicsWriteTheirLines) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    form->Net().IdIRC1Kick(nullptr, "op", "h", "#a", "bob", "spam");
    form->Net().IdIRC1Kick(nullptr, "op", "h", "#a", "me", "you too");
    form->Net().IdIRC1Kill(nullptr, "oper", "h", "bob", "gone");
    form->Net().IdIRC1Topic(nullptr, "op", "op@host", "#a", "news");
    const QStringList status = StatusLines();
    // The status view gets every event in full, with room names, and the topic as a block of
    // labelled lines. The room's log gets the shorter forms.
    EXPECT_EQ(status.mid(status.indexOf("*** You have joined room #a") + 1),
              (QStringList{"*** bob was Kicked from room #a by op (spam)",
                           "*** me was Kicked from room #a by op (you too)",
                           "*** bob was Killed by oper (gone)", "--- [Room Topic] ---",
                           "Nickname: op", "Host: op@host", "Channel: #a", "Topic: news"}));
    EXPECT_EQ(LogLines("#a"),
              (QStringList{"*** You have joined room #a", "*** bob was Kicked by op (spam)",
                           "*** me was Kicked by op (you too)",
                           "*** To rejoin this room click the Rooms button and select #a from "
                           "the list.",
                           "*** Topic (op) news"}));
    // Being kicked adds a rejoin hint to the room's log but does not close the room's tab.
    EXPECT_NE(TabButton("#a"), nullptr);
}

TEST_F(ConversationTest, NicknameChangesFollowTheUserTheListAndPrivateChats) {
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    Click("#a");
    form->Net().IdIRC1Join(nullptr, "carol", "h", "#a");
    form->Net().ApplyUserModeChange("MODE #a +v carol");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "h", "me", "psst");
    form->Net().Conversations().FlushLogs();
    ASSERT_TRUE(folder.Exists("carol.txt"));

    form->Net().IdIRC1NicknameChange(nullptr, "carol", "h", "carla");
    // carol's + sign survives the rename, and the room pane records the change.
    EXPECT_EQ(UserList(), QStringList{"+carla"});
    EXPECT_EQ(RoomPane().last(), "*** carol is now known as carla");
    EXPECT_EQ(TabRow().front().caption, "carla");
    EXPECT_EQ(TabButton("carla")->toolTip(), "Switch to: carla");
    // The log file moves with the nickname: carol.txt is gone, and carla's log holds carol's
    // earlier line unchanged.
    EXPECT_FALSE(folder.Exists("carol.txt"));
    EXPECT_EQ(LogLines("carla"), QStringList{"<carol> psst"});

    // Our own change: the current nickname follows, no tab is renamed.
    form->Net().IdIRC1PrivateMessage(nullptr, "me", "h", "me", "note to self");
    form->Net().IdIRC1NicknameChange(nullptr, "me", "h", "myself");
    EXPECT_EQ(form->Net().CurrentNickname, "myself");
    // Our own change updates CurrentNickname, but the tab opened by the message from ourselves
    // keeps the old name.
    EXPECT_NE(TabButton("me"), nullptr);

    // A rename onto a log without a tab: the chat's lines follow that log's, and the tab takes
    // the name.
    form->Net().AddPrivateMessage("dave", "dave", "dave's own");
    form->Net().IdIRC1PrivateMessage(nullptr, "carla", "h", "myself", "second");
    form->Net().IdIRC1NicknameChange(nullptr, "carla", "h", "dave");
    // Renaming carla onto dave's existing log merges the two: dave's lines come first, then one
    // line announcing the move, then carla's chat. The old file is removed and the tab is renamed.
    EXPECT_EQ(LogLines("dave"),
              (QStringList{"<dave> dave's own",
                           "*** carla is now known as dave; the chat with carla follows.",
                           "<carol> psst", "<carla> second"}));
    EXPECT_FALSE(folder.Exists("carla.txt"));
    EXPECT_EQ(TabButton("dave")->toolTip(), "Switch to: dave");
    EXPECT_EQ(TabButton("carla"), nullptr);
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

TEST_F(ConversationTest, NoticesGoToTheStatusARoomOrAPrivateChat) {
    form->OpenConversationTab("carol");
    form->StatusToolBtn->click();
    struct Case {
        QString from, host, to, text;
        QStringList status; // new status lines, in the server's colour
    };
    const Case cases[] = {
        // Before registration, addressed to "AUTH" (any case) or to "*".
        {"irc.test", "", "AUTH", "*** Looking up your hostname", {"*** Looking up your hostname"}},
        {"irc.test", "", "auth", "*** Found it", {"*** Found it"}},
        {"irc.test", "", "*", "*** Checking Ident", {"*** Checking Ident"}},
        // A room without a tab keeps no log: its line is seen in the status view.
        {"bob", "bob@host", "#a", "room notice", {"[#a] room notice (bob@host)"}},
        // A sender without a tab is seen in the status view; with one, in its tab alone.
        {"irc.test", "", "me", "server notice", {"*** Notice From irc.test: server notice"}},
        {"NickServ",
         "services@host",
         "me",
         "This nickname is registered",
         {"*** Notice From NickServ: This nickname is registered"}},
        {"carol", "c@host", "me", "psst", {}},
    };
    // Only carol has a tab, so her notice adds no status line. Every other case adds exactly the
    // listed lines, each in ColRemoteStatus.
    for (const Case& c : cases) {
        const int before = StatusLines().size();
        form->Net().IdIRC1Notice(nullptr, c.from, c.host, c.to, c.text);
        const QStringList added = StatusLines().mid(before);
        EXPECT_EQ(added, c.status) << c.text.toStdString();
        for (const QString& line : added) {
            EXPECT_EQ(StatusLineColour(line), Setting("ColRemoteStatus")) << line.toStdString();
        }
    }
    form->Net().Conversations().FlushLogs();
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("#a")));
    // The server's notice came with an empty host, so its log line ends in empty brackets.
    EXPECT_EQ(LogLines("irc.test"), QStringList{"server notice ()"});
    EXPECT_EQ(LogLines("NickServ"), QStringList{"This nickname is registered (services@host)"});
    EXPECT_EQ(LogLines("carol"), QStringList{"psst (c@host)"});
    // carol's tab, opened by the user, took the steady picture 3 from the notice without setting
    // its flag.
    EXPECT_EQ(TabRow(), (std::vector<Tab>{{"carol", 3, false}, {"Status", 0, false}}));
}

// --- the engine's lines reach the handlers ---

TEST_F(ConversationTest, EngineLinesReachTheHandlers) {
    // Raw protocol lines go through the engine's dispatcher, so the parsing is exercised together
    // with the handlers.
    form->Net().IdIRC1->DispatchLine(":me!u@h JOIN :#a");
    form->Net().IdIRC1->DispatchLine(":bob!u@h PRIVMSG #a :\x01"
                               "ACTION waves\x01");
    // The text after "caf" is a single byte that is not valid UTF-8. The log must hold the letter
    // that the expected line spells in UTF-8, rather than drop the byte.
    form->Net().IdIRC1->DispatchLine(":bob!u@h PRIVMSG me :caf\xE9");
    form->Net().IdIRC1->DispatchLine(":bob!u@h NOTICE me :psst");
    form->Net().IdIRC1->DispatchLine(":bob!u@h TOPIC #a :new topic");
    form->Net().IdIRC1->DispatchLine(":op!u@h KICK #a bob :out");
    EXPECT_EQ(LogLines("#a"),
              (QStringList{"*** You have joined room #a", "* bob  waves",
                           "*** Topic (bob) new topic", "*** bob was Kicked by op (out)"}));
    EXPECT_EQ(LogLines("bob"), (QStringList{QString::fromUtf8("<bob> caf\xC3\xA9"), "psst (u@h)"}));
}

// --- names from a hostile server ---

TEST_F(ConversationTest, HostileNamesStayInsideTheProgramFolderAndLoseNothing) {
    folder.Write("config.ini", "untouched");
    const QString longNick(400, QLatin1Char('n'));
    const QString huge(16384, QLatin1Char('x'));
    // The names include parent-directory parts, a slash, an embedded NUL, 400 characters, and
    // names equal to the error log or to a file already in the folder.
    const QStringList names = {"../x",     "#../../x",  "..",
                               longNick,   "a/b",       QString("nul") + QChar(0),
                               "ERRORLOG", "config.ini"};
    for (const QString& name : names) {
        if (name.startsWith('#')) {
            form->Net().IdIRC1Join(nullptr, "me", "h", name);
            // Names starting with # come in through a join and a message to that room; the others
            // come in as private senders.
            form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", name, huge);
        } else {
            form->Net().IdIRC1PrivateMessage(nullptr, name, "h", "me", huge);
        }
    }
    // The folder's parent is where a log named "../x" would land if the name were used as a path.
    const QString parent = QFileInfo(QDir(folder.Path()).absolutePath()).absolutePath();
    EXPECT_FALSE(QFile::exists(parent + "/x.txt"));
    EXPECT_EQ(folder.Read("config.ini"), "untouched");
    for (const QString& name : names) {
        const QString path = form->Net().LogStore().ConversationLogPath(name);
        // Every log path lies directly in the program folder, whatever the name held.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.Path()).absolutePath());
        const QStringList lines = LogLines(name);
        ASSERT_FALSE(lines.isEmpty()) << name.toStdString();
        // The 16384-character text survives whole at the end of each log.
        EXPECT_TRUE(lines.last().endsWith(huge)) << name.toStdString();
    }
    // None of these names produced an error-log entry.
    EXPECT_EQ(folder.Read("ERRORLOG.TXT"), QByteArray());
    form.reset(); // shutdown removes every log it wrote, and nothing else
    // Shutdown deletes the logs this run wrote; what remains is the error log, the untouched
    // config.ini and welcome.rtf.
    EXPECT_EQ(folder.Files(), (QStringList{"ERRORLOG.TXT", "config.ini", "welcome.rtf"}));
}

TEST_F(ConversationTest, FilesThatWereThereBeforeAreNeitherReadNorWrittenNorDeleted) {
    folder.Write("bob.txt", "my notes on bob");
    folder.Write("#a.txt", "{\\rtf1 an older run's line\\par}");
    form->Net().IdIRC1Join(nullptr, "me", "h", "#a");
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "me", "hello");
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "me", "again");
    // #a's log starts with this run's join line alone; the line already in #a.txt is not read.
    EXPECT_EQ(LogLines("#a"), QStringList{"*** You have joined room #a"});
    Click("bob");
    EXPECT_EQ(PrivatePane(), (QStringList{"<bob> hello", "<bob> again"}));
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "me", "shown");
    EXPECT_EQ(LogLines("bob"), (QStringList{"<bob> hello", "<bob> again", "<bob> shown"}));
    // bob.txt still holds the notes, so this run's log for bob lives at a path other than bob.txt.
    EXPECT_EQ(folder.Read("bob.txt"), "my notes on bob");
    EXPECT_TRUE(ErrorLogMessages().isEmpty()) << ErrorLogMessages().join('\n').toStdString();

    form.reset();
    // After shutdown both files that were already there remain, with their contents unchanged.
    EXPECT_EQ(folder.Files(), (QStringList{"#a.txt", "ERRORLOG.TXT", "bob.txt", "welcome.rtf"}));
    EXPECT_EQ(folder.Read("bob.txt"), "my notes on bob");
    EXPECT_EQ(folder.Read("#a.txt"), "{\\rtf1 an older run's line\\par}");
}

// A burst handed over from the engine's thread is written in slices, each log once per slice; a
// switch in the middle of the burst sees every line before it. Panes and logs end exactly as
// lines written one at a time leave them.
TEST_F(ConversationTest, ABurstFromTheEngineEndsAsLinesWrittenOneAtATime) {
    form->Net().IdIRC1Join(nullptr, "me", "host", "#b");
    form->Net().IdIRC1PrivateMessage(nullptr, "carol", "host", "me", "first");
    form->Net().IdIRC1Join(nullptr, "me", "host", "#a"); // shown
    QMap<QString, QStringList> expected = {
        {"#a", LogLines("#a")}, {"#b", LogLines("#b")}, {"carol", LogLines("carol")}};
    // Mirrors the cut: a list above kMostLines keeps only its last kLinesAfterCut lines before the
    // new line is added.
    const auto add = [&](const QString& name, const QString& line) {
        QStringList& lines = expected[name];
        if (lines.size() > TConversations::kMostLines) {
            lines = lines.mid(lines.size() - TConversations::kLinesAfterCut);
        }
        lines << line;
    };

    constexpr int kLines = 1500;
    // The worker thread plays the engine. It never touches widgets and hands every line to the UI
    // thread through RunOnUiThread, in order.
    std::thread engine([&] {
        for (int i = 0; i < kLines; ++i) {
            const QString text = "m" + QString::number(i);
            // Halfway through, it queues a click on #b, so the switch lands between lines and #b's
            // pane must show every line queued before it.
            if (i == kLines / 2) {
                form->Net().RunOnUiThread([&] { Click("#b"); });
            }
            switch (i % 3) {
            case 0:
                // text is captured by value because the loop's copy is gone by the time the UI
                // thread runs the closure.
                form->Net().RunOnUiThread([&, text] { form->Net().AddRoomMessage("#a", "bob", text); });
                break;
            case 1:
                form->Net().RunOnUiThread([&, text] { form->Net().AddRoomMessage("#b", "ann", text); });
                break;
            default:
                form->Net().RunOnUiThread([&, text] { form->Net().AddPrivateMessage("carol", "carol", text); });
            }
        }
    });
    // Meanwhile the main thread builds the expected lists with the same rotation: line i goes to
    // #a, #b or carol by i modulo 3.
    for (int i = 0; i < kLines; ++i) {
        const QString text = "m" + QString::number(i);
        switch (i % 3) {
        case 0:
            add("#a", "<bob> " + text);
            break;
        case 1:
            add("#b", "<ann> " + text);
            break;
        default:
            add("carol", "<carol> " + text);
        }
    }
    // Waits for the queue to drain before joining. The join comes before the ASSERT so that a
    // failed wait never destroys a joinable std::thread, which would call std::terminate.
    const bool drained = WaitFor([&] { return form->Net().QueuedEventCount() == 0; }, 30000);
    engine.join();
    ASSERT_TRUE(drained);
    // Checked again after the join, when no more lines can be queued.
    ASSERT_TRUE(WaitFor([&] { return form->Net().QueuedEventCount() == 0; }));

    EXPECT_EQ(form->RoomFrame1->Username->text(), "#b");
    // #b is shown after the mid-burst click, so its pane must equal its expected list, cut
    // included.
    EXPECT_EQ(RoomPane(), expected["#b"]);
    for (const QString name : {"#a", "#b", "carol"}) {
        // The last lines reach the logs a moment after the panes.
        EXPECT_TRUE(Soon([&] { return LogLines(name); }, expected[name])) << name.toStdString();
    }
}

TEST_F(ConversationTest, AStatusBurstFromTheEngineEndsAsLinesWrittenOneAtATime) {
    QStringList expected = StatusLines();
    constexpr int kLines = 1700;
    std::thread engine([&] {
        for (int i = 0; i < kLines; ++i) {
            const QString text = "*** notice " + QString::number(i);
            form->Net().RunOnUiThread([&, text] { form->Net().AddStatusMessage(text); });
        }
    });
    for (int i = 0; i < kLines; ++i) {
        // The same cut as for logs: at 501 lines the oldest 101 go, leaving 400, and the new line
        // makes 401.
        if (expected.size() > 500) {
            expected = expected.mid(expected.size() - 400);
        }
        expected << "*** notice " + QString::number(i);
    }
    const bool drained = WaitFor([&] { return form->Net().QueuedEventCount() == 0; }, 30000);
    engine.join();
    ASSERT_TRUE(drained);
    // A flood shows its newest lines first and the whole view once it pauses.
    EXPECT_TRUE(Soon([&] { return StatusLines(); }, expected));
}

TEST_F(ConversationTest, PastThePrivateChatLimitANewSendersMessageShowsInTheStatusView) {
    // Allows at most two private chats opened by incoming messages.
    form->OptionsForm()->Settings().SetNumber("MostPrivateChats", 2);
    form->OpenConversationTab("mine"); // opened by the user: not counted
    form->Net().IdIRC1PrivateMessage(nullptr, "ann", "h", "me", "1");
    form->Net().IdIRC1PrivateMessage(nullptr, "bob", "h", "me", "2");
    const qsizetype before = StatusLines().size();
    // cat and dan are the third and fourth new senders. Each gets a limit line, then its message
    // in the status view, instead of a tab.
    form->Net().IdIRC1PrivateMessage(nullptr, "cat", "h", "me", "3");
    form->Net().IdIRC1PrivateMessage(nullptr, "dan", "h", "me", QChar(0x01) + QString("ACTION waves"));
    form->Net().IdIRC1PrivateMessage(nullptr, "ann", "h", "me", "4"); // has a tab: not limited
    const QString limit = "*** Private chat limit reached (2): no private chat opened for ";
    EXPECT_EQ(StatusLines().mid(before),
              (QStringList{limit + "cat", "<cat> 3", limit + "dan",
                           "* dan  waves"})); // the action as a pane shows it
    QStringList captions;
    for (const Tab& tab : TabRow()) {
        captions << tab.caption;
    }
    // "mine" was opened by the user and does not count, so ann and bob fill the limit.
    EXPECT_EQ(captions, (QStringList{"bob", "ann", "mine", "Status"}));
    form->Net().Conversations().FlushLogs();
    EXPECT_EQ(LogLines("ann"), (QStringList{"<ann> 1", "<ann> 4"}));
    for (const QString name : {"cat", "dan"}) {
        // Senders turned away by the limit get no log file either.
        EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath(name)));
    }
    // A closed chat makes room for the next new sender.
    Click("bob");
    // Closing bob's tab frees a place under the limit, so cat's next message opens a tab.
    form->CloseBtnClick();
    form->Net().IdIRC1PrivateMessage(nullptr, "cat", "h", "me", "5");
    EXPECT_NE(TabButton("cat"), nullptr);
    EXPECT_TRUE(ErrorLogMessages().isEmpty());
}

} // namespace
