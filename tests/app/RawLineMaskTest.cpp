// Raw lines as the program repeats them: the secret of a password line never shows.
#include "RawLineMask.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(RawLineMask, PasswordsAreReplacedAndOtherLinesKept) {
    const struct {
        QString line, shown;
    } cases[] = {
        {"PASS secret", "PASS ****"},
        {"pass :secret words", "pass ****"},
        {"OPER admin hunter2", "OPER admin ****"},
        {"OPER admin", "OPER admin"},
        {"AUTHENTICATE dXNlcgB1c2VyAHBhc3M=", "AUTHENTICATE ****"},
        {"PRIVMSG NickServ :IDENTIFY hunter2", "PRIVMSG NickServ :IDENTIFY ****"},
        {"PRIVMSG nickserv :identify account hunter2", "PRIVMSG nickserv :identify ****"},
        {"privmsg NickServ@services.example IDENTIFY hunter2",
         "privmsg NickServ@services.example IDENTIFY ****"},
        {"NS IDENTIFY hunter2", "NS IDENTIFY ****"},
        {"NICKSERV  identify  account hunter2", "NICKSERV  identify  ****"},
        // The other commands that carry a password: the nickname they name stays.
        {"PRIVMSG NickServ :REGISTER hunter2 me@example.org", "PRIVMSG NickServ :REGISTER ****"},
        {"NS GHOST bob hunter2", "NS GHOST bob ****"},
        {"nickserv recover bob hunter2", "nickserv recover bob ****"},
        {"PRIVMSG NickServ :RELEASE bob hunter2", "PRIVMSG NickServ :RELEASE bob ****"},
        {"PRIVMSG NickServ :SET PASSWORD hunter3", "PRIVMSG NickServ :SET PASSWORD ****"},
        {"NS GHOST bob", "NS GHOST bob"},
        // Other lines, and other words to NickServ, are repeated as they are.
        {"PRIVMSG NickServ :INFO bob", "PRIVMSG NickServ :INFO bob"},
        {"PRIVMSG bob :IDENTIFY is a word", "PRIVMSG bob :IDENTIFY is a word"},
        {"NS INFO bob", "NS INFO bob"},
        {"PRIVMSG NickServ :SET EMAIL me@example.org",
         "PRIVMSG NickServ :SET EMAIL me@example.org"},
        {"PRIVMSG ChanServ :REGISTER #a", "PRIVMSG ChanServ :REGISTER #a"},
        {"PASSWORD x", "PASSWORD x"},
        {"JOIN #a key", "JOIN #a key"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedForLog(c.line), c.shown) << c.line.toStdString();
    }
}

// What the panes and logs show of a message the user sends: to the nickname service, its
// password is hidden whichever way the service is named; to anyone else, the text is kept.
TEST(RawLineMask, MessagesToTheNicknameServiceHideTheirPassword) {
    const struct {
        QString target, text, shown;
    } cases[] = {
        {"NickServ", "IDENTIFY hunter2", "IDENTIFY ****"},
        {"nickserv@services.example", "identify alice hunter2", "identify ****"},
        {"NickServ", "GHOST alice hunter2", "GHOST alice ****"},
        {"NickServ", "set password hunter3", "set password ****"},
        {"NickServ", "INFO alice", "INFO alice"},
        {"bob", "IDENTIFY hunter2", "IDENTIFY hunter2"},
        {"#a", "REGISTER hunter2", "REGISTER hunter2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedMessage(c.target, c.text), c.shown) << c.text.toStdString();
    }
}

} // namespace
