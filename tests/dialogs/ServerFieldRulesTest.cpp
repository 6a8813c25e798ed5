/*
 * Runs each server-dialog field check over a table of inputs. For every row it checks two things:
 * the trimmed or lowered text the check hands back, and the exact message it gives, where an empty
 * message means the input passes. Each row names a rule, points at a check that takes a QString
 * and returns a FieldCheck, and the loop at the end calls it under a trace naming the row.
 * CheckPort also takes a wording choice, so two one-argument wrappers let it sit in the same
 * table. The message texts are held in constants so several rows can share one.
 */
#include "ServerFieldRules.h"

#include <gtest/gtest.h>

namespace {

// Messages are compared character for character with FieldCheck::error, so a change to a dialog's
// wording has to be matched here. The host texts differ only in the bracketed reason.
const char* kHostH1 = "You must enter a valid Server Host Name!\nE.g. irc.somedomain.com";
// No constant exists for H3: the row for a host without a dot expects kHostH1's text.
const char* kHostH2 =
    "You must enter a valid Server Host Name (NO Spaces!)\nE.g. irc.somedomain.com";
const char* kHostH4 =
    "You must enter a valid Server Host Name (Too Short!)\nE.g. irc.somedomain.com";
const char* kHostH5 =
    "You must enter a valid Server Host Name (Too Long!)\nE.g. irc.somedomain.com";
// The two port messages differ only in "TCP/IP Port" against "Port". Which one a check gives
// depends on the PortWording passed to CheckPort.
const char* kPortConnect =
    "You must enter a valid Server TCP/IP Port Number (1024-65536)\nE.g. 6667 (Default)";
const char* kPortAdd =
    "You must enter a valid Server Port Number (1024-65536)\nE.g. 6667 (Default)";
// Channel rules run C1 to C4, but an empty channel passes, as its row shows.
const char* kChanC1 = "You must enter a valid Channel Name (NO Spaces!)\nE.g. #somechannelname";
const char* kChanC2 =
    "You must enter a valid Channel Name (Must start with '#')\nE.g. #somechannelname";
const char* kChanC3 = "You must enter a valid Channel Name (Too Short!)\nE.g. #somechannelname";
const char* kChanC4 = "You must enter a valid Channel Name (Too Long!)\nE.g. #somechannelname";
// Only a too-short message exists for descriptions, and an empty description passes. The
// three-character minimum therefore applies only to text that is present: "ab" fails and "abc"
// passes.
const char* kDescD1 =
    "You must enter a valid Description (Too Short! Min 3 chars)\nE.g. Good chat room about fish.";
// The nickname is the one field here where empty input fails, and it fails with the no-spaces text
// N1.
const char* kNickN1 = "You must enter a valid Chat Username/Nickname (NO Spaces!)\nE.g. Myusername";
const char* kNickN2 =
    "You must enter a valid Username/Nickname (Too Long, Max 28 Chars!)\nE.g. Myusername";
// Passwords are refused only for a space inside. An all-blank password trims to empty and passes.
const char* kPassW1 = "Enter a valid Password (NO Spaces!)\nE.g. Zebrafish47";

// One table row: a label for the trace, the check to run, the raw input, the expected normalised
// text, and the expected error, which is empty when the input is accepted.
struct Case {
    const char* name;
    // A plain one-argument function pointer, so CheckPort fits only through the wrappers below.
    FieldCheck (*check)(const QString&);
    QString input;
    QString normalised;
    QString error;
};

// Fixes the connect-dialog wording so CheckPort matches the row's signature; AddPort does the same
// for the add-server dialog.
FieldCheck ConnectPort(const QString& t) {
    return CheckPort(t, PortWording::ConnectDialog);
}
FieldCheck AddPort(const QString& t) {
    return CheckPort(t, PortWording::AddServerDialog);
}

TEST(ServerFieldRules, EachRuleNormalisesAndGivesItsMessage) {
    // 4 + 120 + 4 gives 128, the longest host the rows accept. Adding one character makes 129, the
    // shortest that fails with H5.
    const QString x128 = "irc." + QString(120, 'a') + ".net"; // 128 characters
    // Appending one character to the longest accepted host gives the first length that fails.
    const QString x129 = x128 + 'x';
    // Failing rows still expect the input back trimmed, so only passing rows show lowering or the
    // 6667 filled in for an empty port. Only one leading '+' is accepted, and the number after it
    // must still lie in 1024..65535: '+1023', '++6697', '6697+' and '-6697' all fail.
    const Case cases[] = {
        {"H ok, lowered and trimmed", CheckHost, "  IRC.Example.NET\t", "irc.example.net", ""},
        {"H1 empty", CheckHost, "   ", "", kHostH1},
        {"H2 space", CheckHost, "irc.a b.net", "irc.a b.net", kHostH2},
        {"H3 no dot is H1's text", CheckHost, "localhost", "localhost", kHostH1},
        {"H4 five characters", CheckHost, "a.bcd", "a.bcd", kHostH4},
        {"H4 six characters pass", CheckHost, "a.bcde", "a.bcde", ""},
        {"H5 128 pass", CheckHost, x128, x128, ""},
        {"H5 129 fail", CheckHost, x129, x129, kHostH5},
        {"P1 empty becomes 6667", ConnectPort, " ", "6667", ""},
        {"P1 1024", ConnectPort, "1024", "1024", ""},
        {"P1 65535", ConnectPort, "65535", "65535", ""},
        {"P1 1023", ConnectPort, "1023", "1023", kPortConnect},
        {"P1 65536", ConnectPort, "65536", "65536", kPortConnect},
        {"P1 letter among digits", ConnectPort, "66a7", "66a7", kPortConnect},
        {"P1 huge", ConnectPort, "99999999999999999999999", "99999999999999999999999",
         kPortConnect},
        {"P1 add-server wording", AddPort, "80", "80", kPortAdd},
        {"P1 TLS mark, trimmed", ConnectPort, " +6697 ", "+6697", ""},
        {"P1 TLS mark in the add-server dialog", AddPort, "+65535", "+65535", ""},
        {"P1 TLS mark on a port too low", AddPort, "+1023", "+1023", kPortAdd},
        {"P1 TLS mark alone", AddPort, "+", "+", kPortAdd},
        {"P1 two marks", AddPort, "++6697", "++6697", kPortAdd},
        {"P1 mark after the number", AddPort, "6697+", "6697+", kPortAdd},
        {"P1 minus is no mark", AddPort, "-6697", "-6697", kPortAdd},
        {"C empty passes", CheckChannel, "  ", "", ""},
        {"C1 space", CheckChannel, "#a b", "#a b", kChanC1},
        {"C2 no hash", CheckChannel, "room", "room", kChanC2},
        {"C3 hash alone", CheckChannel, "#", "#", kChanC3},
        {"C4 129 characters", CheckChannel, "#" + QString(128, 'r'), "#" + QString(128, 'r'),
         kChanC4},
        {"C ok trimmed", CheckChannel, " #fish ", "#fish", ""},
        {"D empty passes", CheckDescription, " ", "", ""},
        {"D1 two characters", CheckDescription, "ab", "ab", kDescD1},
        {"D three characters", CheckDescription, "abc", "abc", ""},
        {"N1 empty", CheckNickname, "", "", kNickN1},
        {"N1 space", CheckNickname, "my nick", "my nick", kNickN1},
        {"N2 28 pass", CheckNickname, QString(28, 'n'), QString(28, 'n'), ""},
        {"N2 29 fail", CheckNickname, QString(29, 'n'), QString(29, 'n'), kNickN2},
        {"W empty passes", CheckPassword, "   ", "", ""},
        {"W1 space", CheckPassword, "zebra fish", "zebra fish", kPassW1},
    };
    // SCOPED_TRACE adds the row's name to any failure. EXPECT rather than ASSERT lets every row
    // run after one fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldCheck result = c.check(c.input);
        // Both fields are compared on every row. A passing row therefore proves the error is empty
        // as well as the text cleaned.
        EXPECT_EQ(result.normalised, c.normalised);
        EXPECT_EQ(result.error, c.error);
    }
}

} // namespace
