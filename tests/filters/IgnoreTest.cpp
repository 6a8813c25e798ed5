// The ignore list: masks as typed, matching by the server's case rules, the ignore file, and the
// /ignore and /unignore commands.

#include "IgnoreCommands.h"
#include "IgnoreList.h"
#include "IgnoreMask.h"
#include "IgnoreMatcher.h"
#include "ServerFeatures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace filters;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // "<missing>" makes a comparison show that the file could not be opened, rather than that it
    // was empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A bare word is taken as a nickname and "user@host" as a user and host; any part left out becomes
// "*", so "!@h" becomes "*!*@h". Spaces, commas, control bytes, a host written before the user and
// a repeated "!" or "@" are not masks.
TEST(IgnoreMask, TypedMasksTakeTheirFullForm) {
    const struct {
        const char* typed;
        const char* full; // null: not a mask
    } cases[] = {
        {"bob", "bob!*@*"},
        {"  bob  ", "bob!*@*"},
        {"bob!", "bob!*@*"},
        {"bob!ident", "bob!ident@*"},
        {"user@host.example", "*!user@host.example"},
        {"*@spam.example", "*!*@spam.example"},
        {"b?b!~u@*.example", "b?b!~u@*.example"},
        {"!@h", "*!*@h"},
        {"[dan]", "[dan]!*@*"},
        {"", nullptr},
        {"bo b", nullptr},
        {"a,b", nullptr},
        {"a@b!c", nullptr}, // the host before the user
        {"a!b!c", nullptr},
        {"a@b@c", nullptr},
        {"bob\x01", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> full = NormalizedMask(QString::fromUtf8(c.typed));
        if (c.full == nullptr) {
            EXPECT_FALSE(full.has_value()) << c.typed;
        } else {
            EXPECT_EQ(full.value_or("<none>"), QString::fromUtf8(c.full)) << c.typed;
        }
    }
    // A mask of 401 characters is over the length limit.
    EXPECT_FALSE(NormalizedMask(QString(401, u'a')).has_value());
}

// "*" matches any run of characters, including none, and "?" matches exactly one; the pattern has
// to cover the whole text. A "*" in the text is only an ordinary character, so the pattern "a"
// does not match it.
TEST(IgnoreMask, WildcardsMatchRunsAndSingleCharacters) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abcd", false},
        {"*.example", "h.example", true},
        {"*.example", "example", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"*ab", "aab", true},
        {"a*a*a", "aaa", true},
        {"a*a*a", "aa", false},
        {"**x", "x", true},
        {"*", "*", true},
        {"a", "*", false},
        {"u@*", "u@h", true},
        {"", "", true},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
            << c.pattern << " / " << c.text;
    }
}

class IgnoreFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString FilePath() const { return dir.filePath("ignore.txt"); }

    QTemporaryDir dir;
    QStringList log;
    // dir and log are declared before list, so both exist when list is built. The list is given
    // the folder with a trailing "/", while the others in these tests get it without one; all of
    // them read and write the same ignore.txt.
    TIgnoreList list{dir.path() + "/", [this](const QString& line) { log.append(line); }};
};

TEST_F(IgnoreFolder, MatcherFindsSendersByMaskAndType) {
    // Set returns true when the change was saved to the file.
    ASSERT_TRUE(list.Set("bob!*@*", kAllIgnoreTypes));
    ASSERT_TRUE(list.Set("*!*@spam.example", IgnoreType::Messages));
    ASSERT_TRUE(list.Set("eve!*@*.evil.net", IgnoreType::Private | IgnoreType::Ctcp));
    ASSERT_TRUE(list.Set("mal?ory!*@*", IgnoreType::Joins));
    ASSERT_TRUE(list.Set("[dan]!*@*", IgnoreType::Notices));
    // The matcher reads from the list, so later changes to the list are seen without building it
    // again.
    TIgnoreMatcher matcher(list);

    const struct {
        IgnoreType type;
        const char* nick;
        const char* userHost;
        bool ignored;
    } cases[] = {
        {IgnoreType::Messages, "bob", "u@h", true},
        {IgnoreType::Invites, "BOB", "u@h", true}, // A to Z in either case
        {IgnoreType::Messages, "bobby", "u@h", false},
        {IgnoreType::Messages, "alice", "x@spam.example", true},
        {IgnoreType::Messages, "alice", "x@SPAM.Example", true},
        {IgnoreType::Notices, "alice", "x@spam.example", false},
        {IgnoreType::Messages, "alice", "x@notspam.example", false},
        {IgnoreType::Private, "eve", "x@a.evil.net", true},
        {IgnoreType::Ctcp, "Eve", "x@b.EVIL.net", true},
        {IgnoreType::Private, "eve", "x@evil.net", false},
        {IgnoreType::Messages, "eve", "x@a.evil.net", false},
        {IgnoreType::Joins, "mallory", "a@b", true},
        {IgnoreType::Joins, "malory", "a@b", false},
        {IgnoreType::Notices, "[dan]", "a@b", true},
        {IgnoreType::Notices, "{dan}", "a@b", false}, // the same name only by rfc1459
    };
    for (const auto& c : cases) {
        // Until SetFold is called, only A to Z fold, so "{dan}" is not "[dan]".
        EXPECT_EQ(matcher.Ignores(c.type, QString::fromUtf8(c.nick), QString::fromUtf8(c.userHost)),
                  c.ignored)
            << c.nick << "!" << c.userHost;
    }

    // Once the server says it compares by rfc1459, {dan} is [dan].
    TServerFeatures rules;
    ASSERT_TRUE(rules.ReadIsupport("005 me CASEMAPPING=rfc1459 :are supported by this server"));
    matcher.SetFold([&rules](QStringView name) { return rules.Fold(name); });
    // The same question answered false before now answers true, so the matcher keeps no earlier
    // answer once its folding changes.
    EXPECT_TRUE(matcher.Ignores(IgnoreType::Notices, u"{dan}", u"a@b")); // asked before
    EXPECT_TRUE(matcher.Ignores(IgnoreType::Notices, u"{DAN}", u"a@b"));
    EXPECT_TRUE(matcher.Ignores(IgnoreType::Messages, u"bob", u"u@h"));

    // A change of the list is seen at the next line.
    ASSERT_TRUE(list.Remove("bob!*@*"));
    EXPECT_FALSE(matcher.Ignores(IgnoreType::Messages, u"bob", u"u@h"));
    // The mask is re-added in capitals and still matches "bob", since masks compare without regard
    // to A to Z case.
    ASSERT_TRUE(list.Set("BOB!*@*", IgnoreType::Messages));
    EXPECT_TRUE(matcher.Ignores(IgnoreType::Messages, u"bob", u"u@h"));
}

TEST_F(IgnoreFolder, FileIsWrittenWholeAndReadBack) {
    TIgnoreList missing(dir.path(), [this](const QString& line) { log.append(line); });
    missing.Load();
    EXPECT_TRUE(missing.Entries().isEmpty());
    // With no file yet, Load gives an empty list and logs nothing.
    EXPECT_TRUE(log.isEmpty()); // no file yet is no failure

    ASSERT_TRUE(list.Set("bob!*@*", kAllIgnoreTypes));
    ASSERT_TRUE(list.Set("*!*@spam.example", IgnoreType::Messages | IgnoreType::Notices));
    // Set on a mask already listed replaces its types (all becomes private) and keeps its place.
    // The file lists types in lower case, joined by commas, with each line ending in CRLF.
    ASSERT_TRUE(list.Set("bob!*@*", IgnoreType::Private)); // new types for a listed mask
    EXPECT_EQ(ReadFile(FilePath()), "bob!*@* private\r\n*!*@spam.example messages,notices\r\n");

    // An empty logger.
    TIgnoreList reread(dir.path(), {});
    reread.Load();
    EXPECT_EQ(reread.Entries(), list.Entries());

    // Remove finds the mask without regard to case.
    ASSERT_TRUE(list.Remove("BOB!*@*"));
    EXPECT_EQ(ReadFile(FilePath()), "*!*@spam.example messages,notices\r\n");
}

TEST_F(IgnoreFolder, DamagedLinesAreSkippedAndLogged) {
    WriteFile(FilePath(), "\xEF\xBB\xBF"
                          "bob all\r\n"
                          "a@b!c all\r\n"   // the host before the user
                          "carol bogus\r\n" // no such type
                          "dave\r\n"        // no types
                          "\r\n"            // blank lines are no damage
                          "BOB!*@* ctcp\n"  // a repeated mask adds its types
                          "*@h.example joins,invites\n");
    list.Load();
    const QList<IgnoreEntry> expected = {
        {"bob!*@*", kAllIgnoreTypes},
        {"*!*@h.example", IgnoreType::Joins | IgnoreType::Invites},
    };
    EXPECT_EQ(list.Entries(), expected);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith("Ignore List Error (line 2 skipped) a@b!c"))
        << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("Ignore List Error (line 3 skipped)"));
    EXPECT_TRUE(log[2].startsWith("Ignore List Error (line 4 skipped)"));
}

TEST_F(IgnoreFolder, FailedSaveKeepsTheChangeForThisRunAndLogsIt) {
    // A folder with the file's name makes every save fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ignore.txt")); // a folder where the file should be
    EXPECT_FALSE(list.Set("bob!*@*", kAllIgnoreTypes));
    // The change stays in the list for this run even though it could not be saved.
    EXPECT_EQ(list.IndexOf("bob!*@*"), 0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Ignore List Save Error ")) << log[0].toStdString();

    const QStringList answer = RunIgnoreCommand(list, "carol");
    // A failed save adds a second answer line after the confirmation.
    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[0], "*** Ignoring carol!*@* (all)");
    EXPECT_TRUE(answer[1].startsWith("*** Could not save the ignore list to "));
}

// The steps run in order on one list, and each depends on those before it. "eve parts quits" shows
// parts and quits both coming under the joins type. "carol all ctcp" shows that all swallows the
// rest. Steps that answer with an error or a usage line leave the list as it was.
TEST_F(IgnoreFolder, CommandsChangeTheListAndAnswer) {
    const struct {
        bool ignore; // /ignore, else /unignore
        const char* arguments;
        QStringList answer;
    } steps[] = {
        {true, "", {"*** The ignore list is empty"}},
        {true, "bob", {"*** Ignoring bob!*@* (all)"}},
        {true,
         "*@spam.example messages NOTICES",
         {"*** Ignoring *!*@spam.example (messages, notices)"}},
        {true, "bob private", {"*** Ignoring bob!*@* (private)"}},
        {true, "eve parts quits", {"*** Ignoring eve!*@* (joins)"}},
        {true, "carol all ctcp", {"*** Ignoring carol!*@* (all)"}},
        {true,
         "bob bogus",
         {"*** Unknown ignore type: bogus (one of all, messages, notices, private, ctcp, "
          "invites, joins)"}},
        {true, "a@b!c", {"*** Not a nickname or mask: a@b!c"}},
        {true,
         "  ",
         {"*** Ignore list:", "***   bob!*@* (private)",
          "***   *!*@spam.example (messages, notices)", "***   eve!*@* (joins)",
          "***   carol!*@* (all)"}},
        {false, "BOB", {"*** No longer ignoring bob!*@*"}},
        {false, "dave", {"*** dave!*@* is not on the ignore list"}},
        {false, "", {"*** Usage: /unignore <nick or mask>"}},
        {false, "eve carol", {"*** Usage: /unignore <nick or mask>"}},
        {false, "carol!*@*", {"*** No longer ignoring carol!*@*"}},
    };
    for (const auto& step : steps) {
        const QString arguments = QString::fromUtf8(step.arguments);
        EXPECT_EQ(step.ignore ? RunIgnoreCommand(list, arguments)
                              : RunUnignoreCommand(list, arguments),
                  step.answer)
            << (step.ignore ? "/ignore " : "/unignore ") << step.arguments;
    }
    // Only bob and carol were removed; the other two entries keep their order. An empty log means
    // every save succeeded.
    EXPECT_EQ(ReadFile(FilePath()), "*!*@spam.example messages,notices\r\neve!*@* joins\r\n");
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
