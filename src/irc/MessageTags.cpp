/*
 * Handles the tags a server puts before a line. CutMessageTags splits the tag word off the raw
 * line. ReadMessageTags splits that word at ";" and "=" and unescapes each value through
 * UnescapeTagValue, and FindMessageTag looks a key up in the result. ReadServerTime turns a
 * timestamp value into a UTC time point, with ReadNumber checking each fixed-width digit field.
 */
#include "MessageTags.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads `count` digits at `at` as a number; false when one of them is not a digit.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // A field that runs past the end fails instead of reading beyond the text.
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string_view CutMessageTags(std::string_view ALine, std::string_view& ATagText) {
    if (ALine.empty() || ALine.front() != '@') {
        ATagText = {};
        return ALine;
    }
    const std::size_t blank = ALine.find(' ');
    // For "@a=1 :x", blank is 4, so the tag text is "a=1": 3 characters from index 1. Without a
    // blank, the whole rest is tags and no message is left.
    ATagText = ALine.substr(1, blank == std::string_view::npos ? blank : blank - 1);
    if (blank == std::string_view::npos) {
        return {};
    }
    // Skips a run of blanks, so "@a  PING" gives "PING"; tags followed only by blanks give an
    // empty view.
    const std::size_t rest = ALine.find_first_not_of(' ', blank);
    return rest == std::string_view::npos ? std::string_view{} : ALine.substr(rest);
}

TIdMessageTags ReadMessageTags(std::string_view ATagText) {
    TIdMessageTags tags;
    while (!ATagText.empty()) {
        // For "a=1;;b", the empty middle tag has an empty key and is dropped, and "b", which has
        // no "=", gets an empty value.
        const std::size_t semicolon = ATagText.find(';');
        const std::string_view tag = ATagText.substr(0, semicolon);
        ATagText = semicolon == std::string_view::npos ? std::string_view{}
                                                       : ATagText.substr(semicolon + 1);
        const std::size_t equals = tag.find('=');
        const std::string_view key = tag.substr(0, equals);
        if (key.empty()) {
            continue;
        }
        tags.push_back({std::string(key), equals == std::string_view::npos
                                              ? std::string()
                                              : UnescapeTagValue(tag.substr(equals + 1))});
    }
    return tags;
}

std::string UnescapeTagValue(std::string_view AValue) {
    std::string value;
    value.reserve(AValue.size());
    for (std::size_t i = 0; i < AValue.size(); ++i) {
        if (AValue[i] != '\\') {
            value += AValue[i];
            continue;
        }
        if (++i == AValue.size()) {
            break; // a lone backslash at the end
        }
        switch (AValue[i]) {
        case ':':
            value += ';';
            break;
        case 's':
            value += ' ';
            break;
        case 'r':
            value += '\r';
            break;
        case 'n':
            value += '\n';
            break;
        default:
            value += AValue[i]; // "\\" and any other escaped character
            break;
        }
    }
    return value;
}

const std::string* FindMessageTag(const TIdMessageTags& ATags, std::string_view AKey) {
    // Searched from the back so that a repeated key yields its last value. The pointer points into
    // ATags and is valid only while ATags is unchanged.
    const auto found = std::find_if(ATags.rbegin(), ATags.rend(),
                                    [AKey](const TIdMessageTag& tag) { return tag.Key == AKey; });
    return found == ATags.rend() ? nullptr : &found->Value;
}

std::optional<TIdServerTime> ReadServerTime(std::string_view AText) {
    // YYYY-MM-DDThh:mm:ss[.fff...]Z
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The year is read first, and ReadNumber checks bounds itself. The size check then makes the
    // fixed indices up to 19 readable; the shortest valid text, "2011-10-19T16:40:51Z", is 20
    // characters long.
    if (!ReadNumber(AText, 0, 4, year) || AText.size() < 20 || AText[4] != '-' ||
        !ReadNumber(AText, 5, 2, month) || AText[7] != '-' || !ReadNumber(AText, 8, 2, day) ||
        AText[10] != 'T' || !ReadNumber(AText, 11, 2, hour) || AText[13] != ':' ||
        !ReadNumber(AText, 14, 2, minute) || AText[16] != ':' ||
        !ReadNumber(AText, 17, 2, second)) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int milliseconds = 0;
    if (AText[at] == '.') {
        int digits = 0;
        // Only the first three fraction digits count: ".6204" gives 620 ms, and ".6" gives 6,
        // padded below to 600.
        while (++at < AText.size() && IsDigit(AText[at])) {
            if (digits++ < 3) {
                milliseconds = milliseconds * 10 + (AText[at] - '0');
            }
        }
        if (digits == 0) {
            return std::nullopt;
        }
        for (; digits < 3; ++digits) {
            milliseconds *= 10;
        }
    }
    // A single "Z" must end the text, and nothing may follow it.
    if (at + 1 != AText.size() || AText[at] != 'Z') {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                              std::chrono::day(unsigned(day))};
    // year_month_day::ok rejects dates such as February 30. A second of 60 is let through, and it
    // adds up to the first second of the next minute.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    return TIdServerTime(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second) +
           std::chrono::milliseconds(milliseconds);
}
