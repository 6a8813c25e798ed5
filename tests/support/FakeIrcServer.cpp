#include "FakeIrcServer.h"

#include "SocketLines.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace norvale::test {

FakeIrcServer::FakeIrcServer() {
    Listen();
}

// tls_ is built in the initializer list, before Listen starts the thread that reads it.
FakeIrcServer::FakeIrcServer(const Tls& tls)
    : tls_(std::make_unique<TlsServerContext>(tls.certificate, tls.key)) {
    Listen();
}

void FakeIrcServer::Listen() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("fake server: socket");
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname reads that choice back for
    // Port().
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("fake server: bind");
    }
    port_ = ntohs(address.sin_port);
    // The thread is started last because Run relies on listenFd_, the wake pipe and tls_ being in
    // place.
    thread_ = std::thread([this] { Run(); });
}

FakeIrcServer::~FakeIrcServer() {
    char stop = 1;
    // The byte makes the wake pipe readable, which makes Run return so that the join cannot hang.
    ssize_t rc = ::write(wakePipe_[1], &stop, 1);
    (void)rc;
    // The descriptors are closed only after the join, so the server thread never polls a closed
    // descriptor.
    thread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

void FakeIrcServer::SetGreeting(std::vector<std::string> lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    greeting_ = std::move(lines);
}

void FakeIrcServer::AddReply(std::string trigger, std::vector<std::string> lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.emplace_back(std::move(trigger), std::move(lines));
}

bool FakeIrcServer::WaitForClient(std::size_t count, std::chrono::milliseconds timeout) {
    // The predicate is re-evaluated on each events_ entry. Run increments clients_ before adding
    // "accepted", so the new count is seen.
    return events_.WaitUntil([&] { return clients_.load() >= count; }, timeout);
}

bool FakeIrcServer::SendRaw(std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // In TLS mode bytes go through the session. Otherwise this returns false while clientFd_ is
    // -1, which is the case before the first client and between clients.
    if (session_) {
        return session_->SendAll(bytes);
    }
    return clientFd_ >= 0 && SendAll(clientFd_, bytes);
}

std::string FakeIrcServer::ClientFingerprint() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clientFingerprint_;
}

std::string FakeIrcServer::HandshakeError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handshakeError_;
}

bool FakeIrcServer::Secure(int fd) {
    std::string error;
    std::string fingerprint;
    std::unique_ptr<TlsSession> session =
        TlsSession::Accept(*tls_, fd, wakePipe_[0], error, fingerprint);
    std::lock_guard<std::mutex> lock(mutex_);
    clientFingerprint_ = fingerprint;
    // The error is cleared on success, so an earlier client's failure does not linger.
    handshakeError_ = session ? std::string() : error;
    session_ = std::move(session);
    return session_ != nullptr;
}

void FakeIrcServer::CloseClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clientFd_ >= 0) {
        ::shutdown(clientFd_, SHUT_RDWR);
    }
}

bool FakeIrcServer::WaitForClientGone(std::chrono::milliseconds timeout) {
    // Every accepted client has finished once gone_ catches up. For example, after 2 accepts and 1
    // end, 1 < 2 keeps waiting.
    return events_.WaitUntil([&] { return gone_.load() >= clients_.load(); }, timeout);
}

void FakeIrcServer::Run() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // The infinite timeout is safe because the wake pipe ends the wait. EINTR is retried and
        // any other error ends the thread.
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A stop request wins over a pending connection, so no client is accepted after it.
        if (p[1].revents != 0) {
            return;
        }
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Without TLS every client is open; with TLS a client is open only after a successful
        // handshake.
        const bool open = !tls_ || Secure(fd);
        std::vector<std::string> greeting;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Setting clientFd_ and sending the greeting under one lock keeps a test's SendRaw
            // from arriving before the greeting.
            clientFd_ = fd;
            // A client whose handshake failed gets no greeting, but it is still counted as
            // accepted and then gone.
            greeting = open ? greeting_ : std::vector<std::string>();
            for (const std::string& line : greeting) {
                if (session_) {
                    session_->SendAll(line + "\r\n");
                } else {
                    SendAll(fd, line + "\r\n");
                }
            }
        }
        // The count rises only after the greeting was sent, so a successful WaitForClient implies
        // the greeting went out.
        clients_.fetch_add(1);
        events_.Add("accepted");
        if (open) {
            Serve(fd);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // clientFd_ is reset before the close, under the lock, so SendRaw and CloseClient
            // never reach a closed descriptor number.
            clientFd_ = -1;
            session_.reset();
            ::close(fd);
        }
        gone_.fetch_add(1);
        events_.Add("gone");
    }
}

void FakeIrcServer::Serve(int fd) {
    const auto onLine = [this](std::string line) {
        std::vector<std::string> answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& [trigger, lines] : replies_) {
                // This is a prefix match: trigger "NICK" matches "NICK bob", and an empty trigger
                // matches every line. The lines of all matching rules are joined in AddReply
                // order.
                if (line.compare(0, trigger.size(), trigger) == 0) {
                    answer.insert(answer.end(), lines.begin(), lines.end());
                }
            }
        }
        received_.Add(std::move(line));
        for (const std::string& reply : answer) {
            // Replies are sent after the lock is released because SendRaw takes mutex_ itself, and
            // std::mutex cannot be locked twice by one thread.
            SendRaw(reply + "\r\n");
        }
    };
    if (tls_) {
        session_->ReadLines(wakePipe_[0], onLine); // only this thread replaces session_
    } else {
        ReadLines(fd, wakePipe_[0], onLine);
    }
}

} // namespace norvale::test
