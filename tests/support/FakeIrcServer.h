#pragma once

#include "LineRecorder.h"
#include "TlsSession.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace norvale::test {

// A scriptable IRC server on 127.0.0.1 and a free port. It serves one client at a time
// (later clients are accepted after the previous one left), records every line it receives,
// sends a greeting to each new client and answers lines by scripted rules. Unless told to,
// it never answers anything, so it also stands for a server that stalls.
//
// In TLS mode every client's connection begins with the handshake (the greeting follows it);
// a client whose handshake fails is counted as accepted and gone at once.
class FakeIrcServer {
public:
    // The certificate and key files of a TLS server.
    struct Tls {
        std::string certificate;
        std::string key;
    };

    FakeIrcServer();
    explicit FakeIrcServer(const Tls& tls);
    ~FakeIrcServer();
    FakeIrcServer(const FakeIrcServer&) = delete;
    FakeIrcServer& operator=(const FakeIrcServer&) = delete;

    std::uint16_t Port() const { return port_; }

    // Lines (without CR LF) sent to every client right after it is accepted.
    void SetGreeting(std::vector<std::string> lines);
    // When a received line starts with trigger, the lines are sent back.
    void AddReply(std::string trigger, std::vector<std::string> lines);

    // Waits until count clients in all have been accepted.
    bool WaitForClient(std::size_t count = 1, std::chrono::milliseconds timeout = 5000ms);
    std::size_t ClientCount() const { return clients_.load(); }

    // Sends bytes as they are to the current client; false when there is none (wait with
    // WaitForClient first: a connect can complete before the server has accepted it).
    bool SendRaw(std::string_view bytes);
    bool SendLine(const std::string& line) { return SendRaw(line + "\r\n"); }

    // Ends the current client's connection from the server's side.
    void CloseClient();
    // Waits until the current client's connection is over (closed by either side).
    bool WaitForClientGone(std::chrono::milliseconds timeout = 5000ms);

    // TLS mode: SHA-256 of the certificate the latest client sent ("AB:CD:..."), empty when it
    // sent none (even in a handshake that failed afterwards); and why its handshake failed, empty
    // when it did not.
    std::string ClientFingerprint() const;
    std::string HandshakeError() const;

    // Every line received from every client, CR LF removed.
    const LineRecorder& Received() const { return received_; }
    LineRecorder& Received() { return received_; }

private:
    void Listen();
    void Run();
    void Serve(int fd);
    // TLS mode: the handshake with a new client; false when it failed.
    bool Secure(int fd);

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<std::size_t> clients_{0};
    std::atomic<std::size_t> gone_{0};

    std::unique_ptr<TlsServerContext> tls_;

    mutable std::mutex mutex_; // guards clientFd_, session_, the TLS results, greeting_, replies_
    int clientFd_ = -1;
    std::unique_ptr<TlsSession> session_;
    std::string clientFingerprint_;
    std::string handshakeError_;
    std::vector<std::string> greeting_;
    std::vector<std::pair<std::string, std::vector<std::string>>> replies_;
    LineRecorder received_;
    LineRecorder events_; // one entry per accept and per end of a client, to wait on
};

} // namespace norvale::test
