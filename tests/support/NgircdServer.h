#pragma once

#include "ServerProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace norvale::test {

using namespace std::chrono_literals;

// A real IRC server for end-to-end tests: ngircd in the foreground on 127.0.0.1 and a free
// port, with a configuration written into a temporary folder.
class NgircdServer {
public:
    // An IRC operator of the server ("OPER name password"), who may set any room's modes, the
    // owner's and the admin's among them.
    static constexpr const char* kOperatorName = "testop";
    static constexpr const char* kOperatorPassword = "testpass";

    struct Options {
        std::string name = "irc.test.local";
        // Seconds of silence after which the server pings a client (ngircd's least is 5).
        int pingTimeout = 120;
        // ngircd's own flood penalties: each command delays the next, and a client whose
        // unread lines pile up is cut off with "Excess Flood". Off, lines are taken at once.
        bool floodPenalties = false;
        // With files, TLS is served on a second port (TlsPort).
        std::optional<ServerTls> tls;
    };

    NgircdServer();
    explicit NgircdServer(Options options);
    ~NgircdServer();
    NgircdServer(const NgircdServer&) = delete;
    NgircdServer& operator=(const NgircdServer&) = delete;

    // Whether the ngircd program is installed.
    static bool Available();

    // Starts the server and waits until it accepts connections; started again after Stop, it
    // listens on the same ports. False on failure (see Log).
    bool Start(std::chrono::milliseconds timeout = 10000ms);
    // Ends the server with SIGTERM and waits for it.
    void Stop();

    std::uint16_t Port() const { return port_; }
    // The TLS port; 0 without TLS.
    std::uint16_t TlsPort() const { return tlsPort_; }
    const std::string& Name() const { return options_.name; }
    // What the server wrote to its standard output and error.
    std::string Log() const;

private:
    Options options_;
    std::unique_ptr<ServerProcess> process_;
    std::uint16_t port_ = 0;
    std::uint16_t tlsPort_ = 0;
};

} // namespace norvale::test
