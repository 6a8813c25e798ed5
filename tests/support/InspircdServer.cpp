#include "InspircdServer.h"

#include "Loopback.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>

namespace norvale::test {

namespace {

std::string ProgramPath() {
    return ServerProcess::FindProgram(
        {"/usr/sbin/inspircd", "/usr/local/sbin/inspircd", "/usr/bin/inspircd"});
}

std::string ServicesConfig(const InspircdServer::Options& options, std::uint16_t port) {
    std::ostringstream config;
    // What the services' protocol module relies on, SASL with capability negotiation, and
    // MONITOR, by which a test learns that the services are on the network.
    for (const char* module : {"spanningtree", "services_account", "sasl", "cap", "ircv3",
                               "ircv3_servertime", "ircv3_accounttag", "monitor", "hidechans",
                               "svshold", "chghost", "chgident", "chgname"}) {
        if (std::find(options.modules.begin(), options.modules.end(), module) ==
            options.modules.end()) {
            config << "<module name=\"" << module << "\">\n";
        }
    }
    config << "<bind address=\"127.0.0.1\" port=\"" << port << "\" type=\"servers\">\n"
           << "<link name=\"" << options.servicesName << "\" ipaddr=\"127.0.0.1\" port=\"" << port
           << "\" allowmask=\"127.0.0.0/8\" sendpass=\"" << options.linkPassword << "\" recvpass=\""
           << options.linkPassword << "\">\n"
           << "<uline server=\"" << options.servicesName << "\" silent=\"yes\">\n"
           << "<sasl target=\"" << options.servicesName << "\">\n";
    return config.str();
}

} // namespace

InspircdServer::InspircdServer() : InspircdServer(Options{}) {}

InspircdServer::InspircdServer(Options options) : options_(std::move(options)) {}

InspircdServer::~InspircdServer() = default;

bool InspircdServer::Available() {
    return !ProgramPath().empty();
}

std::string InspircdServer::Log() const {
    return process_ ? process_->Output() : std::string();
}

bool InspircdServer::Start(std::chrono::milliseconds timeout) {
    const std::string program = ProgramPath();
    if (program.empty() || (process_ && process_->Running())) {
        return false;
    }
    process_ = std::make_unique<ServerProcess>("norvale-inspircd");
    if (process_->Folder().empty()) {
        return false;
    }
    port_ = FreeLoopbackPort();
    // Paths in the configuration are taken from the package's folder unless absolute.
    const std::string motd = process_->WriteFile("motd.txt", kTestMotd);
    const bool root = ::geteuid() == 0;

    std::ostringstream config;
    config << "<server name=\"" << options_.name
           << "\" description=\"loopback test server\" network=\"TestNet\">\n"
           << "<admin name=\"test\" nick=\"test\" email=\"test@localhost\">\n"
           << "<bind address=\"127.0.0.1\" port=\"" << port_
           << "\" type=\"clients\">\n"
           // Every test client comes from 127.0.0.1: no clone limits, no host or ident
           // look-ups, and (unless asked for) no flood penalty for a test that sends lines back
           // to back.
           << "<connect allow=\"*\" timeout=\"60\" pingfreq=\"120\" localmax=\"1000\" "
              "globalmax=\"1000\" maxconnwarn=\"no\" resolvehostnames=\"no\" useident=\"no\" "
           << (options_.floodLimits ? ""
                                    : "threshold=\"1000\" commandrate=\"1000000\" fakelag=\"no\" ")
           << "limit=\"5000\">\n"
           << "<performance clonesonconnect=\"no\">\n"
           // No look-up is made; this keeps the resolver off the machine's own name servers.
           << "<dns server=\"127.0.0.1\" timeout=\"1\">\n"
           << "<files motd=\"" << motd << "\">\n"
           << "<options prefixquit=\"Quit: \" syntaxhints=\"no\">\n";
    for (const std::string& module : options_.modules) {
        config << "<module name=\"" << module << "\">\n";
    }
    if (options_.tls) {
        do {
            tlsPort_ = FreeLoopbackPort();
        } while (tlsPort_ == port_);
        config << "<module name=\"ssl_gnutls\">\n<module name=\"sslinfo\">\n"
               << "<sslprofile name=\"tests\" provider=\"gnutls\" certfile=\""
               << options_.tls->certificate << "\" keyfile=\"" << options_.tls->key
               << "\" dhfile=\"" << options_.tls->dhParameters
               << "\" requestclientcert=\"yes\" hash=\"sha256\">\n"
               << "<bind address=\"127.0.0.1\" port=\"" << tlsPort_
               << "\" type=\"clients\" sslprofile=\"tests\">\n";
    }
    if (!options_.servicesName.empty()) {
        do {
            linkPort_ = FreeLoopbackPort();
        } while (linkPort_ == port_ || linkPort_ == tlsPort_);
        config << ServicesConfig(options_, linkPort_);
    }
    if (root) {
        config << "<security runasuser=\"" << ServerProcess::UnprivilegedUser()
               << "\" runasgroup=\"" << ServerProcess::UnprivilegedUser() << "\">\n";
    }
    const std::string path = process_->WriteFile("inspircd.conf", config.str());

    // It refuses to start as root without --runasroot; the configuration then drops to an
    // ordinary account.
    std::vector<std::string> arguments = {"--nofork", "--nopid", "--config", path};
    if (root) {
        arguments.insert(arguments.begin(), "--runasroot");
    }
    return process_->Start(program, arguments, port_, timeout) &&
           (tlsPort_ == 0 || process_->WaitUntilAccepts(tlsPort_, timeout));
}

void InspircdServer::Stop() {
    if (process_) {
        process_->Stop();
    }
}

} // namespace norvale::test
