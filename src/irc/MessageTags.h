#pragma once
// The tags a server may put before a line ("@time=...;msgid=abc :nick!u@h PRIVMSG ..."): cut off
// before anything else reads the line, and read into keys and unescaped values on demand.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TIdMessageTag {
    std::string Key;
    std::string Value; // unescaped; empty for a tag without "=" or with nothing after it
    bool operator==(const TIdMessageTag&) const = default;
};
using TIdMessageTags = std::vector<TIdMessageTag>;

// A point in time as servers give it, to the millisecond.
using TIdServerTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The line without its tags: when it begins with "@", the word up to the first blank goes into
// ATagText (without the "@") and the blanks after it are dropped. Any other line is returned
// whole and ATagText is emptied.
std::string_view CutMessageTags(std::string_view ALine, std::string_view& ATagText);

// The tags of a tag text (as CutMessageTags gives it), in their order; empty keys are skipped.
TIdMessageTags ReadMessageTags(std::string_view ATagText);

// A tag value with its escapes read: "\:" ";", "\s" blank, "\\" backslash, "\r" CR, "\n" LF;
// a backslash before any other character stands for that character, and a lone backslash at
// the end is dropped.
std::string UnescapeTagValue(std::string_view AValue);

// The value of the last tag named AKey (a repeated tag counts by its last value); null when
// there is none.
const std::string* FindMessageTag(const TIdMessageTags& ATags, std::string_view AKey);

// "2011-10-19T16:40:51.620Z" (UTC; the fraction may have any number of digits or be missing).
// Nothing for any other text.
std::optional<TIdServerTime> ReadServerTime(std::string_view AText);
