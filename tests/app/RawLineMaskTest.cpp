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
        // Other lines, and other words to NickServ, are repeated as they are.
        {"PRIVMSG NickServ :INFO bob", "PRIVMSG NickServ :INFO bob"},
        {"PRIVMSG bob :IDENTIFY is a word", "PRIVMSG bob :IDENTIFY is a word"},
        {"NS INFO bob", "NS INFO bob"},
        {"PASSWORD x", "PASSWORD x"},
        {"JOIN #a key", "JOIN #a key"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedForLog(c.line), c.shown) << c.line.toStdString();
    }
}

} // namespace
