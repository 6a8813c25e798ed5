#pragma once
// A message longer than one line may carry is sent as several messages. A server relays our
// line to others with our own prefix in front (":nick!user@host "), and the whole relayed line,
// CR LF included, must fit in 512 bytes; what is past that is cut off by the server.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace messagesplit {

constexpr std::size_t kLineLimit = 512;
// The user@host part of our own prefix when the server has not told it: the longest it
// reasonably is (a user name of 10 bytes, "@" and a host name of 52).
constexpr std::size_t kLongestUserHost = 63;

// The bytes of text one PRIVMSG (or, with `action`, one ACTION; or one message of `command`,
// such as "NOTICE") to a target of `targetBytes` can carry when the server relays it from a
// prefix "nick!user@host" of `prefixBytes`.
std::size_t TextRoom(std::size_t prefixBytes, std::size_t targetBytes, bool action,
                     std::string_view command = "PRIVMSG");

// Cuts `line` (without its CR LF) at a character boundary so that with CR LF it fits in
// kLineLimit bytes; true when anything was cut.
bool CutToLineLimit(std::string& line);

// `text` (UTF-8) in parts of at most `room` bytes, in order. A part ends at a character boundary,
// at the last blank within the last tenth of the room when there is one (the blank itself is
// dropped), else as late as the room allows. A text that fits is one part; an empty text none.
std::vector<std::string> Split(std::string_view text, std::size_t room);

} // namespace messagesplit
