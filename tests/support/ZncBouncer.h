#pragma once

#include "ServerProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace norvale::test {

using namespace std::chrono_literals;

// An IRC bouncer (ZNC) for end-to-end tests, in the foreground on 127.0.0.1 and a free port,
// with a data folder of its own: one user with a password and one network that points at a
// test server, where it stays in a room and keeps the room's lines while no client is
// attached. The next client gets them again, with their original times when it asked for
// server-time.
class ZncBouncer {
public:
    struct Options {
        std::string user = "alice";
        std::string password = "bouncerpass";
        std::string network = "test";
        std::string nickname = "alice";
        std::uint16_t serverPort = 0; // on 127.0.0.1
        std::string channel = "#room";
    };

    explicit ZncBouncer(Options options);
    ~ZncBouncer();
    ZncBouncer(const ZncBouncer&) = delete;
    ZncBouncer& operator=(const ZncBouncer&) = delete;

    // Whether the znc program is installed.
    static bool Available();

    // Starts the bouncer and waits until it accepts clients; it connects to the server by
    // itself at once. False on failure (see Log).
    bool Start(std::chrono::milliseconds timeout = 10000ms);
    void Stop();

    std::uint16_t Port() const { return port_; }
    // The server password a client logs in with: "user/network:password".
    std::string LoginPassword() const;
    const Options& Settings() const { return options_; }
    std::string Log() const;

private:
    Options options_;
    std::unique_ptr<ServerProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace norvale::test
