// irc:// and ircs:// links: server, port, room and TLS, or a refusal.
#include "IrcLink.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace platform {
// Google Test finds this printer by argument-dependent lookup because it sits in the same
// namespace as IrcLink, so a failed comparison shows "ircs host:port #room" rather than raw bytes.
void PrintTo(const IrcLink& link, std::ostream* out) {
    *out << (link.tls ? "ircs " : "irc ") << link.host.toStdString() << ':' << link.port << ' '
         << link.channel.toStdString();
}
} // namespace platform

namespace {

using platform::IrcLink;

TEST(IrcLink, ParsesServerPortAndRoom) {
    const struct {
        const char* text;
        // An empty optional stands for a refusal, so one EXPECT_EQ checks both an accepted and a
        // refused link.
        std::optional<IrcLink> expected;
    } cases[] = {
        {"irc://irc.example.net", IrcLink{"irc.example.net", 6667, ""}},
        {"irc://irc.example.net/", IrcLink{"irc.example.net", 6667, ""}},
        {"IRC://Irc.Example.NET:6697", IrcLink{"irc.example.net", 6697, ""}},
        {"irc://127.0.0.1:7000/#norvale", IrcLink{"127.0.0.1", 7000, "#norvale"}},
        {"irc://irc.example.net/norvale", IrcLink{"irc.example.net", 6667, "#norvale"}},
        {"irc://irc.example.net/%23norvale", IrcLink{"irc.example.net", 6667, "#norvale"}},
        {"irc://irc.example.net/%23caf%C3%A9", IrcLink{"irc.example.net", 6667, "#caf\u00e9"}},
        {" irc://irc.example.net/#a\n", IrcLink{"irc.example.net", 6667, "#a"}},
        {"ircs://irc.example.net/#a", IrcLink{"irc.example.net", 6697, "#a", true}},
        {"IRCS://irc.example.net:7000", IrcLink{"irc.example.net", 7000, "", true}},
        {"ircs://irc.example.net:6667/%23a", IrcLink{"irc.example.net", 6667, "#a", true}},
        // refused
        {"", std::nullopt},
        {"irc.example.net", std::nullopt},
        {"http://irc.example.net/#norvale", std::nullopt},
        {"ircx://irc.example.net/#norvale", std::nullopt},
        {"ircs://", std::nullopt},
        {"irc://", std::nullopt},
        {"irc:///#norvale", std::nullopt},
        {"irc://irc.example.net:0", std::nullopt},
        {"irc://irc.example.net:65536", std::nullopt},
        {"irc://irc.example.net:port", std::nullopt},
        {"irc://user@irc.example.net", std::nullopt},
        {"irc://irc.example.net/?key=x", std::nullopt},
        {"irc://irc.example.net/#", std::nullopt},
        {"irc://irc.example.net/a/b", std::nullopt},
        {"irc://irc.example.net/a%20b", std::nullopt},
        {"irc://irc.example.net/a,b", std::nullopt},
        {"irc://irc.example.net/a%0D%0AQUIT", std::nullopt},
        {"irc://irc.example.net/room#other", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each input is handed over as UTF-8, and streaming c.text names the failing link in the
        // report.
        EXPECT_EQ(platform::ParseIrcLink(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

} // namespace
