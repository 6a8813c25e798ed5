/*
 * Connects a test client to a numeric IPv4 address, optionally over TLS, and reads lines on a
 * background thread into received_, answering PING itself. Tests send raw lines, register with
 * NICK and USER, and wait on received lines. Close stops the reader through the wake pipe before
 * the TLS session and socket are freed.
 */
#include "RawIrcClient.h"

#include "SocketLines.h"
#include "TlsSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace norvale::test {

RawIrcClient::RawIrcClient(const std::string& host, std::uint16_t port,
                           const TlsClientContext* tls) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("raw client: socket");
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton accepts only numeric addresses, so a name such as "localhost" throws.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        throw std::runtime_error("raw client: cannot connect to " + host);
    }
    if (tls != nullptr) {
        std::string error;
        tls_ = TlsSession::Connect(*tls, fd_, error);
        if (!tls_) {
            ::close(fd_);
            ::close(wakePipe_[0]);
            ::close(wakePipe_[1]);
            throw std::runtime_error("raw client: TLS: " + error);
        }
    }
    // The reader starts after the handshake, so it sees tls_ already set.
    thread_ = std::thread([this] { Run(); });
}

RawIrcClient::~RawIrcClient() {
    Close();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

bool RawIrcClient::SendLine(const std::string& line) {
    // This is called both from test threads and from the reader thread when it answers PING.
    return tls_ ? tls_->SendAll(line + "\r\n") : SendAll(fd_, line + "\r\n");
}

bool RawIrcClient::Register(const std::string& nickname, std::chrono::milliseconds timeout) {
    BeginRegister(nickname);
    return WaitForWelcome(timeout);
}

void RawIrcClient::BeginRegister(const std::string& nickname) {
    SendLine("NICK " + nickname);
    SendLine("USER " + nickname + " 0 * :" + nickname);
}

bool RawIrcClient::WaitForWelcome(std::chrono::milliseconds timeout) const {
    return received_
        .WaitFor([](const std::string& l) { return l.find(" 001 ") != std::string::npos; }, timeout)
        .has_value();
}

void RawIrcClient::Close() {
    // The joinable guard makes Close safe to call again, which the destructor does. The join comes
    // before tls_ is reset and the socket closed, so the reader never uses a freed session.
    if (thread_.joinable()) {
        char stop = 1;
        ssize_t rc = ::write(wakePipe_[1], &stop, 1);
        (void)rc;
        thread_.join();
    }
    tls_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        // -1 makes a second Close skip the close.
        fd_ = -1;
    }
}

void RawIrcClient::Run() {
    const auto onLine = [this](std::string line) {
        if (line.starts_with("PING ")) {
            // substr(5) keeps the token after "PING ". The PONG goes out before the line is
            // recorded, so a test that sees the PING finds it already answered.
            SendLine("PONG " + line.substr(5));
        }
        received_.Add(std::move(line));
    };
    if (tls_) {
        tls_->ReadLines(wakePipe_[0], onLine);
    } else {
        ReadLines(fd_, wakePipe_[0], onLine);
    }
}

} // namespace norvale::test
