#include "MessageSplit.h"

#include <algorithm>

namespace messagesplit {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the first part of `text`, which is longer than `room`, and whether a blank
// after it is dropped.
std::pair<std::size_t, bool> FirstPart(std::string_view text, std::size_t room) {
    std::size_t cut = room;
    while (cut > 0 && IsContinuationByte(text[cut])) {
        --cut;
    }
    if (cut == 0) {
        // Not even one character fits: it goes whole, so the text still gets shorter.
        cut = 1;
        while (cut < text.size() && IsContinuationByte(text[cut])) {
            ++cut;
        }
        return {cut, false};
    }
    if (text[cut] == ' ') {
        return {cut, true};
    }
    const std::size_t from = cut - std::min(cut, std::max<std::size_t>(1, room / 10));
    for (std::size_t i = cut; i-- > from;) {
        if (text[i] == ' ' && i > 0) {
            return {i, true};
        }
    }
    return {cut, false};
}

} // namespace

std::size_t TextRoom(std::size_t prefixBytes, std::size_t targetBytes, bool action,
                     std::string_view command) {
    // ":" prefix " " command " " target " :" text CR LF; an action frames the text in
    // "\1ACTION " and "\1".
    const std::size_t frame =
        1 + prefixBytes + 1 + command.size() + 1 + targetBytes + 2 + 2 + (action ? 9 : 0);
    return frame < kLineLimit ? kLineLimit - frame : 0;
}

bool CutToLineLimit(std::string& line) {
    const std::size_t most = kLineLimit - 2; // CR LF
    if (line.size() <= most) {
        return false;
    }
    std::size_t cut = most;
    while (cut > 0 && IsContinuationByte(line[cut])) {
        --cut;
    }
    line.resize(cut);
    return true;
}

std::vector<std::string> Split(std::string_view text, std::size_t room) {
    std::vector<std::string> parts;
    room = std::max<std::size_t>(room, 1);
    while (text.size() > room) {
        const auto [length, dropBlank] = FirstPart(text, room);
        parts.emplace_back(text.substr(0, length));
        text.remove_prefix(std::min(text.size(), length + (dropBlank ? 1 : 0)));
    }
    if (!text.empty()) {
        parts.emplace_back(text);
    }
    return parts;
}

} // namespace messagesplit
