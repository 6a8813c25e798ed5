// The rules behind the user's attention: which lines name the user, how requests framed in 0x01
// marks are read and answered, and how often answers go out.
#include "Ctcp.h"
#include "Mentions.h"

#include <gtest/gtest.h>

namespace {

TEST(Mentions, TheNicknameCountsOnlyAsAWordOfItsOwn) {
    const struct {
        const char* text;
        const char* nickname;
        bool named;
    } cases[] = {
        {"me", "me", true},
        {"hi me", "me", true},
        {"ME: look", "me", true},      // letter case ignored, a colon ends the word
        {"@Me, hello", "me", true},    // so do signs and commas
        {"meet me later", "me", true}, // the second one counts
        {"meet", "me", false},
        {"same", "me", false},
        {"me_too", "me", false}, // "_" can be part of a nickname
        {"[me]", "me", false},   // and so can brackets
        {"ask Ann|away", "ann", false},
        {"x[m]x and [m]!", "[m]", true},
        {"", "me", false},
        {"anything", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mentions::Names(QString::fromUtf8(c.text), QString::fromUtf8(c.nickname)),
                  c.named)
            << c.text << " / " << c.nickname;
    }
}

TEST(Ctcp, RequestsAreReadFromTheirMarks) {
    const QChar mark(0x01);
    const struct {
        QString text;
        std::optional<std::pair<QString, QString>> request;
    } cases[] = {
        {mark + QString("VERSION") + mark, {{"VERSION", ""}}},
        {mark + QString("ping 12345 678") + mark, {{"PING", "12345 678"}}},
        {mark + QString("TIME"), {{"TIME", ""}}}, // an unclosed request still counts
        {mark + QString("FINGER") + mark + "tail", {{"FINGER", ""}}}, // text after it is not its
        {mark + QString(mark), {{"", ""}}},
        {"VERSION", std::nullopt},
        {QString("hello ") + mark + "VERSION" + mark, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ctcp::Message> read = ctcp::Parse(c.text);
        ASSERT_EQ(read.has_value(), c.request.has_value()) << c.text.toStdString();
        if (read) {
            EXPECT_EQ(read->command, c.request->first) << c.text.toStdString();
            EXPECT_EQ(read->parameters, c.request->second) << c.text.toStdString();
        }
    }
}

TEST(Ctcp, FourRequestsAreAnsweredAndNoOther) {
    const QDateTime now(QDate(2026, 3, 5), QTime(7, 8, 9));
    const auto answer = [&](const char* command, const char* parameters = "") {
        return ctcp::AnswerTo({command, parameters}, "Client 1.0", now);
    };
    EXPECT_EQ(answer("VERSION"), "Client 1.0");
    EXPECT_EQ(answer("PING", "1718 42"), "1718 42");
    EXPECT_EQ(answer("TIME"), "Thu Mar 5 07:08:09 2026");
    EXPECT_EQ(answer("CLIENTINFO"), "ACTION CLIENTINFO PING TIME VERSION");
    for (const char* unanswered : {"FINGER", "USERINFO", "SOURCE", "DCC", "ACTION", ""}) {
        EXPECT_FALSE(answer(unanswered).has_value()) << unanswered;
    }
}

TEST(CtcpLimiter, OneAnswerPerSenderInTwoSecondsAndTenAMinuteInAll) {
    qint64 now = 1'000'000;
    TCtcpLimiter limiter([&] { return now; });

    EXPECT_TRUE(limiter.Allow("bob"));
    EXPECT_FALSE(limiter.Allow("bob"));
    EXPECT_FALSE(limiter.Allow("BOB")); // the same person in other letters
    EXPECT_TRUE(limiter.Allow("carol"));
    now += TCtcpLimiter::kPerSenderMs - 1;
    EXPECT_FALSE(limiter.Allow("bob"));
    now += 1;
    EXPECT_TRUE(limiter.Allow("bob"));

    // Three answers so far; seven more people are answered, the eleventh is not, whoever asks.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(limiter.Allow(QString("user%1").arg(i))) << i;
    }
    EXPECT_FALSE(limiter.Allow("dave"));
    now += 10'000;
    EXPECT_FALSE(limiter.Allow("dave"));
    // A minute after the first two answers their two places are free again, and only those.
    now = 1'000'000 + TCtcpLimiter::kWindowMs;
    EXPECT_TRUE(limiter.Allow("dave"));
    EXPECT_TRUE(limiter.Allow("erin"));
    EXPECT_FALSE(limiter.Allow("frank"));
}

} // namespace
