// The server's informational answers as blocks in the status view, from the engine's lines.
#include "ConversationFixture.h"

#include "IdIRC.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Each case dispatches one raw line through the engine and compares only the status lines it
// added, so one case's block cannot spill into the expectation of the next.
TEST_F(ConversationTest, InformationalAnswersShowTheirBlocks) {
    struct Case {
        std::string line;
        QStringList status;
    };
    // The two INVITE cases differ only in the trailing channel parameter: without it the block
    // still has its Channel line, left empty after the label.
    const Case cases[] = {
        {":op!u@h WALLOPS :maintenance",
         {"--- Wallops --", "Nickname: op", "Host: u@h", "Message: maintenance"}},
        {":bob!u@h INVITE me :#a",
         {"-- Invite Received ---", "From: bob", "To: me", "Channel: #a", "Host: u@h"}},
        {":bob!u@h INVITE me",
         {"-- Invite Received ---", "From: bob", "To: me", "Channel: ", "Host: u@h"}},
        {":irc.test 341 me bob #a", {"--- Invite Sent ---", "Nickname: irc.test", "Host: "}},
        {":irc.test 369 me bob :End of WHOWAS", {"--- Who Was Results ---", "me"}},
        {":irc.test 368 me #a :End of channel ban list",
         {"--- Ban List For Room: irc.test ---", "me"}},
        {":irc.test 349 me #a :End of channel exception list",
         {"--- Exception List For Room irc.test ---", "me"}},
        {":irc.test 347 me #a :End of channel invite list",
         {"--- Invitation List For Room irc.test ---", "me"}},
        {":irc.test 365 me * :End of LINKS list", {"--- Known Servers List ---", "me"}},
        {":irc.test 303 me :bob", {"--- Is On IRC ---", "Nickname: irc.test", "Host: "}},
    };
    for (const Case& c : cases) {
        // The count is taken before dispatch so that mid(before) yields just this line's block;
        // streaming the raw line into a failure names the case that broke.
        const int before = StatusLines().size();
        form->Net().IdIRC1->DispatchLine(c.line);
        EXPECT_EQ(StatusLines().mid(before), c.status) << c.line;
    }
}

// Engine events are called directly here: a MOTD with lines shows each with the *** prefix, an
// empty MOTD adds nothing, a summon adds nothing, and a WHOIS with no lines still shows its
// heading with a leading space.
TEST_F(ConversationTest, TheMessageOfTheDayShowsEachLineAndSummonsShowNothing) {
    const int before = StatusLines().size();
    // The null first argument stands for the connection context, which these handlers are expected
    // not to need.
    form->Net().IdIRC1MOTD(nullptr, {"- Welcome", "- Be nice"});
    form->Net().IdIRC1MOTD(nullptr, {});
    form->Net().IdIRC1Summon(nullptr, "bob", "h");
    form->Net().IdIRC1WhoIs(nullptr, {});
    EXPECT_EQ(StatusLines().mid(before),
              (QStringList{"*** - Welcome", "*** - Be nice", " --- Who Is Results ---"}));
}

// WHOIS, WHO and the message of the day come in several replies; the block shows when the
// answer ends, each known reply as a labelled line and any other as its text.
TEST_F(ConversationTest, MultiLineAnswersShowUnderTheirHeadingsWhenTheyEnd) {
    struct Case {
        std::vector<std::string> lines;
        QStringList status;
    };
    // Shown as every date and time of the program: the system's short date and long time.
    const QLocale locale = QLocale::system();
    // The 317 reply below carries this same seconds value, so the Signed On line must match this
    // conversion.
    const QDateTime signedOn = QDateTime::fromSecsSinceEpoch(1797222408);
    // Formatting here with the system locale's short date and long time keeps the expectation
    // right on any machine's locale settings.
    const QString signOn = locale.toString(signedOn.date(), QLocale::ShortFormat) + " " +
                           locale.toString(signedOn.time(), QLocale::LongFormat);
    // Nothing of the first case appears until 318 ends the WHOIS; the 320 reply has no label, so
    // it is shown as the nickname followed by its text.
    const Case cases[] = {
        {{":irc.test 311 me bob ~bob 127.0.0.1 * :Bob Tester",
          ":irc.test 319 me bob :@#test #other", ":irc.test 312 me bob irc.test :test server",
          ":irc.test 313 me bob :is an IRC operator", ":irc.test 301 me bob :gone fishing",
          ":irc.test 330 me bob bobacct :is logged in as",
          ":irc.test 338 me bob 10.0.0.1 :actually using host",
          ":irc.test 378 me bob :is connecting from *@localhost 127.0.0.1",
          ":irc.test 671 me Bob :is using a secure connection",
          ":irc.test 320 me bob :is a friendly bot",
          ":irc.test 317 me bob 42 1797222408 :seconds idle, signon time",
          ":irc.test 318 me bob :End of WHOIS list"},
         {" --- Who Is Results ---", "Nickname: bob", "Host: ~bob@127.0.0.1",
          "Real Name: Bob Tester", "Rooms: @#test #other", "Server: irc.test (test server)",
          "Operator: is an IRC operator", "Away: gone fishing", "Account: bobacct",
          "Actual Host: 10.0.0.1", "Connecting From: *@localhost 127.0.0.1",
          "Secure Connection: is using a secure connection", "bob is a friendly bot",
          "Idle: 42 seconds", "Signed On: " + signOn, "End of WHOIS list"}},
        // After the answer, an away reply is the answer to a message again.
        {{":irc.test 301 me bob :gone fishing"}, {"*** IS AWAY - 301 me bob :gone fishing"}},
        {{":irc.test 401 me ghost :No such nick", ":irc.test 318 me ghost :End of WHOIS list"},
         {"*** Command Error - 401 me ghost :No such nick", " --- Who Is Results ---",
          "End of WHOIS list"}},
        {{":irc.test 352 me #test ~bob 127.0.0.1 irc.test bob H@ :0 Bob Tester",
          ":irc.test 352 me * carol host irc.test carol G :2 Carol",
          ":irc.test 315 me #test :End of WHO list"},
         {"--- Who Results ---",
          "Nickname: bob, Host: ~bob@127.0.0.1, Room: #test, Server: irc.test, Flags: H@, "
          "Real Name: Bob Tester",
          "Nickname: carol, Host: carol@host, Room: *, Server: irc.test, Flags: G, "
          "Real Name: Carol",
          "End of WHO list"}},
        {{":irc.test 375 me :- irc.test message of the day", ":irc.test 372 me :- line one",
          ":irc.test 372 me :- line two", ":irc.test 376 me :End of MOTD command"},
         {"*** - irc.test message of the day", "*** - line one", "*** - line two",
          "*** End of MOTD command"}},
    };
    // Cases run in order on one connection, so the second case depends on the first having ended
    // its WHOIS answer.
    for (const Case& c : cases) {
        const int before = StatusLines().size();
        for (const std::string& line : c.lines) {
            form->Net().IdIRC1->DispatchLine(line);
        }
        // Only the lines this case added are checked, both for their text and for their colour.
        const QStringList added = StatusLines().mid(before);
        EXPECT_EQ(added, c.status) << c.lines.front();
        // Every added line is checked: a line starting with "*** Command Error" must use the
        // local-status colour, and any other line the remote one.
        for (const QString& line : added) {
            EXPECT_EQ(StatusLineColour(line),
                      Setting(line.startsWith("*** Command Error") ? "ColLocalStatus"
                                                                   : "ColRemoteStatus"))
                << line.toStdString();
        }
    }
    // The away line of the WHOIS answer went nowhere else.
    EXPECT_EQ(LogLines("bob"), QStringList{"[Away] gone fishing"});
}

// Three multi-reply answers (WHOIS, MOTD, WHO) are left half received before the disconnect.
TEST_F(ConversationTest, AnAnswerUnderWayIsForgottenWhenTheConnectionEnds) {
    form->Net().IdIRC1->DispatchLine(":irc.test 311 me bob ~bob h * :Bob");
    form->Net().IdIRC1->DispatchLine(":irc.test 375 me :- irc.test message of the day");
    form->Net().IdIRC1->DispatchLine(":irc.test 352 me #a ~bob h irc.test bob H :0 Bob");
    // The disconnect must drop the partly collected answers, or their saved replies would reappear
    // under the headings below.
    form->GoDisconnect();
    const int before = StatusLines().size();
    // An away reply about bob is no longer taken for part of a WHOIS answer.
    form->Net().IdIRC1->DispatchLine(":irc.test 301 me bob :away");
    // Only the heading and the end text follow, so the 311, 375 and 352 replies sent before the
    // disconnect are gone.
    form->Net().IdIRC1->DispatchLine(":irc.test 318 me bob :End of WHOIS list");
    form->Net().IdIRC1->DispatchLine(":irc.test 315 me #a :End of WHO list");
    form->Net().IdIRC1->DispatchLine(":irc.test 376 me :End of MOTD command");
    EXPECT_EQ(StatusLines().mid(before),
              (QStringList{"*** IS AWAY - 301 me bob :away", " --- Who Is Results ---",
                           "End of WHOIS list", "--- Who Results ---", "End of WHO list",
                           "*** End of MOTD command"}));
}

} // namespace
