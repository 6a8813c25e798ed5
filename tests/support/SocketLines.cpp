/*
 * Moves text lines over a raw socket. SendAll loops until every byte is written. ReadLines polls
 * the socket and a wake descriptor, appends each chunk it receives to a local buffer and lets
 * TakeLines cut complete lines out of it. TakeLines keeps the unfinished tail, so a line split
 * across two reads reaches the callback once, whole.
 */
#include "SocketLines.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace norvale::test {

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void TakeLines(std::string& pending, const std::function<void(std::string line)>& onLine) {
    std::size_t start = 0;
    // Example: pending "A\r\nB\nC" gives "A", then "B"; start ends at 5, and only "C" is left for
    // the next read.
    for (std::size_t lf; (lf = pending.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string line = pending.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        onLine(std::move(line));
    }
    pending.erase(0, start);
}

void ReadLines(int fd, int wakeFd, const std::function<void(std::string line)>& onLine) {
    std::string pending;
    char buffer[65536];
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake descriptor is checked before reading, so a stop request wins even when data is
        // also waiting on fd.
        if (p[1].revents != 0) {
            return;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // closed or reset by the peer
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        TakeLines(pending, onLine);
    }
}

} // namespace norvale::test
