#pragma once

#include "ServerProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvale::test {

using namespace std::chrono_literals;

// A second real IRC server for end-to-end tests: InspIRCd in the foreground on 127.0.0.1 and a
// free port, with a configuration written into a temporary folder. It frames replies unlike
// ngircd (a ":" before every last parameter) and completes a registration on its next
// one-second tick, so a client waits up to a second for its welcome.
class InspircdServer {
public:
    struct Options {
        std::string name = "irc.test.local";
        // Modules loaded besides the core, by name without "m_" (e.g. "cap", "ircv3").
        std::vector<std::string> modules;
        // With both set (absolute PEM paths readable by every user), a second client port
        // speaks TLS with this certificate, asks clients for theirs and tells services its
        // SHA-256 fingerprint.
        std::string tlsCertificate;
        std::string tlsKey;
        // With a name set, a server port takes a link from services of that name with this
        // password; they are trusted with accounts and answer SASL, which clients are offered
        // through capability negotiation.
        std::string servicesName;
        std::string linkPassword = "linkpass";
    };

    InspircdServer();
    explicit InspircdServer(Options options);
    ~InspircdServer();
    InspircdServer(const InspircdServer&) = delete;
    InspircdServer& operator=(const InspircdServer&) = delete;

    // Whether the inspircd program is installed.
    static bool Available();

    // Starts the server and waits until it accepts connections. False on failure (see Log).
    bool Start(std::chrono::milliseconds timeout = 10000ms);
    // Ends the server with SIGTERM and waits for it.
    void Stop();

    std::uint16_t Port() const { return port_; }
    // The TLS client port and the services' link port; 0 when not asked for.
    std::uint16_t TlsPort() const { return tlsPort_; }
    std::uint16_t LinkPort() const { return linkPort_; }
    const std::string& Name() const { return options_.name; }
    // What the server wrote to its standard output and error.
    std::string Log() const;

private:
    Options options_;
    std::unique_ptr<ServerProcess> process_;
    std::uint16_t port_ = 0;
    std::uint16_t tlsPort_ = 0;
    std::uint16_t linkPort_ = 0;
};

} // namespace norvale::test
