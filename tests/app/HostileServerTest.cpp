// A malicious server against the real window: every line arrives over a socket from the fake
// server and goes through the engine, the hand-off to the window and the handlers. After each
// case nothing was written outside the program folder, the settings and server lists are as
// they were, the error log only grew, and every conversation ends with the lines it was sent.
#include "HostileServerFixture.h"

namespace {

// --- names ---

// Names no nickname or room should have, and names of files the program keeps.
const std::vector<std::string> kHostileNames = {
    "",
    "..",
    ".",
    "../../../../escaped",
    "/tmp/absolute",
    "a/b",
    "..\\..\\x",
    "\\",
    std::string("nul\0x", 5),
    "ctl\x01\x02\x1b[31m\x7f",
    "tab\there",
    std::string(400, 'n'),
    std::string(133, 'n') + std::string(267, 'm'),
    "Case",
    "case",
    "CASE",
    "ERRORLOG",
    "errorlog",
    "ERRORLOG.TXT",
    "config.ini",
    "servers.ini",
    "faves.ini",
    "config",
    "welcome",
    ".norvale-irc",
    "caf\xE9",
    "{\\rtf1\\ansi\\b}x\\par}",
};

// A log keeps no NUL character: the rich-text reader drops it.
QString AsLogged(QString text) {
    return text.remove(QChar(0));
}

std::vector<std::string> WithFileNamesOfOthers(std::vector<std::string> names) {
    // A name that is the very file name another conversation's log was given.
    for (const std::string& other : {std::string("a/b"), std::string(400, 'n'),
                                     std::string("ERRORLOG"), std::string("../x")}) {
        names.push_back(
            TConversationLogStore::SafeFileName(FromWire(other)).toUtf8().toStdString());
    }
    return names;
}

TEST_F(HostileServerTest, HostileNamesEachKeepALogOfTheirOwnInsideTheProgramFolder) {
    const std::vector<std::string> names = WithFileNamesOfOthers(kHostileNames);
    // Each private chat and each room gets its lines, a few rounds interleaved with the others.
    std::map<QString, QStringList> expected;
    // Room names that differ only in letter case are the room joined first.
    std::map<QString, QString> rooms;
    const auto room = [&](const std::string& name) {
        const QString wanted = "#" + FromWire(name);
        return rooms.emplace(TServerFeatures().Fold(wanted), wanted).first->second;
    };
    constexpr int kRounds = 3;
    for (const std::string& name : names) {
        Send(":me!u@h JOIN :#" + name);
        expected[room(name)] << "*** You have joined room #" + AsLogged(FromWire(name));
    }
    Flush();
    // A hostile room is shown while its lines arrive; a hostile private chat has a tab.
    form->OpenConversationTab(FromWire(".."));
    Click("#a/b");
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const QString text = QString("round %1 to %2").arg(round).arg(i);
            Send(":" + name + "!u@h PRIVMSG me :" + text.toStdString());
            Send(":bob!u@h PRIVMSG #" + name + " :" + text.toStdString());
            expected[FromWire(name)] << "<" + AsLogged(FromWire(name)) + "> " + text;
            expected[room(name)] << "<bob> " + text;
        }
        Flush();
    }
    for (const auto& [name, lines] : expected) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
        const QString path = form->Net().LogStore().ConversationLogPath(name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder.Path()).absolutePath());
    }
    EXPECT_EQ(RoomPane(), expected["#a/b"]);
    Click("..");
    EXPECT_EQ(PrivatePane(), expected[".."]);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- the welcome ---

// The welcome comes once: a stray 004 or 001 later neither joins the connect dialog's room
// again nor makes us known by the nickname it names.
TEST_F(HostileServerTest, AStrayWelcomeMidSessionStartsNothingAgain) {
    form->LoginForm->Channel->setText("#auto"); // read again at every welcome
    Send(":irc.test 004 me irc.test v1 iosw biklmnopstv");
    Send(":irc.test 001 evil :Welcome again");
    Send(":irc.test 004 evil irc.test v1 iosw biklmnopstv");
    Flush();
    EXPECT_EQ(form->Net().CurrentNickname, "me");
    const QStringList status = StatusLines();
    EXPECT_TRUE(status.contains("*** Welcome again"));
    EXPECT_FALSE(status.contains("*** Auto Joining Room/Channel: #auto"));
    EXPECT_EQ(status.filter("Click the 'Rooms' button").size(), 1); // the first welcome's
    for (const std::string& line : WireLines()) {
        EXPECT_NE(line.rfind("JOIN", 0), 0u) << line;
    }
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// Rooms the server forced us into under names a command would read otherwise (several rooms, a
// key, or a line too long for any server): no NAMES or PART names them, and the reconnect joins
// only the others again, each JOIN a line a server reads whole; the rest are told in their tabs.
TEST_F(HostileServerTest, ForcedRoomNamesNeverChangeOrStretchALineOfOurs) {
    form->Net().SpeedUpConnectionTimers(100); // the wait before the reconnect
    form->Net().SetKeepAliveLimits(3600000, 3600000);
    const QStringList forced = {"#a,#evil", "#sp ace key", "#" + QString(700, 'l')};
    std::set<std::string> rejoined = {"#fine"};
    for (const QString& room : forced) {
        Send(":me!u@h JOIN :" + room.toStdString());
    }
    Send(":me!u@h JOIN :#fine");
    for (int i = 0; i < 6; ++i) { // long, but good: they take two lines
        rejoined.insert("#" + std::string(100, char('a' + i)));
        Send(":me!u@h JOIN :#" + std::string(100, char('a' + i)));
    }
    Flush();
    Click("#sp ace key");
    Click("#a,#evil");
    form->RoomFrame1->InputArea->setText("/part");
    QTest::keyClick(form->RoomFrame1->InputArea, Qt::Key_Return);
    ASSERT_EQ(TabButton("#a,#evil"), nullptr);
    Click("#fine");

    server.CloseClient(); // lost: the client comes back
    ASSERT_TRUE(WaitWithoutPause([&] { return server.ClientCount() == 2; }, 20000))
        << StatusLines().join('\n').toStdString();
    server.SendLine(":irc.test 001 me :Welcome back");
    std::set<std::string> joined;
    const auto joinedAll = [&] {
        joined.clear();
        for (const std::string& line : server.Received().Lines()) {
            if (line.rfind("JOIN ", 0) == 0) {
                std::string names = line.substr(5, line.find(' ', 5) - 5);
                for (std::size_t comma; (comma = names.find(',')) != std::string::npos;) {
                    joined.insert(names.substr(0, comma));
                    names.erase(0, comma + 1);
                }
                joined.insert(names);
            }
        }
        return joined == rejoined;
    };
    EXPECT_TRUE(WaitWithoutPause(joinedAll, 20000))
        << joined.size() << " rooms joined of " << rejoined.size();
    for (const std::string& line : WireLines()) {
        EXPECT_LE(line.size(), 510u) << line.substr(0, 40);
        EXPECT_EQ(line.find("#sp"), std::string::npos) << line;
        EXPECT_EQ(line.find("#a,#evil"), std::string::npos) << line;
        EXPECT_EQ(line.find("lll"), std::string::npos) << line.substr(0, 40);
    }
    form->Net().Conversations().FlushLogs();
    for (const QString& room : {forced[1], forced[2]}) {
        EXPECT_EQ(LogLines(room).last(), "*** Not joined again: the server gave this room a name "
                                         "that cannot be sent back to it.")
            << room.left(20).toStdString();
    }
    EXPECT_EQ(ErrorLogEntries().filter("LINE CUT"), QStringList());
}

// A server that closes in the middle of a line: the half line is no message. With raw logging
// on, the error log names it as dropped.
TEST_F(HostileServerTest, AHalfLineCutOffByTheCloseIsNoMessage) {
    SetSwitchForThisCase("DebugInChk", true);
    SetSwitchForThisCase("ReconnectChk", false);
    Send(":bob!u@h PRIVMSG me :a whole line");
    Flush();
    server.SendRaw(":bob!u@h PRIVMSG me :half a li");
    server.CloseClient();
    ASSERT_TRUE(
        WaitWithoutPause([&] { return StatusLines().contains("*** Disconnected."); }, 20000));
    form->Net().Conversations().FlushLogs();
    EXPECT_EQ(LogLines("bob"),
              (QStringList{"<bob> a whole line", "*** Disconnected from the server."}));
    const QStringList logged = ErrorLogEntries().filter("half a li");
    EXPECT_EQ(logged, QStringList{"[Raw IN]: (cut off by the close, dropped) :bob!u@h PRIVMSG me "
                                  ":half a li"});
    // The raw lines are private: the log they went into is its owner's alone.
    EXPECT_EQ(QFileInfo(folder.FilePath("ERRORLOG.TXT")).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther),
              0);
}

// --- answers that never end ---

// A WHOIS answer without its end reply: the next reply that is no part of it, or its time, ends
// it and shows what came; the user's away reply afterwards reaches his private chat as always.
TEST_F(HostileServerTest, AWhoIsAnswerThatNeverEndsSwallowsNoLaterReply) {
    form->Net().SpeedUpConnectionTimers(100); // its 30 s pass in 0.3 s
    form->Net().SetKeepAliveLimits(3600000, 3600000);
    Send(":bob!u@h PRIVMSG me :hi");
    Send(":irc.test 311 me bob ~b h * :Bob");
    Send(":irc.test 312 me bob irc.test :Test server");
    Send(":irc.test 421 me FOO :Unknown command");
    Send(":irc.test 301 me bob :gone fishing");
    Send(":irc.test 311 me carol ~c h * :Carol"); // nothing more: its time ends it
    Flush();
    const QStringList bob = {" --- Who Is Results ---",
                             "Nickname: bob",
                             "Host: ~b@h",
                             "Real Name: Bob",
                             "Server: irc.test (Test server)",
                             "(the server never ended this answer)",
                             "*** Command Error - 421 me FOO :Unknown command",
                             "*** IS AWAY - 301 me bob :gone fishing"};
    QStringList status = StatusLines();
    const qsizetype at = status.indexOf(bob.first());
    ASSERT_GE(at, 0);
    EXPECT_EQ(status.mid(at, bob.size()), bob);
    EXPECT_EQ(LogLines("bob"), (QStringList{"<bob> hi", "[Away] gone fishing"}));

    const QStringList carol = {" --- Who Is Results ---", "Nickname: carol", "Host: ~c@h",
                               "Real Name: Carol", "(the server never ended this answer)"};
    ASSERT_TRUE(WaitWithoutPause([&] { return StatusLines().count(carol.last()) == 2; }, 20000));
    status = StatusLines();
    EXPECT_EQ(status.mid(status.lastIndexOf(carol.first()), carol.size()), carol);
    Send(":irc.test 301 me carol :away too");
    Flush();
    EXPECT_EQ(LogLines("carol"), QStringList{"[Away] away too"});
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- texts ---

const QChar kMark(0x01); // frames a CTCP request

// Texts that look like RTF, or carry CTCP marks, control characters and bytes that are not
// UTF-8, and what the window makes of each.
struct TextCase {
    std::string wire;
    QString shown;
};
const std::vector<TextCase> kHostileTexts = {
    {"{\\rtf1\\ansi {\\b bold}\\par}", "{\\rtf1\\ansi {\\b bold}\\par}"},
    {"\\par }{ \\'41 \\u65? \\", "\\par }{ \\'41 \\u65? \\"},
    {"}}}}{{{{\\\\server\\share", "}}}}{{{{\\\\server\\share"},
    {"{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt y}",
     "{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt y}"},
    {"\x01VERSION\x01", "\x01VERSION\x01"},
    {"\x01\x01\x01", "\x01\x01\x01"},
    {"bell\x07 esc\x1b[1m del\x7f", "bell\x07 esc\x1b[1m del\x7f"},
    {"caf\xE9 \x80 \xFF", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC3\xBF")},
    {"cut \xF0\x9F\x98", QString::fromUtf8("cut \xC3\xB0\xC5\xB8\xCB\x9C")},
    {"caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
};

TEST_F(HostileServerTest, MarkupCtcpAndBadBytesInEveryTextReadBackAsSent) {
    std::map<QString, QStringList> expected;
    Send(":me!u@h JOIN :#shown");
    Send(":me!u@h JOIN :#stored");
    expected["#shown"] << "*** You have joined room #shown";
    expected["#stored"] << "*** You have joined room #stored";
    Flush();
    Click("#shown");
    form->OpenConversationTab("pat");
    form->StatusToolBtn->click();
    Click("#shown"); // the room pane shown, and pat's chat has a tab but is not shown

    // The same texts in nicknames too (a nickname ends at a blank), and in a host.
    const std::string host = "u@{\\b}\\par";
    int n = 0;
    for (const TextCase& text : kHostileTexts) {
        std::string nick = "n" + std::to_string(n++) + text.wire;
        std::replace(nick.begin(), nick.end(), ' ', '_');
        const QString who = FromWire(nick);
        const std::string& t = text.wire;
        const QString& s = text.shown;
        // An action is the text from the first blank on, without its first CTCP mark.
        QString action = " " + s + kMark;
        action.remove(action.indexOf(kMark), 1);
        // Any other text framed as a request is a request, or a reply when it comes as a
        // notice: it is answered or shown in the status view, never as a line of a chat.
        const bool request = s.startsWith(kMark);
        for (const char* room : {"#shown", "#stored"}) {
            const std::string r = room;
            Send(":" + nick + "!u@h JOIN " + r);
            Send(":" + nick + "!u@h PRIVMSG " + r + " :" + t);
            Send(":" + nick + "!u@h PRIVMSG " + r +
                 " :\x01"
                 "ACTION " +
                 t + "\x01");
            Send(":" + nick + "!u@h NOTICE " + r + " :" + t);
            Send(":" + nick + "!" + host + " NOTICE " + r + " :host");
            Send(":" + nick + "!u@h TOPIC " + r + " :" + t);
            Send(":op!u@h KICK " + r + " " + nick + " :" + t);
            Send(":" + nick + "!u@h PART " + r + " :" + t);
            expected[room] << "*** " + who + " has joined the room.";
            if (!request) {
                expected[room] << "<" + who + "> " + s;
            }
            expected[room] << "* " + who + " " + action;
            if (!request) {
                expected[room] << s + " (u@h)";
            }
            expected[room] << "host (" + FromWire(host) + ")"
                           << "*** Topic (" + who + ") " + s
                           << "*** " + who + " was Kicked by op (" + s + ")"
                           << "*** " + who + " has left the room.";
        }
        // A quit reaches the shown room while the quitter is listed there.
        Send(":" + nick + "!u@h JOIN #shown");
        Send(":" + nick + "!u@h QUIT :" + t);
        expected["#shown"] << "*** " + who + " has joined the room."
                           << "*** " + who + " has Quit. (" + s + ")";
        // Private lines: to pat, whose chat has a tab, and to the sender's own new chat.
        Send(":pat!u@h PRIVMSG me :" + t);
        Send(":pat!u@h NOTICE me :" + t);
        Send(":pat!u@h PRIVMSG me :\x01"
             "ACTION " +
             t + "\x01");
        if (!request) {
            expected["pat"] << "<pat> " + s << s + " (u@h)";
        }
        expected["pat"] << "* pat " + action;
        Send(":" + nick + "!u@h PRIVMSG me :" + t);
        if (!request) {
            expected[who] << "<" + who + "> " + s; // a request opens no chat
        }
    }
    Flush();

    for (const auto& [name, lines] : expected) {
        EXPECT_EQ(LogLines(name), lines) << name.toStdString();
    }
    EXPECT_EQ(RoomPane(), expected["#shown"]);
    // The status view got the topics as they were sent, markup and all.
    EXPECT_TRUE(StatusLines().contains("Topic: " + kHostileTexts.front().shown));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
    // A flood of requests draws a few answers back, and nothing else.
    form->Net().IdIRC1->SendLine("MARK");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> lines = server.Received().Lines();
        return std::find(lines.begin(), lines.end(), "MARK") != lines.end();
    }));
    std::size_t answers = 0;
    for (const std::string& line : server.Received().Lines()) {
        if (line.find('\x01') != std::string::npos) {
            ++answers;
            EXPECT_EQ(line.rfind("NOTICE ", 0), 0u) << line;
        }
    }
    EXPECT_GT(answers, 0u);
    EXPECT_LE(answers, TCtcpLimiter::kMostAnswers);
}

// --- long lines ---

TEST_F(HostileServerTest, LinesLongerThan16KBAreCutAndTheNextLineArrivesWhole) {
    constexpr qsizetype kMax = 16384;
    Send(":me!u@h JOIN :#shown");
    Send(":me!u@h JOIN :#stored");
    Flush();
    Click("#shown");
    std::map<QString, QStringList> expected = {{"#shown", {"*** You have joined room #shown"}},
                                               {"#stored", {"*** You have joined room #stored"}}};
    const std::string nickLong(kMax - 100, 'N');
    for (const qsizetype size : {kMax - 1, kMax, kMax + 1, 3 * kMax, 10 * kMax}) {
        for (const std::string target : {"#shown", "#stored", "me"}) {
            for (const std::string& nick : {std::string("bob"), nickLong}) {
                const std::string head = ":" + nick + "!u@h PRIVMSG " + target + " :";
                const std::string line =
                    head + std::string(std::max<qsizetype>(0, size - qsizetype(head.size())), 'x');
                Send(line);
                Send(":" + nick + "!u@h PRIVMSG " + target + " :after " + std::to_string(size));
                const QString name = target == "me" ? FromWire(nick) : FromWire(target);
                const QString kept = FromWire(line.substr(head.size(), kMax - head.size()));
                if (qsizetype(head.size()) < kMax) {
                    expected[name] << "<" + FromWire(nick) + "> " + kept;
                }
                expected[name] << "<" + FromWire(nick) + "> after " + QString::number(size);
            }
        }
    }
    // The server's whole line is one over-long nickname.
    Send(":" + std::string(10 * kMax, 'Z') + "!u@h PRIVMSG me :never seen");
    Send(":bob!u@h PRIVMSG #shown :still here");
    expected["#shown"] << "<bob> still here";
    Flush();
    for (const auto& [name, lines] : expected) {
        EXPECT_TRUE(HoldsLastLines(name, lines));
    }
    EXPECT_EQ(RoomPane(), LogLines("#shown"));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// --- floods ---

TEST_F(HostileServerTest, TenThousandJoinsPartsNicksAndQuitsInOneBurst) {
    Send(":me!u@h JOIN :#busy");
    Send(":me!u@h JOIN :#quiet");
    Send(":me!u@h JOIN :#hidden");
    Flush();
    Click("#busy");
    std::map<QString, QStringList> sent = {{"#busy", {"*** You have joined room #busy"}},
                                           {"#quiet", {"*** You have joined room #quiet"}},
                                           {"#hidden", {"*** You have joined room #hidden"}}};
    std::set<QString> listed; // the shown room's list, as the lines so far leave it
    std::vector<std::string> people;
    for (int i = 0; i < 300; ++i) {
        people.push_back("u" + std::to_string(i));
    }
    Dice dice(12);
    constexpr int kLines = 10000;
    for (int i = 0; i < kLines; ++i) {
        std::string& who = people[static_cast<std::size_t>(dice.Roll(int(people.size())))];
        const QString nick = QString::fromStdString(who);
        const int kind = dice.Roll(10);
        // #quiet gets exactly 450 lines, #hidden (never shown) more than it keeps, #busy the
        // rest.
        const int where = dice.Roll(10);
        const QString room = where == 0 && sent["#quiet"].size() < 450 ? "#quiet"
                             : where == 1                              ? "#hidden"
                                                                       : "#busy";
        const std::string r = room.toStdString();
        if (kind < 4) {
            Send(":" + who + "!u@h JOIN :" + r);
            sent[room] << "*** " + nick + " has joined the room.";
            if (room == "#busy") {
                listed.insert(nick);
            }
        } else if (kind < 6) {
            Send(":" + who + "!u@h PART " + r + " :bye");
            sent[room] << "*** " + nick + " has left the room.";
            if (room == "#busy") {
                listed.erase(nick);
            }
        } else if (kind < 8) {
            const std::string renamed = "v" + std::to_string(i);
            Send(":" + who + "!u@h NICK :" + renamed);
            const QString now = QString::fromStdString(renamed);
            if (listed.erase(nick) > 0) {
                listed.insert(now);
                sent["#busy"] << "*** " + nick + " is now known as " + now;
            }
            who = renamed;
        } else {
            Send(":" + who + "!u@h QUIT :gone " + std::to_string(i));
            if (listed.erase(nick) > 0) {
                sent["#busy"] << "*** " + nick + " has Quit. (gone " + QString::number(i) + ")";
            }
        }
    }
    Flush(100000); // within the test runner's limit, on a busy machine

    ASSERT_EQ(sent["#quiet"].size(), 450);
    ASSERT_GT(sent["#hidden"].size(), 501);
    for (const auto& [room, lines] : sent) {
        EXPECT_TRUE(HoldsLastLines(room, lines));
    }
    EXPECT_EQ(RoomPane(), LogLines("#busy"));
    QStringList wanted(listed.begin(), listed.end());
    QStringList shown = UserList();
    wanted.sort();
    shown.sort();
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

TEST_F(HostileServerTest, ClosingTheWindowInTheMiddleOfAFloodEndsAtOnce) {
    Send(":me!u@h JOIN :#flood");
    Flush();
    Click("#flood");
    std::string flood;
    for (int i = 0; i < 20000; ++i) {
        flood += ":bob!u@h PRIVMSG " + std::string(i % 3 == 0 ? "me" : "#flood") + " :line " +
                 std::to_string(i) + "\r\n";
    }
    std::thread sender([&] { server.SendRaw(flood); });
    const bool flooding = WaitWithoutPause(
        [&] { return richtext::LineCount(*form->RoomFrame1->OutputArea->document()) > 100; },
        20000);
    QElapsedTimer closing;
    closing.start();
    form->GoDisconnect();
    form.reset(); // with the rest of the flood still on its way
    const qint64 took = closing.elapsed();
    server.CloseClient();
    sender.join();
    EXPECT_TRUE(flooding);
    EXPECT_LT(took, 2000);
}

TEST_F(HostileServerTest, ModeLinesWithFiveThousandParametersOrLetters) {
    Send(":me!u@h JOIN :#m");
    Flush();
    Click("#m");
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        words << QString("%1%2").arg(QChar('a' + i % 26)).arg(QChar('a' + i / 26 % 26));
    }
    const QString many = words.join(' ');
    const std::string letters = "+" + std::string(2500, 'v') + std::string(2500, 'o');
    const std::string markup = "{\\b} \\par } { \\";
    struct Line {
        std::string room, modes, parameters;
    };
    const Line lines[] = {
        {"#m", "+o", many.toStdString()},
        {"#m", letters, "bob"},
        {"#m", "-" + std::string(5000, 'b'), markup},
        {"#other", "+o", many.toStdString()},
        {"#other", letters, ":bob"},
    };
    std::map<QString, QStringList> sent = {{"#m", {"*** You have joined room #m"}}};
    for (const Line& line : lines) {
        Send(":op!u@h MODE " + line.room + " " + line.modes + " " + line.parameters);
        QString nickname = QString::fromStdString(line.parameters);
        if (nickname.startsWith(':')) {
            nickname.remove(0, 1);
        }
        sent[QString::fromStdString(line.room)]
            << "*** Mode changed for " + nickname + " " + QString::fromStdString(line.modes);
    }
    // A user's own modes, 5000 of them, reach no room.
    Send(":me!u@h MODE me +" + std::string(5000, 'i'));
    Flush();
    EXPECT_TRUE(HoldsLastLines("#m", sent["#m"]));
    // A room without a tab keeps no log; its lines are in the status view.
    EXPECT_FALSE(QFile::exists(form->Net().LogStore().ConversationLogPath("#other")));
    const QStringList status = StatusLines();
    for (const QString& line : sent["#other"]) {
        EXPECT_TRUE(status.contains("[#other] " + line)) << line.left(80).toStdString();
    }
    // Each sign letter takes one parameter; a ban's mask is no user.
    EXPECT_EQ(UserList(), (QStringList{"@aa", "+bob"}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// Lines for rooms the user has no tab for: each would start a log, so they go to the status
// view, a few a second, and the rest are counted there.
TEST_F(HostileServerTest, LinesForRoomsWithoutATabMakeNoFilesAndAFewStatusLines) {
    Send(":me!u@h JOIN :#known");
    Send(":bob!u@h PRIVMSG #gone :hello");
    Send(":bob!u@h NOTICE #gone :psst");
    Send(":bob!u@h KICK #gone carol :out");
    Send(":bob!u@h TOPIC #gone :new topic");
    Flush();
    const QStringList few = StatusLines();
    for (const QString line : {"[#gone] <bob> hello", "[#gone] *** carol was Kicked by bob (out)",
                               "[#gone] *** Topic (bob) new topic"}) {
        EXPECT_EQ(few.count(line), 1) << line.toStdString();
    }
    EXPECT_EQ(few.filter(QRegularExpression("^\\[#gone\\] psst \\(")).size(), 1);
    EXPECT_EQ(few.filter("Kicked").size(), 1); // each event once
    EXPECT_EQ(few.filter("Room Topic").size(), 0);

    constexpr int kFlood = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFlood; ++i) {
        Send(":op!u@h MODE #r" + std::to_string(i) + " +o carol");
    }
    Send(":op!u@h MODE #known +v dave");
    Flush();
    // Every line of the flood is either shown or counted, once the count has been told.
    const QString droppedNote = QStringLiteral("*** Lines not shown for rooms you are not in: ");
    qsizetype shown = 0;
    qsizetype dropped = 0;
    const bool accounted = WaitWithoutPause(
        [&] {
            const QStringList status = StatusLines();
            shown = status
                        .filter(QRegularExpression("^\\[#r\\d+\\] \\*\\*\\* Mode changed for "
                                                   "carol \\+o$"))
                        .size();
            dropped = 0;
            for (const QString& line : status.filter(droppedNote)) {
                dropped += line.mid(droppedNote.size()).toLongLong();
            }
            return shown + dropped == kFlood;
        },
        20000);
    EXPECT_TRUE(accounted) << shown << " shown and " << dropped << " dropped of " << kFlood;
    // At most a few each second the flood took.
    EXPECT_LE(shown,
              TStrayRoomLines::kMostLines * (clock.elapsed() / TStrayRoomLines::kWindowMs + 1));
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(LogLines("#known"),
              (QStringList{"*** You have joined room #known", "*** Mode changed for dave +v"}));
    EXPECT_EQ(folder.Files(), (QStringList{"#known.txt", "ERRORLOG.TXT", "config.ini", "faves.ini",
                                           "servers.ini", "welcome.rtf"}));
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

TEST_F(HostileServerTest, AFloodOfNewSendersOpensNoMoreThanTheLimitOfPrivateChats) {
    const int most = form->OptionsForm()->Settings().Number("MostPrivateChats");
    ASSERT_EQ(most, 50); // the default
    const int senders = most + 20;
    for (int i = 0; i < senders; ++i) {
        Send(":p" + std::to_string(i) + "!u@h PRIVMSG me :hello " + std::to_string(i));
    }
    Flush();
    QStringList logs;
    for (int i = 0; i < most; ++i) {
        logs << "p" + QString::number(i) + ".txt";
    }
    logs << "ERRORLOG.TXT"
         << "config.ini"
         << "faves.ini"
         << "servers.ini"
         << "welcome.rtf";
    logs.sort();
    EXPECT_EQ(folder.Files(), logs);
    EXPECT_EQ(form->Net().Conversations().CountOpenedByOthers(), most);
    const QStringList status = StatusLines();
    for (int i = most; i < senders; ++i) {
        const QString who = "p" + QString::number(i);
        EXPECT_EQ(status.count("<" + who + "> hello " + QString::number(i)), 1) << i;
        EXPECT_TRUE(status.contains(
            "*** Private chat limit reached (50): no private chat opened for " + who))
            << i;
        EXPECT_EQ(form->FindConversationTab(who), nullptr) << i;
    }
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

// A server that never stops advertising, with values that make no sense among its tokens: the
// flood goes through, and private chats and rooms keep their lines.
TEST_F(HostileServerTest, AnEndlessAdvertisementOfSenselessValuesMovesNoLine) {
    Send(":me!u@h JOIN :#room");
    Send(":me!u@h JOIN :##room");
    // A letter as a room sign would make "me" a room; a "#" as a status sign would make "##room"
    // the operators of "#room".
    Send(":irc.test 005 me CHANTYPES=#abcdefghijklmnopqrstuvwxyz STATUSMSG=#@ PREFIX=(ov)@+ "
         "NETWORK=\\x00evil :are supported by this server");
    for (int i = 0; i < 3000; ++i) {
        std::string line = ":irc.test 005 me";
        for (int t = 0; t < 13; ++t) {
            line += " X" + std::to_string(i) + "T" + std::to_string(t) + "=v";
        }
        Send(line + " :are supported by this server");
    }
    Send(":alice!u@h PRIVMSG me :hello me");
    Send(":bob!u@h PRIVMSG ##room :hello double");
    Send(":bob!u@h PRIVMSG @#room :hello ops");
    Flush();
    EXPECT_EQ(LogLines("alice"), QStringList{"<alice> hello me"});
    EXPECT_EQ(LogLines("##room"),
              (QStringList{"*** You have joined room ##room", "<bob> hello double"}));
    EXPECT_EQ(LogLines("#room"),
              (QStringList{"*** You have joined room #room", "<bob> [@#room] hello ops"}));
    EXPECT_EQ(form->Net().ServerFeatures().Value("NETWORK"), std::nullopt);
    EXPECT_EQ(ErrorLogEntries(), QStringList());
}

} // namespace
