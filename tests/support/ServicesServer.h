#pragma once

#include "InspircdServer.h"
#include "ServerProcess.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace norvale::test {

using namespace std::chrono_literals;

// InspIRCd with IRC services (anope) linked to it, on loopback, for tests of accounts: NickServ
// registers accounts at once (no e-mail to confirm), SASL PLAIN and EXTERNAL log in, and a TLS
// port (with the test authority's server certificate) passes a client certificate's SHA-256
// fingerprint on to the services (NickServ CERT).
// Both programs run in the foreground in temporary folders, and stop with the fixture.
class ServicesServer {
public:
    ServicesServer();
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    // Whether inspircd, anope and openssl are installed.
    static bool Available();

    // Starts the server, then the services, and waits until NickServ is on the network. False
    // on failure (see Log).
    bool Start(std::chrono::milliseconds timeout = 15000ms);
    // Ends the services, then the server.
    void Stop();

    std::uint16_t Port() const { return ircd_ ? ircd_->Port() : 0; }
    std::uint16_t TlsPort() const { return ircd_ ? ircd_->TlsPort() : 0; }
    const std::string& Name() const;
    // What the server and the services wrote.
    std::string Log() const;

    // Registers `account` with NickServ as a client of that nickname on the plain port, which
    // then quits, and tells whether NickServ confirmed it.
    bool RegisterAccount(const std::string& account, const std::string& password,
                         std::chrono::milliseconds timeout = 5000ms) const;

    // Puts the certificate in `certificateAndKeyFile` (PEM) on the certificate list of
    // `account`: connects with it over TLS, identifies and has NickServ add the certificate it
    // sees. Gives the fingerprint NickServ confirmed (lower-case hex), or empty.
    std::string AddCertificate(const std::string& account, const std::string& password,
                               const std::string& certificateAndKeyFile,
                               std::chrono::milliseconds timeout = 5000ms) const;

private:
    bool StartServices(std::chrono::milliseconds timeout);
    bool WaitForNickServ(std::chrono::milliseconds timeout) const;

    std::unique_ptr<InspircdServer> ircd_;
    std::unique_ptr<ServerProcess> services_;
};

} // namespace norvale::test
