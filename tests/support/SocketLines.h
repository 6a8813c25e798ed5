#pragma once
// Line traffic over a connected socket, for the fake server and the raw client.

#include <functional>
#include <string>
#include <string_view>

namespace norvale::test {

// Sends every byte; false when the connection failed first.
bool SendAll(int fd, std::string_view bytes);

// Hands each complete line of pending to onLine in order, CR LF removed, and leaves in pending
// only the start of a line still without its line feed.
void TakeLines(std::string& pending, const std::function<void(std::string line)>& onLine);

// Reads from fd until the peer closes it or wakeFd becomes readable, handing each line to onLine
// in order with its CR LF removed. A line without its line feed yet waits for more bytes.
void ReadLines(int fd, int wakeFd, const std::function<void(std::string line)>& onLine);

} // namespace norvale::test
