#include "ServerFeatures.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(ServerFeatures, TokensAddUpOverSeveralLinesAndAreTakenBack) {
    TServerFeatures features;
    EXPECT_FALSE(features.ReadIsupport("004 me irc.test v1 iosw biklmnopstv"));
    EXPECT_FALSE(features.ReadIsupport("0050 me SAFELIST :are supported by this server"));
    const int before = features.Revision();
    ASSERT_TRUE(features.ReadIsupport("005 me CHANTYPES=#& PREFIX=(ov)@+ SAFELIST NETWORK=Test "
                                      "EXCEPTS= :are supported by this server"));
    ASSERT_TRUE(features.ReadIsupport(
        "005 me STATUSMSG=@+ NETWORK=Other  -SAFELIST -NOSUCH casemapping=rfc1459 = -"
        " :are supported by this server"));
    EXPECT_NE(features.Revision(), before);
    const std::pair<const char*, std::optional<QString>> expected[] = {
        {"CHANTYPES", "#&"},         {"PREFIX", "(ov)@+"},     {"SAFELIST", std::nullopt},
        {"NETWORK", "Other"},        {"EXCEPTS", ""},          {"STATUSMSG", "@+"},
        {"CASEMAPPING", "rfc1459"},  {"NOSUCH", std::nullopt}, {"are", std::nullopt},
        {"supported", std::nullopt},
    };
    for (const auto& [token, value] : expected) {
        EXPECT_EQ(features.Value(token), value) << token;
    }
    // A line that changes nothing leaves the revision alone; the end of a connection forgets all.
    const int settled = features.Revision();
    features.ReadIsupport("005 me -SAFELIST :are supported by this server");
    EXPECT_EQ(features.Revision(), settled);
    features.Clear();
    EXPECT_EQ(features.Value("CHANTYPES"), std::nullopt);
    EXPECT_FALSE(features.HasCaseMapping());
}

TEST(ServerFeatures, ValuesReadTheirEscapes) {
    const std::pair<QString, QString> cases[] = {
        {"Test\\x20Net", "Test Net"},
        {"a\\x3Db", "a=b"},
        {"\\x5Cx20", "\\x20"},    // an escaped backslash starts no escape
        {"bad\\xZZ", "bad\\xZZ"}, // not hex: left as it is
        {"end\\x4", "end\\x4"},   // too short
        {"caf\\xC3\\xA9", QString::fromUtf8("caf\xC3\xA9")}, // bytes of UTF-8
    };
    for (const auto& [written, value] : cases) {
        TServerFeatures features;
        features.ReadIsupport("005 me NETWORK=" + written + " :are supported by this server");
        EXPECT_EQ(features.Value("NETWORK"), value) << written.toStdString();
    }
}

TEST(ServerFeatures, NamesCompareAsTheServersCaseMappingSays) {
    const struct {
        const char* mapping; // nullptr: the server has not said
        QString a, b;
        bool same;
    } cases[] = {
        {nullptr, "Bob", "bOB", true},
        {nullptr, "[bob]", "{bob}", false},
        {nullptr, "J\u00f6rg", "J\u00d6RG", false}, // only A to Z fold
        {nullptr, "bob", "bobby", false},
        {"ascii", "[bob]", "{BOB}", false},
        {"rfc1459", "[Bob]\\~", "{bOB}|^", true},
        {"RFC1459", "[bob]", "{bob}", true},
        {"strict-rfc1459", "[Bob]\\", "{bOB}|", true},
        {"strict-rfc1459", "~", "^", false},
        {"rfc7613", "[bob]", "{bob}", false}, // one the program does not know: A to Z alone
        {"rfc7613", "BOB", "bob", true},
    };
    for (const auto& c : cases) {
        TServerFeatures features;
        if (c.mapping != nullptr) {
            features.ReadIsupport(QString("005 me CASEMAPPING=") + c.mapping + " :are supported");
        }
        EXPECT_EQ(features.SameName(c.a, c.b), c.same)
            << c.a.toStdString() << " " << c.b.toStdString() << " " << (c.mapping ? c.mapping : "");
        EXPECT_EQ(features.Fold(c.a) == features.Fold(c.b), c.same) << c.a.toStdString();
    }
    TServerFeatures rfc1459;
    rfc1459.ReadIsupport("005 me CASEMAPPING=rfc1459 :are supported");
    EXPECT_EQ(rfc1459.Fold(u"[A]\\~"), "{a}|^");
}

TEST(ServerFeatures, RoomsSignsAndStatusTargetsFallBackUntilTheServerSays) {
    TServerFeatures features;
    const auto target = [&](const QString& name) {
        const auto read = features.ReadStatusTarget(name);
        return read ? read->signs + " " + read->room : QString();
    };
    // Before any 005: rooms begin with # or &, the usual five signs, no status targets.
    EXPECT_TRUE(features.IsRoomName(u"#a"));
    EXPECT_TRUE(features.IsRoomName(u"&a"));
    EXPECT_FALSE(features.IsRoomName(u"+a"));
    EXPECT_FALSE(features.IsRoomName(u""));
    EXPECT_EQ(features.StatusSigns(), "~&@%+");
    EXPECT_EQ(features.SignOfMode('q'), QChar('~'));
    EXPECT_EQ(features.SignOfMode('O'), QChar('@')); // old servers' upper-case letters
    EXPECT_EQ(target("@#a"), "");
    EXPECT_EQ(features.WithoutSigns(u"~@bob"), "bob");

    features.ReadIsupport("005 me CHANTYPES=#+ STATUSMSG=@% PREFIX=(Yohv)!@%+ :are supported");
    EXPECT_TRUE(features.IsRoomName(u"+a"));
    EXPECT_FALSE(features.IsRoomName(u"&a"));
    EXPECT_EQ(target("@#a"), "@ #a");
    EXPECT_EQ(target("@%+a"), "@% +a");
    EXPECT_EQ(target("+#a"), "");  // a room of its own here
    EXPECT_EQ(target("@bob"), ""); // no room after the sign
    EXPECT_EQ(features.StatusSigns(), "!@%+");
    EXPECT_EQ(features.SignOfMode('Y'), QChar('!'));
    EXPECT_EQ(features.SignOfMode('q'), std::nullopt);
    EXPECT_EQ(features.SignOfMode('O'), std::nullopt);
    EXPECT_EQ(features.RankOf('!'), 0);
    EXPECT_EQ(features.RankOf('~'), 4);
    EXPECT_EQ(features.LeadingSigns(u"!@+bob"), "!@+");

    // Values the program cannot read leave the rule it had before the server said anything.
    features.ReadIsupport("005 me PREFIX=(ov)@ CHANTYPES= STATUSMSG :are supported");
    EXPECT_EQ(features.StatusSigns(), "~&@%+");
    EXPECT_TRUE(features.IsRoomName(u"&a"));
    EXPECT_EQ(target("@#a"), "");
    // "PREFIX=" says the server has no signs at all.
    features.ReadIsupport("005 me PREFIX= :are supported");
    EXPECT_EQ(features.StatusSigns(), "");
    EXPECT_EQ(features.LeadingSigns(u"@bob"), "");
    EXPECT_EQ(features.SignOfMode('o'), std::nullopt);
}

// What a server says is taken only where it makes sense: a letter as a room sign would make
// people's names rooms, a room sign as a status sign would make a room line someone's.
TEST(ServerFeatures, ValuesThatMakeNoSenseAreNotTaken) {
    TServerFeatures features;
    features.ReadIsupport("005 me CHANTYPES=#a&b1 STATUSMSG=@#+x PREFIX=(ov)@+ :are supported");
    EXPECT_EQ(features.RoomTypes(), "#&");
    EXPECT_FALSE(features.IsRoomName(u"alice"));
    EXPECT_EQ(features.ReadStatusTarget(u"@#a")->signs, "@");
    EXPECT_FALSE(features.ReadStatusTarget(u"#+#a")); // "#" is no status sign
    // The status signs follow PREFIX, whichever line said which.
    features.ReadIsupport("005 me PREFIX=(o)@ :are supported");
    EXPECT_FALSE(features.ReadStatusTarget(u"+#a"));
    features.ReadIsupport("005 me PREFIX=(ov)@+ :are supported");
    EXPECT_EQ(features.ReadStatusTarget(u"+#a")->signs, "+");

    const struct {
        const char* name;
        QString token;
        QString signs; // what StatusSigns() is after it
        QString types; // what RoomTypes() is after it
    } cases[] = {
        {"letters only as room signs", "CHANTYPES=abc", "~&@%+", "#&"},
        {"a control byte by escape", "CHANTYPES=#\\x00+", "~&@%+", "#&"},
        {"a bell by escape", "PREFIX=(ov)\\x07+", "~&@%+", "#&"},
        {"letters as status signs", "PREFIX=(ov)ab", "~&@%+", "#&"},
        {"digits as status modes", "PREFIX=(o1)@+", "~&@%+", "#&"},
        {"a room sign among others", "CHANTYPES=#!x", "~&@%+", "#!"},
    };
    for (const auto& c : cases) {
        TServerFeatures fresh;
        fresh.ReadIsupport("005 me " + c.token + " :are supported");
        EXPECT_EQ(fresh.StatusSigns(), c.signs) << c.name;
        EXPECT_EQ(fresh.RoomTypes(), c.types) << c.name;
    }
    // A control byte keeps a token out altogether, its name included.
    features.ReadIsupport(QString("005 me NETWORK=a\\x0Db BAD\x01NAME=1 :are supported"));
    EXPECT_EQ(features.Value("NETWORK"), std::nullopt);
    EXPECT_EQ(features.Value(QString("BAD\x01NAME")), std::nullopt);
}

// A server that never stops advertising new tokens: what is kept stays bounded, each line costs
// only its own tokens, and the rules are read again only when a line changes one of them.
TEST(ServerFeatures, AServerThatNeverStopsAdvertisingIsKeptToItsLimits) {
    TServerFeatures features;
    features.ReadIsupport("005 me PREFIX=(ov)@+ CHANNELLEN=64 :are supported");
    const int rules = features.RulesRevision();
    for (int line = 0; line < 1000; ++line) {
        QString text = "005 me";
        for (int token = 0; token < 13; ++token) {
            text += QString(" X%1T%2=%3").arg(line).arg(token).arg(QString(40, 'v'));
        }
        ASSERT_TRUE(features.ReadIsupport(text + " :are supported by this server"));
    }
    EXPECT_EQ(features.RulesRevision(), rules); // no rule changed: nothing was read again
    int kept = 0;
    qsizetype characters = 0;
    for (int line = 0; line < 1000; ++line) {
        for (int token = 0; token < 13; ++token) {
            const QString name = QString("X%1T%2").arg(line).arg(token);
            if (const auto value = features.Value(name)) {
                ++kept;
                characters += name.size() + value->size();
            }
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept + 2, TServerFeatures::kMostTokens);
    EXPECT_LE(characters, TServerFeatures::kMostCharacters);
    // A token taken back makes room; a rule the server changes still changes.
    features.ReadIsupport("005 me -X0T0 Y=1 PREFIX=(qov)~@+ :are supported");
    EXPECT_EQ(features.Value("X0T0"), std::nullopt);
    EXPECT_EQ(features.Value("Y"), "1");
    EXPECT_EQ(features.StatusSigns(), "~@+");
    EXPECT_NE(features.RulesRevision(), rules);
    EXPECT_EQ(features.RoomNameLimit(), 64);
}

TEST(ServerFeatures, RoomNamesAreAsLongAsTheServerSaysAndNeverOverTwoHundredBytes) {
    const std::pair<const char*, qsizetype> cases[] = {
        {nullptr, 200},       {"CHANNELLEN=50", 50}, {"CHANNELLEN=1000", 200},
        {"CHANNELLEN=", 200}, {"CHANNELLEN=x", 200}, {"CHANNELLEN=-5", 200},
    };
    for (const auto& [token, limit] : cases) {
        TServerFeatures features;
        if (token != nullptr) {
            features.ReadIsupport(QString("005 me ") + token + " :are supported");
        }
        EXPECT_EQ(features.RoomNameLimit(), limit) << (token ? token : "none");
    }
}

} // namespace
