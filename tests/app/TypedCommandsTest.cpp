// Commands typed in the panes' input boxes, against a fake server: the lines they write, what
// the panes show, and the keys that walk the sent lines and complete nicknames.
#include "ConnectionFixture.h"

#include "FakeIrcServer.h"
#include "OptionsUnit.h"
#include "PrivateFrameUnit.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>

namespace {

using norvale::test::FakeIrcServer;

// Fixture that connects the main form to a fake server as "alice", joins room #a with five users
// and shows its pane. It then counts the lines the server has received and the dialog calls made
// so far, so each test sees only what it caused itself.
class TypedCommandsTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // What the commands write is tested here, not the pace the send queue gives it.
        form->OptionsForm()->Settings().SetNumber("SendBurstLines", 999);
        // The connect dialog is answered before the click that opens it, with the port the fake
        // server listens on.
        AnswerConnectDialog("127.0.0.1", QString::number(server.Port()), "");
        form->GoConnectBtnClick();
        ASSERT_TRUE(server.WaitForClient());
        server.SendLine(":irc.test 001 alice :Welcome");
        // Waiting until the nickname is "alice" makes sure the welcome has been handled before the
        // JOIN and the names reply arrive.
        ASSERT_TRUE(WaitFor([&] { return form->Net().CurrentNickname == "alice"; }));
        server.SendLine(":alice!u@h JOIN :#a");
        // The names reply carries rank signs (@, +, ~) before three of the five names. The user
        // list is expected to hold one entry per name, which the wait below checks.
        server.SendLine(":irc.test 353 alice = #a :alice @Bob +bea ~boris carol");
        server.SendLine(":irc.test 366 alice #a :End of NAMES list");
        ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("#a") != nullptr; }));
        // Clicking the tab shows the room, so RoomFrame1's input box is the one the commands are
        // typed into.
        form->FindConversationTab("#a")->click();
        ASSERT_TRUE(WaitFor([&] { return form->RoomFrame1->UserList->count() == 5; }));
        // Both counts are taken only after the join, so the connect and join traffic is left out
        // of Sent() and AskedNothing().
        sentBefore = server.Received().Lines().size();
        callsBefore = dialogs.Calls().size();
    }
    // Whether a dialog or message box was used since the room was joined.
    bool AskedNothing() const { return dialogs.Calls().size() == callsBefore; }
    // Lines the server received since the room was joined.
    std::vector<std::string> Sent() const {
        auto lines = server.Received().Lines();
        // The first sentBefore lines are dropped. std::min keeps the erase inside the list, so a
        // shorter list gives an empty result rather than an end iterator past the end.
        lines.erase(lines.begin(), lines.begin() + std::min(sentBefore, lines.size()));
        return lines;
    }
    QLineEdit* RoomInput() const { return form->RoomFrame1->InputArea; }
    QLineEdit* PrivateInput() const { return form->PrivateFrame1->InputArea; }
    // A line is sent the way a user sends it: the text is set, then Return is pressed. Each test
    // expects the box to be empty afterwards.
    static void Type(QLineEdit* input, const QString& line) {
        input->setText(line);
        QTest::keyClick(input, Qt::Key_Return);
    }
    // The pane's document is read as a list of lines, so tests can check the last line, search for
    // a line or count lines.
    QStringList RoomPane() const { return Lines(*form->RoomFrame1->OutputArea->document()); }
    QStringList PrivatePane() const { return Lines(*form->PrivateFrame1->OutputArea->document()); }

    // The server lives as long as the fixture, so the connection made in SetUp lasts through the
    // whole test.
    FakeIrcServer server;
    std::size_t sentBefore = 0;
    qsizetype callsBefore = 0;
};

// Each row pairs a typed line with the exact line the server should get. The rows show these
// rules: a command without a room uses #a; "/mode" followed by a sign is applied to #a; "/mode
// bob" is left as a user mode; a doubled slash sends text that starts with one slash; an unknown
// command goes out as typed, in its own letter case.
TEST_F(TypedCommandsTest, CommandsWriteTheirLinesInAnyLetterCase) {
    const struct {
        QString typed;
        std::string wire;
    } cases[] = {
        {"/join #b", "JOIN #b"},
        {"/JOIN #c secret", "JOIN #c secret"},
        {"/me waves", "PRIVMSG #a :\x01"
                      "ACTION waves\x01"},
        {"//slash first", "PRIVMSG #a :/slash first"},
        {"/notice bob psst", "NOTICE bob :psst"},
        {"/topic", "TOPIC #a"},
        {"/Topic all about it", "TOPIC #a :all about it"},
        {"/topic #b", "TOPIC #b"},
        {"/topic #b all about b", "TOPIC #b :all about b"},
        {"/whois bob", "WHOIS bob"},
        {"/who", "WHO #a"},
        {"/who *.example", "WHO *.example"},
        {"/invite bob", "INVITE bob #a"},
        {"/invite bob #b", "INVITE bob #b"},
        {"/kick bob out you go", "KICK #a bob :out you go"},
        {"/kick #b bob", "KICK #b bob"},
        {"/mode", "MODE #a"},
        {"/mode #a +o bob", "MODE #a +o bob"},
        {"/mode +m", "MODE #a +m"},
        {"/mode +o bob", "MODE #a +o bob"},
        {"/mode -v bob", "MODE #a -v bob"},
        {"/mode #b", "MODE #b"},
        {"/mode bob", "MODE bob"},
        {"/ctcp bob version", "PRIVMSG bob :\x01VERSION\x01"},
        {"/quote PRIVMSG #a :quoted", "PRIVMSG #a :quoted"},
        {"/raw OPER admin hunter2", "OPER admin hunter2"},
        {"/knock #b let me in", "knock #b let me in"},
        {"/away out to lunch", "AWAY :out to lunch"},
        {"/nick carol", "NICK carol"},
    };
    std::vector<std::string> wanted;
    // The box must be empty after every Return, including for commands that only write to the
    // status view.
    for (const auto& c : cases) {
        Type(RoomInput(), c.typed);
        EXPECT_TRUE(RoomInput()->text().isEmpty()) << c.typed.toStdString();
        wanted.push_back(c.wire);
    }
    // Lines leave in the order they were typed, so once the last one ("NICK carol") arrives, all
    // of them have. The exact comparison then rules out any extra, missing or reordered line.
    ASSERT_TRUE(WaitForWire(server, "NICK carol"));
    EXPECT_EQ(Sent(), wanted);
    const QStringList pane = RoomPane();
    // The action shows as "* alice waves", and the doubled slash shows as an ordinary line of the
    // user's own.
    EXPECT_TRUE(pane.contains("* alice waves"));
    EXPECT_TRUE(pane.contains("<alice> /slash first"));
    // Raw lines are repeated in the status view as the Tools menu repeats them, password hidden.
    EXPECT_TRUE(StatusLines().contains("*** Sending Raw Server Message: OPER admin ****"));
    EXPECT_TRUE(
        StatusLines().contains("*** Sending Unknown Command To Server: knock #b let me in"));
    EXPECT_TRUE(StatusLines().contains("*** Sending CTCP VERSION To bob"));
    EXPECT_TRUE(StatusLines().contains("*** Notice To bob: psst"));
    EXPECT_TRUE(StatusLines().contains("*** Changing Username/Nickname To: carol"));
    // No dialog or message box may be opened by /nick, /quote, /raw or any other row.
    EXPECT_TRUE(AskedNothing());
}

// Sending a message, joining, opening a query, closing it and leaving a room, all typed, and which
// pane each one shows.
TEST_F(TypedCommandsTest, MessagesQueriesAndLeavingMoveBetweenTabs) {
    // The double space is kept: the text after the nickname goes out as typed.
    Type(RoomInput(), "/msg bob hi  there");
    ASSERT_TRUE(WaitForWire(server, "PRIVMSG bob :hi  there"));
    EXPECT_TRUE(form->PrivateFrame1->isVisible());
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "bob");
    EXPECT_EQ(PrivatePane(), QStringList{"<alice> hi  there"});

    // From a private pane: a message to a room, a join, another private chat.
    Type(PrivateInput(), "/msg #a to the room");
    // The /msg to #a is not waited for by itself, because waiting for the later JOIN covers it.
    Type(PrivateInput(), "/join #b");
    ASSERT_TRUE(WaitForWire(server, "JOIN #b"));
    // /query moves the private frame to carol's conversation.
    Type(PrivateInput(), "/query carol");
    EXPECT_EQ(form->PrivateFrame1->Username->text(), "carol");
    // /close removes the current private conversation's tab and shows the status pane again.
    Type(PrivateInput(), "/close");
    EXPECT_EQ(form->FindConversationTab("carol"), nullptr);
    EXPECT_TRUE(form->StatusFrame1->isVisible());

    form->FindConversationTab("#a")->click();
    // The message sent from the private pane shows in the room's own pane as the user's line.
    EXPECT_EQ(RoomPane().last(), "<alice> to the room");
    // /part sends the reason after a colon, removes the room's tab and reports the leave as the
    // last status line.
    Type(RoomInput(), "/part see you");
    ASSERT_TRUE(WaitForWire(server, "PART #a :see you"));
    EXPECT_EQ(form->FindConversationTab("#a"), nullptr);
    EXPECT_EQ(StatusLines().last(), "*** You have left room #a");
    EXPECT_TRUE(AskedNothing()); // a typed command asks nothing
}

// A command used wrongly writes its usage line to the pane and sends nothing. /help writes a
// command's help line, or all of them.
TEST_F(TypedCommandsTest, WrongUseShowsTheUsageAndHelpListsTheCommands) {
    // "lobby" has no room sign, so /join is wrong use; /msg with a nickname but no text is wrong
    // use too. "/help knock" names no known command.
    Type(RoomInput(), "/join lobby");
    Type(RoomInput(), "/msg bob");
    Type(RoomInput(), "/help kick");
    Type(RoomInput(), "/help knock");
    EXPECT_EQ(
        RoomPane().mid(RoomPane().size() - 4),
        (QStringList{"*** Usage: /JOIN <#room> (<key>)", "*** Usage: /MSG <nickname> <text...>",
                     "*** /KICK (<#room>) <nickname> (<reason...>) - Removes someone from "
                     "this room or the one named",
                     "*** Unknown Command: knock"}));
    // /help without a word writes a "Commands:" header and then one line per command; /HELP's own
    // line comes last.
    Type(RoomInput(), "/help");
    EXPECT_TRUE(RoomPane().contains("*** Commands:"));
    EXPECT_EQ(RoomPane().last(), "*** /HELP (<command>) - Lists the commands or shows one's usage");

    // Commands of a room need one: the room typed in, or one named.
    Type(RoomInput(), "/query bob");
    // A private pane has no room of its own, so /topic and /kick without a named room only show
    // their usage.
    Type(PrivateInput(), "/topic hello");
    EXPECT_EQ(PrivatePane().last(), "*** Usage: /TOPIC (<#room>) (<text...>)");
    Type(PrivateInput(), "/kick bob");
    EXPECT_EQ(PrivatePane().last(), "*** Usage: /KICK (<#room>) <nickname> (<reason...>)");
    // None of the wrong uses above reached the server.
    EXPECT_TRUE(Sent().empty());
    Type(PrivateInput(), "/topic #a hello");
    Type(PrivateInput(), "/kick #a carol");
    // From a private pane, /mode without a target applies to the user's own nickname: "+i" becomes
    // "MODE alice +i".
    Type(PrivateInput(), "/mode +i");
    ASSERT_TRUE(WaitForWire(server, "MODE alice +i"));
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"TOPIC #a :hello", "KICK #a carol", "MODE alice +i"}));
}

// /clear, /list and /quit act like their menu twins, and after the disconnect typed commands
// report that no connection exists.
TEST_F(TypedCommandsTest, ClearListAndQuitRunTheirTwinsWithoutAsking) {
    Type(RoomInput(), "/clear");
    // After /clear the pane holds one line, which notes the clearing for #a and the time.
    ASSERT_EQ(RoomPane().size(), 1);
    EXPECT_TRUE(RoomPane().front().startsWith("Chat text cleared for #a at "));

    // The rooms dialog opens searching for the mask.
    dialogs.AnswerModal([](QDialog& rooms) {
        // The rooms window is shown, then the run is rejected. Nothing closes the window, so the
        // test hides it itself further on.
        rooms.show();
        return int(QDialog::Rejected);
    });
    Type(RoomInput(), "/list chat");
    // The mask typed after /list goes out with an asterisk on each side.
    EXPECT_TRUE(WaitForWire(server, "LIST *chat*"));
    EXPECT_EQ(dialogs.Calls().last().kind, "ExecModal");
    form->RoomsForm->hide();

    Type(RoomInput(), "/quit off to bed");
    EXPECT_TRUE(WaitForWire(server, "QUIT :off to bed"));
    // The quit is not complete until the server has received it and ConnectImage() reads 0.
    EXPECT_TRUE(WaitFor([&] { return ConnectImage() == 0; }));

    // Without a connection: the pane says so, the Tools twins say it as they do.
    Type(RoomInput(), "/whois bob");
    // Typed commands that only write to the server report the missing connection in the pane.
    EXPECT_EQ(RoomPane().last(), "*** You Are Not Connected");
    Type(RoomInput(), "/nick dave");
    // /nick goes through the same path as its Tools menu item, so it is refused with a message box
    // rather than a pane line.
    EXPECT_EQ(dialogs.Messages(), QStringList{"You Are Not Connected To A Server!"});
}

// Up and Down move through the lines sent from one conversation, and the half-typed line comes
// back at the bottom. Each conversation keeps its own list.
TEST_F(TypedCommandsTest, UpAndDownWalkTheLinesSentFromEachConversation) {
    Type(RoomInput(), "first");
    // Plain text and commands both enter the list.
    Type(RoomInput(), "/whois bob");
    RoomInput()->setText("half typed");
    // The first Up saves "half typed" and shows the newest line sent.
    QTest::keyClick(RoomInput(), Qt::Key_Up);
    EXPECT_EQ(RoomInput()->text(), "/whois bob");
    QTest::keyClick(RoomInput(), Qt::Key_Up);
    // A third Up at the oldest line leaves "first" in the box.
    QTest::keyClick(RoomInput(), Qt::Key_Up);
    EXPECT_EQ(RoomInput()->text(), "first");
    QTest::keyClick(RoomInput(), Qt::Key_Down);
    // Down goes from "first" to "/whois bob", then back to the saved half-typed text.
    QTest::keyClick(RoomInput(), Qt::Key_Down);
    EXPECT_EQ(RoomInput()->text(), "half typed");

    // Another conversation has its own lines.
    Type(RoomInput(), "/query bob");
    // Bob's conversation has sent nothing yet, so Up leaves its box empty.
    QTest::keyClick(PrivateInput(), Qt::Key_Up);
    EXPECT_EQ(PrivateInput()->text(), "");
    Type(PrivateInput(), "hello bob");
    form->FindConversationTab("#a")->click();
    QTest::keyClick(RoomInput(), Qt::Key_Up);
    // "hello bob" went into bob's list only. The room's newest line is "/query bob", which was
    // typed in the room.
    EXPECT_EQ(RoomInput()->text(), "/query bob");
}

// Tab completes the word before the cursor from the room's users. The latest speakers come first,
// and repeated presses go round the names.
TEST_F(TypedCommandsTest, TabCompletesNicknamesOfTheRoomAndCyclesThroughThem) {
    // Once boris speaks, he comes before bea and Bob, who would otherwise come first in
    // alphabetical order.
    server.SendLine(":boris!u@h PRIVMSG #a :hello all");
    ASSERT_TRUE(WaitFor([&] { return RoomPane().contains("<boris> hello all"); }));

    RoomInput()->setFocus();
    RoomInput()->setText("B");
    // "B" matches regardless of letter case and of the ~ sign on the list. At the start of the
    // line the name is followed by ": ".
    QTest::keyClick(RoomInput(), Qt::Key_Tab);
    EXPECT_EQ(RoomInput()->text(), "boris: "); // the latest speaker first
    QTest::keyClick(RoomInput(), Qt::Key_Tab);
    EXPECT_EQ(RoomInput()->text(), "bea: ");
    QTest::keyClick(RoomInput(), Qt::Key_Tab);
    EXPECT_EQ(RoomInput()->text(), "Bob: ");

    // In mid-line the last word is replaced without ": ", and "CA" still matches carol.
    RoomInput()->setText("thanks CA");
    QTest::keyClick(RoomInput(), Qt::Key_Tab);
    EXPECT_EQ(RoomInput()->text(), "thanks carol");
    // Tab used for completion must not move the focus away from the box.
    EXPECT_TRUE(RoomInput()->hasFocus());

    // In an empty box Tab moves the focus on.
    RoomInput()->clear();
    // With no word to complete, Tab does its usual job of moving the focus.
    QTest::keyClick(RoomInput(), Qt::Key_Tab);
    EXPECT_FALSE(RoomInput()->hasFocus());

    // In a private chat the other person's nickname completes.
    form->OpenConversationTab("Dave");
    PrivateInput()->setText("d");
    QTest::keyClick(PrivateInput(), Qt::Key_Tab);
    EXPECT_EQ(PrivateInput()->text(), "Dave: ");
}

// No line goes out longer than the 512 bytes a server takes: a notice goes as several, as a
// message does; the texts of other commands are cut at a character, and the status view says so.
TEST_F(TypedCommandsTest, LongTextsNeverMakeALineTooLongForTheServer) {
    // The repeated word contains a character that takes more than one byte in UTF-8, so a cut in
    // the wrong place would split it.
    QString words;
    while (words.size() < 700)
        words += QString::fromUtf8("caf\xC3\xA9 ");
    // The trailing space is dropped, so joining the pieces with single spaces can reproduce the
    // text exactly.
    words = words.trimmed();
    Type(RoomInput(), "/notice bob " + words);
    ASSERT_TRUE(WaitFor([&] { return Sent().size() >= 2; }));
    QStringList parts;
    for (const std::string& line : Sent()) {
        // The 2 counts the CR LF that ends each line within the 512 bytes.
        EXPECT_LE(line.size() + 2, 512u);
        // rfind(prefix, 0) == 0 tests that the line starts with the prefix. The prefix "NOTICE bob
        // :" is 12 characters, which substr(12) skips.
        ASSERT_EQ(line.rfind("NOTICE bob :", 0), 0u) << line;
        parts << QString::fromStdString(line.substr(12));
    }
    // The notice is split at spaces and the space at each split is dropped, so joining with spaces
    // gives back the typed text.
    EXPECT_EQ(parts.join(' '), words);
    // Each piece is echoed once in the status view, in the order it was sent.
    EXPECT_EQ(StatusLines().filter("*** Notice To bob: ").join('|'),
              "*** Notice To bob: " + parts.join("|*** Notice To bob: "));

    // The notice pieces are counted so the four cut lines are found right after them.
    const qsizetype before = qsizetype(Sent().size());
    const struct {
        QString typed;
        std::string start;
    } cases[] = {
        {"/topic ", "TOPIC #a :"},
        {"/kick bob ", "KICK #a bob :"},
        {"/away ", "AWAY :"},
        {"/part ", "PART #a :"},
    };
    for (const auto& c : cases)
        Type(RoomInput(), c.typed + words);
    ASSERT_TRUE(WaitFor([&] { return qsizetype(Sent().size()) == before + 4; }));
    const std::vector<std::string> sent = Sent();
    for (qsizetype i = 0; i < 4; ++i) {
        const std::string& line = sent[std::size_t(before + i)];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind(cases[i].start, 0), 0u);
        // 510 bytes plus CR LF fill 512. A cut that would fall inside a two-byte character stops
        // one byte earlier, at 509.
        EXPECT_GE(line.size(), 509u);
        EXPECT_LE(line.size(), 510u);
        // Cut between characters: the text is the start of what was typed.
        EXPECT_TRUE(words.startsWith(QString::fromUtf8(line.substr(cases[i].start.size()))));
    }
    // Each cut is reported once in the status view, naming its command.
    for (const QString command : {"TOPIC", "KICK", "AWAY", "PART"})
        EXPECT_TRUE(StatusLines().contains("*** Too long for one line: the " + command +
                                           " line was cut to 512 bytes."))
            << command.toStdString();
}

// A password sent to the nickname service is on the wire only: the chat with the service, its
// log, the status view and the error log's echo of outgoing lines show "****" in its place.
TEST_F(TypedCommandsTest, APasswordForTheNicknameServiceIsShownAndLoggedMasked) {
    // With this switch on, outgoing lines are echoed to the error log as "[Raw OUT]", and that
    // echo must be masked too.
    form->OptionsForm()->Settings().SetSwitch("DebugOutChk", true);
    Type(RoomInput(), "/msg NickServ IDENTIFY hunter2");
    ASSERT_TRUE(WaitFor([&] { return form->FindConversationTab("NickServ") != nullptr; }));
    // Plain text in the service's private pane is a message to it. The second word after GHOST's
    // nickname is masked as well.
    Type(PrivateInput(), "GHOST alice hunter2");
    // /ns, /nickserv and /oper are not in the command table, so they go out as typed, in
    // lowercase, like any unknown command.
    Type(PrivateInput(), "/ns identify hunter2");
    Type(PrivateInput(), "/nickserv REGISTER hunter2 alice@example.org");
    Type(PrivateInput(), "/oper admin hunter2");
    Type(PrivateInput(), "/quote PASS hunter2");
    ASSERT_TRUE(WaitForWire(server, "PASS hunter2"));
    // The wire carries the password unmasked in all six lines.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"PRIVMSG NickServ :IDENTIFY hunter2",
                                                "PRIVMSG NickServ :GHOST alice hunter2",
                                                "ns identify hunter2",
                                                "nickserv REGISTER hunter2 alice@example.org",
                                                "oper admin hunter2", "PASS hunter2"}));
    form->StatusToolBtn->click();
    form->FindConversationTab("NickServ")->click();
    // The pane holds only the two messages, each with the password replaced by "****".
    EXPECT_EQ(PrivatePane(), (QStringList{"<alice> IDENTIFY ****", "<alice> GHOST alice ****"}));
    // Pending logs are written out first, so the file check below sees everything logged.
    form->Net().WriteWaitingLogs();
    for (const QString& file : QDir(folder.Path()).entryList(QDir::Files)) {
        // Every file in the log folder is checked, whatever its name.
        EXPECT_FALSE(folder.Read(file).contains("hunter2")) << file.toStdString();
    }
    EXPECT_TRUE(ErrorLogMessages().contains("[Raw OUT]: PRIVMSG NickServ :IDENTIFY ****"));
    EXPECT_FALSE(StatusLines().join('\n').contains("hunter2"));
}

} // namespace
