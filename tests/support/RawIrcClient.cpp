#include "RawIrcClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace norvale::test {

RawIrcClient::RawIrcClient(const std::string& host, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("raw client: socket");
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        throw std::runtime_error("raw client: cannot connect to " + host);
    }
    thread_ = std::thread([this] { Run(); });
}

RawIrcClient::~RawIrcClient() {
    Close();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

bool RawIrcClient::SendLine(const std::string& line) {
    std::string bytes = line + "\r\n";
    std::string_view rest(bytes);
    while (!rest.empty()) {
        ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool RawIrcClient::Register(const std::string& nickname, std::chrono::milliseconds timeout) {
    SendLine("NICK " + nickname);
    SendLine("USER " + nickname + " 0 * :" + nickname);
    return received_
        .WaitFor([](const std::string& l) { return l.find(" 001 ") != std::string::npos; }, timeout)
        .has_value();
}

void RawIrcClient::Close() {
    if (thread_.joinable()) {
        char stop = 1;
        ssize_t rc = ::write(wakePipe_[1], &stop, 1);
        (void)rc;
        thread_.join();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void RawIrcClient::Run() {
    std::string pending;
    char buffer[16384];
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (p[1].revents != 0) {
            return;
        }
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t lf; (lf = pending.find('\n', start)) != std::string::npos;
             start = lf + 1) {
            std::string line = pending.substr(start, lf - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.rfind("PING ", 0) == 0) {
                SendLine("PONG " + line.substr(5));
            }
            received_.Add(std::move(line));
        }
        pending.erase(0, start);
    }
}

} // namespace norvale::test
