/*
 * Gives loopback addresses, free ports and a listener that never accepts. Ports are found by
 * binding to port 0 and reading the kernel's choice back with getsockname.
 */
#include "Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace norvale::test {

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

namespace {

// Binds `fd` to a free loopback port and gives the port, or 0.
std::uint16_t BindAnyPort(int fd) {
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // 0 signals failure, including when socket failed and fd is -1.
        return 0;
    }
    return ntohs(address.sin_port);
}

} // namespace

std::uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::uint16_t port = BindAnyPort(fd);
    ::close(fd);
    return port;
}

StalledListener::StalledListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port_ = BindAnyPort(fd_);
    // The smallest backlog lets a few connects fill the accept queue.
    if (port_ == 0 || ::listen(fd_, 0) != 0) {
        throw std::runtime_error("stalled listener: bind");
    }
    const sockaddr_in address = LoopbackAddress(port_);
    // Four non-blocking connects occupy the queue without the constructor waiting for them to
    // complete.
    for (int i = 0; i < 4; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        fillers_.push_back(filler);
    }
}

StalledListener::~StalledListener() {
    for (const int filler : fillers_) {
        ::close(filler);
    }
    ::close(fd_);
}

} // namespace norvale::test
