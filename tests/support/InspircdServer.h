#pragma once

#include "ServerProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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
        // The connect class's own flood limits (commands per second, the penalty that cuts a
        // client off). Off, a client may send lines back to back.
        bool floodLimits = false;
        // Modules loaded besides the core, by name without "m_" (e.g. "cap", "ircv3").
        std::vector<std::string> modules;
        // With files, TLS is served on a second port (TlsPort), and WHOIS tells who uses it.
        // A client is asked for a certificate; services learn its SHA-256 fingerprint.
        std::optional<ServerTls> tls;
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
    // The TLS port; 0 without TLS.
    std::uint16_t TlsPort() const { return tlsPort_; }
    // The port where services link; 0 without services.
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
