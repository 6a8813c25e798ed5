/*
 * Relays TCP connections on loopback. The constructor binds a listener to a free port and starts
 * one thread in Run, which polls the wake pipe, the listener and both sockets of each pair. Accept
 * opens a server connection for each client. Pass copies one read's worth between the two, or
 * drops it while forwarding is off. The destructor writes to the wake pipe and joins the thread
 * before closing any descriptor, so pairs_ is only touched by that thread while it runs.
 */
#include "TcpProxy.h"

#include "Loopback.h"
#include "SocketLines.h"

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

namespace {

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

TcpProxy::TcpProxy(std::uint16_t serverPort) : serverPort_(serverPort) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("proxy: socket");
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one it chose.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("proxy: bind");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

TcpProxy::~TcpProxy() {
    char stop = 1;
    // One byte makes the wake pipe readable, which ends Run at its next poll.
    ssize_t rc = ::write(wakePipe_[1], &stop, 1);
    (void)rc;
    thread_.join();
    for (const auto& [client, server] : pairs_) {
        ::close(client);
        ::close(server);
    }
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

void TcpProxy::Accept() {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(serverPort_);
    if (server < 0 ||
        ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) {
            ::close(server);
        }
        ::close(client); // no server: the client sees its connection end
        return;
    }
    NoDelay(client);
    NoDelay(server);
    pairs_.emplace_back(client, server);
    accepted_.fetch_add(1);
}

bool TcpProxy::Pass(int from, int to) {
    char buffer[4096];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
        return true;
    }
    if (got <= 0) {
        return false;
    }
    // With forwarding off the read still happens, so the bytes are taken from the socket and lost
    // while the pair stays open.
    return !forwarding_ || SendAll(to, std::string_view(buffer, static_cast<std::size_t>(got)));
}

void TcpProxy::Run() {
    for (;;) {
        // The list is rebuilt each turn because pairs come and go; entries 2 + 2i and 3 + 2i
        // belong to pairs_[i].
        std::vector<pollfd> watched{{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& [client, server] : pairs_) {
            watched.push_back({client, POLLIN, 0});
            watched.push_back({server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        std::vector<std::pair<int, int>> open;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            const auto [client, server] = pairs_[i];
            const short fromClient = watched[2 + 2 * i].revents;
            const short fromServer = watched[3 + 2 * i].revents;
            // End-of-stream or an error on either side closes both. Because of short-circuiting,
            // once the client side has ended the server side is not read in that turn.
            const bool alive = (fromClient == 0 || Pass(client, server)) &&
                               (fromServer == 0 || Pass(server, client));
            if (alive) {
                open.emplace_back(client, server);
            } else {
                ::close(client);
                ::close(server);
            }
        }
        pairs_ = std::move(open);
        // Accepting only after the pass keeps the indices into watched matched to the pairs that
        // were polled.
        if (watched[1].revents != 0) {
            Accept();
        }
    }
}

} // namespace norvale::test
