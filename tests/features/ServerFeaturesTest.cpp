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

} // namespace
