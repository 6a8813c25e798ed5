#pragma once

#include "LineRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace norvale::test {

class TlsClientContext;
class TlsSession;

// A bare second IRC client for end-to-end tests: writes lines as given and records every line
// it receives (CR LF removed). Answers nothing by itself except PING, so a server that pings
// it does not drop it. With a TLS context it speaks TLS (showing the context's client
// certificate when the server asks).
class RawIrcClient {
public:
    // Throws std::runtime_error when it cannot connect or the TLS handshake fails.
    RawIrcClient(const std::string& host, std::uint16_t port,
                 const TlsClientContext* tls = nullptr);
    ~RawIrcClient();
    RawIrcClient(const RawIrcClient&) = delete;
    RawIrcClient& operator=(const RawIrcClient&) = delete;

    bool SendLine(const std::string& line);
    // Sends NICK and USER and waits for the welcome reply (001).
    bool Register(const std::string& nickname, std::chrono::milliseconds timeout = 5000ms);
    // The two halves of Register, so that several clients can register at once on a server
    // that answers registrations only on its next tick.
    void BeginRegister(const std::string& nickname);
    bool WaitForWelcome(std::chrono::milliseconds timeout = 5000ms) const;
    void Close();

    const LineRecorder& Received() const { return received_; }

private:
    void Run();

    int fd_ = -1;
    std::unique_ptr<TlsSession> tls_;
    int wakePipe_[2] = {-1, -1};
    std::thread thread_;
    LineRecorder received_;
};

} // namespace norvale::test
