// Message tags: cutting them off a line, reading their escapes, the server's time, and a line
// with tags dispatched exactly as the same line without them.
#include "MessageTags.h"
#include "EventRecorder.h"
#include "IdIRC.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using norvale::test::EventRecorder;

namespace {

using TagMap = std::map<std::string, std::string>;

// The tags as a parser that keeps only the last of a repeated key sees them.
TagMap Read(std::string_view line, std::string& rest) {
    std::string_view tagText;
    rest = std::string(CutMessageTags(line, tagText));
    const TIdMessageTags read = ReadMessageTags(tagText);
    TagMap tags;
    for (const TIdMessageTag& tag : read) {
        tags[tag.Key] = *FindMessageTag(read, tag.Key);
    }
    return tags;
}

// The tag cases of the public IRC parser tests (msg-split), with the line left after the tags.
TEST(MessageTags, ParserTestCases) {
    struct Case {
        std::string line;
        TagMap tags;
        std::string rest;
    };
    const Case cases[] = {
        {"@a=b;c=32;k;rt=ql7 foo", {{"a", "b"}, {"c", "32"}, {"k", ""}, {"rt", "ql7"}}, "foo"},
        {R"(@a=b\\and\nk;c=72\s45;d=gh\:764 foo)",
         {{"a", "b\\and\nk"}, {"c", "72 45"}, {"d", "gh;764"}},
         "foo"},
        {"@c;h=;a=b :quux ab cd", {{"c", ""}, {"h", ""}, {"a", "b"}}, ":quux ab cd"},
        {"@tag1=value1;tag2;vendor1/tag3=value2;vendor2/tag4= :irc.example.com COMMAND param1 "
         "param2 :param3 param3",
         {{"tag1", "value1"}, {"tag2", ""}, {"vendor1/tag3", "value2"}, {"vendor2/tag4", ""}},
         ":irc.example.com COMMAND param1 param2 :param3 param3"},
        {"@tag1=value1;tag2;vendor1/tag3=value2;vendor2/tag4 COMMAND param1 param2 :param3 param3",
         {{"tag1", "value1"}, {"tag2", ""}, {"vendor1/tag3", "value2"}, {"vendor2/tag4", ""}},
         "COMMAND param1 param2 :param3 param3"},
        {R"(@foo=\\\\\:\\s\s\r\n COMMAND)", {{"foo", "\\\\;\\s \r\n"}}, "COMMAND"},
        {R"(@tag1=value\\ntest COMMAND)", {{"tag1", "value\\ntest"}}, "COMMAND"},
        {R"(@tag1=value\1 COMMAND)", {{"tag1", "value1"}}, "COMMAND"},
        {R"(@tag1=value1\ COMMAND)", {{"tag1", "value1"}}, "COMMAND"},
        {"@tag1=1;tag2=3;tag3=4;tag1=5 COMMAND",
         {{"tag1", "5"}, {"tag2", "3"}, {"tag3", "4"}},
         "COMMAND"},
        {"@tag1=1;tag2=3;tag3=4;tag1=5;vendor/tag2=8 COMMAND",
         {{"tag1", "5"}, {"tag2", "3"}, {"tag3", "4"}, {"vendor/tag2", "8"}},
         "COMMAND"},
        // Lines without tags, and the odd ends of a tag part.
        {":coolguy foo bar baz :asdf quux", {}, ":coolguy foo bar baz :asdf quux"},
        {"foo @a=b", {}, "foo @a=b"},
        {"@a=b   :src   PING x", {{"a", "b"}}, ":src   PING x"},
        {"@;;=x;+draft/typing=active PRIVMSG", {{"+draft/typing", "active"}}, "PRIVMSG"},
        {"@a=b", {{"a", "b"}}, ""},
        {"@", {}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        std::string rest;
        EXPECT_EQ(Read(c.line, rest), c.tags) << c.line;
        EXPECT_EQ(rest, c.rest) << c.line;
    }
}

TEST(MessageTags, ServerTimeIsReadToTheMillisecond) {
    using namespace std::chrono;
    const TIdServerTime base = sys_days(2011y / October / 19) + 16h + 40min + 51s;
    struct Case {
        std::string text;
        std::optional<TIdServerTime> time;
    };
    const Case cases[] = {
        {"2011-10-19T16:40:51.620Z", base + 620ms},
        {"2011-10-19T16:40:51Z", base},
        {"2011-10-19T16:40:51.6Z", base + 600ms},
        {"2011-10-19T16:40:51.123456Z", base + 123ms},
        {"2011-10-19T16:40:51.620", std::nullopt},
        {"2011-10-19T16:40:51.Z", std::nullopt},
        {"2011-10-19 16:40:51.620Z", std::nullopt},
        {"2011-02-30T16:40:51.620Z", std::nullopt},
        {"2011-10-19T24:00:00.000Z", std::nullopt},
        {"2011-10-19T16:40:51.620Z ", std::nullopt},
        {"1318948851", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadServerTime(c.text), c.time) << c.text;
    }
}

// Every event and every raw line of a tagged line equals those of the line without its tags.
TEST(MessageTags, ATaggedLineDispatchesAsTheLineWithoutTags) {
    const std::vector<std::string> lines = {
        ":bob!b@h PRIVMSG #room :hello there",
        ":bob!b@h PRIVMSG alice :\001ACTION waves\001",
        ":bob!b@h NOTICE alice :a notice",
        ":bob!b@h JOIN #room",
        ":bob!b@h JOIN #room bobsaccount :Bob Realname", // extended-join
        ":bob!b@h QUIT :gone",
        "PING :srv",
        ":srv 004 alice srv v1 io bklov",
        ":bob!b@h MODE #room +o alice",
    };
    const std::string tags =
        R"(@time=2011-10-19T16:40:51.620Z;msgid=ab\:c;account=bob;+draft/reply=x )";
    for (const std::string& line : lines) {
        TIdIRC plain, tagged;
        EventRecorder plainEvents(plain, true), taggedEvents(tagged, true);
        plain.DispatchLine(line);
        std::string senderSeen;
        std::vector<TIdMessageTag> tagsSeen;
        tagged.OnRaw = [&, raw = tagged.OnRaw](TIdContext* c, bool in, const std::string& m) {
            raw(c, in, m);
            senderSeen = tagged.SenderNickname();
            tagsSeen = tagged.Tags();
        };
        tagged.DispatchLine(tags + line);
        EXPECT_EQ(taggedEvents.Lines(), plainEvents.Lines()) << line;
        EXPECT_EQ(senderSeen, plain.SenderNickname()) << line;
        EXPECT_EQ(tagsSeen, (std::vector<TIdMessageTag>{{"time", "2011-10-19T16:40:51.620Z"},
                                                        {"msgid", "ab;c"},
                                                        {"account", "bob"},
                                                        {"+draft/reply", "x"}}))
            << line;
        // Without server-time negotiated, the time tag is anyone's word and is not taken.
        EXPECT_EQ(tagged.ServerTime(), std::nullopt);
    }
    // The next line without tags has none.
    TIdIRC irc;
    irc.DispatchLine("@a=b PING x");
    irc.DispatchLine("PING x");
    EXPECT_TRUE(irc.Tags().empty());
}

} // namespace
