// The spell checker over the system's Hunspell dictionaries (Debian's hunspell-en-us), with the
// user's own words in the program folder.

#include "SpellChecker.h"
#include "Dictionaries.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace spelling;

namespace {

// Creates an empty file. A failed ASSERT here returns only from this helper, not from the calling
// test.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A language counts only when both its .aff and .dic files exist. A language found in two folders
// is listed once.
TEST(Dictionaries, InstalledLanguagesAndTheOneForALocale) {
    QTemporaryDir first;
    QTemporaryDir second;
    Touch(first.filePath("de_DE.aff"));
    Touch(first.filePath("de_DE.dic"));
    Touch(first.filePath("hyph_only.dic")); // no .aff beside it: no dictionary
    Touch(second.filePath("de_DE.aff"));
    Touch(second.filePath("de_DE.dic"));
    Touch(second.filePath("en_GB.aff"));
    Touch(second.filePath("en_GB.dic"));
    const QStringList folders{first.path(), second.path()};
    EXPECT_EQ(InstalledLanguages(folders), (QStringList{"de_DE", "en_GB"}));
    // en_GB is found only in the second folder; an unknown language gives empty paths.
    EXPECT_EQ(FindDictionary("en_GB", folders).dic, second.filePath("en_GB.dic"));
    EXPECT_TRUE(FindDictionary("fr_FR", folders).aff.isEmpty());

    const struct {
        const char* locale;
        QStringList installed;
        const char* chosen;
    } cases[] = {
        {"en_US", {"de_DE", "en_US"}, "en_US"},
        {"de_AT", {"de_DE", "en_US"}, "de_DE"},
        {"fr_FR", {"de_DE", "en_US"}, "en_US"},
        {"C", {"de_DE", "fr_FR"}, "de_DE"},
        {"C", {}, ""},
    };
    // As these cases expect, the exact locale wins first. Then comes an installed dictionary of
    // the same language, then en_US, then the first one installed. With none installed, the result
    // is empty.
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageForLocale(c.locale, c.installed), c.chosen) << c.locale;
    }
    EXPECT_EQ(LanguageCaption("en_US"), "English (United States) - en_US");
}

class SpellChecking : public ::testing::Test {
protected:
    // Skips rather than fails on a system without the en_US dictionary.
    void SetUp() override {
        if (!InstalledLanguages(SystemDictionaryFolders()).contains("en_US")) {
            GTEST_SKIP() << "hunspell-en-us is not installed";
        }
        ASSERT_TRUE(dir.isValid());
    }
    // Each checker gets the temporary folder as its program folder, a logger that appends to log,
    // and the system dictionary folders.
    std::unique_ptr<TSpellChecker> Make() {
        return std::make_unique<TSpellChecker>(
            dir.path(), [this](const QString& line) { log.append(line); },
            SystemDictionaryFolders());
    }

    QTemporaryDir dir;
    QStringList log;
};

TEST_F(SpellChecking, LoadsOnItsOwnThreadWhenThereIsTextAndKnowsTheWords) {
    const auto checker = Make();
    QSignalSpy changed(checker.get(), &TSpellChecker::Changed);
    checker->Configure(true, "en_US");
    EXPECT_EQ(checker->Language(), "en_US");
    EXPECT_FALSE(checker->Ready());
    EXPECT_TRUE(checker->IsCorrect("wrold")); // nothing is flagged before the dictionary is in

    // Configure only picks the language; Prepare starts the load. QTRY keeps processing events for
    // up to 30 seconds until Ready.
    checker->Prepare();
    QTRY_VERIFY_WITH_TIMEOUT(checker->Ready(), 30000);
    EXPECT_GE(changed.count(), 2); // switched on, then the dictionary arrived
    for (const char* word : {"hello", "Hello", "HELLO", "don't", "receive"}) {
        EXPECT_TRUE(checker->IsCorrect(word)) << word;
    }
    for (const char* word : {"wrold", "recieve", "teh"}) {
        EXPECT_FALSE(checker->IsCorrect(word)) << word;
    }
    EXPECT_TRUE(checker->Suggestions("recieve").contains("receive"));
    EXPECT_LE(checker->Suggestions("wrold", 2).size(), 2);

    // Switching off clears the language and readiness, and every word passes again. Nothing may be
    // logged along the way.
    checker->Configure(false, "en_US");
    EXPECT_FALSE(checker->Ready());
    EXPECT_EQ(checker->Language(), "");
    EXPECT_TRUE(checker->IsCorrect("wrold"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SpellChecking, OwnWordsAreKeptInTheProgramFolder) {
    {
        const auto checker = Make();
        checker->Configure(true, "en_US");
        checker->WaitForDictionary();
        ASSERT_TRUE(checker->Ready());
        EXPECT_FALSE(checker->IsCorrect("Norvale"));
        QSignalSpy changed(checker.get(), &TSpellChecker::Changed);
        EXPECT_TRUE(checker->AddWord("Norvale"));
        EXPECT_TRUE(checker->AddWord("ircd"));
        EXPECT_EQ(changed.count(), 2);
        EXPECT_TRUE(checker->IsCorrect("Norvale"));
        EXPECT_TRUE(checker->IsCorrect("NORVALE"));
    }
    QFile file(dir.filePath("dictionary.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Words are stored one per line with CRLF in case-insensitive order. ircd precedes Norvale
    // though added later; in byte order the capital N would come first.
    EXPECT_EQ(file.readAll(), "ircd\r\nNorvale\r\n");

    // The next run knows them, whatever language it checks.
    const auto checker = Make();
    // An uninstalled language falls back to what LanguageForLocale picks for the system locale.
    checker->Configure(true, "not_INSTALLED");
    EXPECT_EQ(checker->Language(),
              LanguageForLocale(QLocale::system().name(), checker->Languages()));
    checker->WaitForDictionary();
    EXPECT_TRUE(checker->IsCorrect("Norvale"));
    EXPECT_TRUE(checker->IsCorrect("ircd"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SpellChecking, UnsavedWordHoldsForThisRunAndIsLogged) {
    // A folder in place of dictionary.txt makes loading and saving the own words both fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("dictionary.txt"));
    const auto checker = Make();
    checker->Configure(true, "en_US");
    checker->WaitForDictionary();
    // AddWord reports the failed save, but this checker still accepts the word.
    EXPECT_FALSE(checker->AddWord("Norvale"));
    EXPECT_TRUE(checker->IsCorrect("Norvale"));
    ASSERT_EQ(log.size(), 2); // the folder in the file's place cannot be read either
    EXPECT_TRUE(log[0].startsWith("LOAD ERROR Failed To Load "));
    EXPECT_TRUE(log[1].startsWith("Dictionary Save Error ")) << log[1].toStdString();
}

} // namespace
