/*
 * Runs ngircd as a child process for tests. Start writes a motd and a configuration into the
 * process's temporary folder, picks free loopback ports, and waits until the plain port, and the
 * TLS port if configured, accept connections. The ports stay in members, so a later Start reuses
 * them.
 */
#include "NgircdServer.h"

#include "Loopback.h"

#include <sstream>
#include <sys/stat.h>

namespace norvale::test {

namespace {

// An empty result means none of the listed paths exists, which is how Available detects that the
// program is not installed.
std::string ProgramPath() {
    return ServerProcess::FindProgram(
        {"/usr/sbin/ngircd", "/usr/local/sbin/ngircd", "/usr/bin/ngircd"});
}

} // namespace

NgircdServer::NgircdServer() : NgircdServer(Options{}) {}

NgircdServer::NgircdServer(Options options) : options_(std::move(options)) {}

NgircdServer::~NgircdServer() = default;

bool NgircdServer::Available() {
    return !ProgramPath().empty();
}

std::string NgircdServer::Log() const {
    return process_ ? process_->Output() : std::string();
}

bool NgircdServer::Start(std::chrono::milliseconds timeout) {
    const std::string program = ProgramPath();
    // Start fails if the program is missing or the server is already running.
    if (program.empty() || (process_ && process_->Running())) {
        return false;
    }
    // A new process object replaces any earlier one on each Start, and an empty folder means it
    // could not be prepared.
    process_ = std::make_unique<ServerProcess>("norvale-ngircd");
    if (process_->Folder().empty()) {
        return false;
    }
    // The server wants an include folder; an empty one adds nothing.
    const std::string includes = process_->Folder() + "/conf.d";
    ::mkdir(includes.c_str(), 0755);
    ::chmod(includes.c_str(), 0755);
    // Started again after a stop, the server comes back on the ports it had, as a restarted
    // server does for its clients.
    if (port_ == 0) {
        // Only the first Start picks a port; later ones keep it.
        port_ = FreeLoopbackPort();
    }
    const std::string motd = process_->WriteFile("motd.txt", kTestMotd);

    std::ostringstream config;
    // The penalty limit is written only when floodPenalties is off. DNS, Ident and PAM are
    // disabled so that registration needs no look-ups.
    config << "[Global]\n"
           << "Name = " << options_.name << "\n"
           << "Info = loopback test server\n"
           << "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@localhost\n"
           << "Listen = 127.0.0.1\n"
           << "Ports = " << port_ << "\n"
           << "MotdFile = " << motd << "\n"
           << "[Limits]\n"
           << "MaxConnectionsIP = 0\n"
           << "MaxNickLength = 30\n"
           << (options_.floodPenalties ? "" : "MaxPenaltyTime = 0\n")
           << "PingTimeout = " << options_.pingTimeout << "\n"
           << "PongTimeout = 20\n"
           << "[Options]\n"
           << "DNS = no\nIdent = no\nPAM = no\n"
           << "OperCanUseMode = yes\n"
           << "IncludeDir = " << includes << "\n"
           << "[Operator]\n"
           << "Name = " << kOperatorName << "\n"
           << "Password = " << kOperatorPassword << "\n";
    if (options_.tls) {
        // This loop retries until the TLS port differs from the plain one. On a restart tlsPort_
        // is already set and distinct, so the loop is skipped.
        while (tlsPort_ == 0 || tlsPort_ == port_) {
            tlsPort_ = FreeLoopbackPort();
        }
        config << "[SSL]\n"
               << "CertFile = " << options_.tls->certificate << "\n"
               << "KeyFile = " << options_.tls->key << "\n"
               << "DHFile = " << options_.tls->dhParameters << "\n"
               << "Ports = " << tlsPort_ << "\n";
    }
    const std::string path = process_->WriteFile("ngircd.conf", config.str());
    // Start waits for the plain port, and the TLS port is checked separately. Without TLS,
    // tlsPort_ is 0 and the check is skipped.
    return process_->Start(program, {"-n", "-f", path}, port_, timeout) &&
           (tlsPort_ == 0 || process_->WaitUntilAccepts(tlsPort_, timeout));
}

void NgircdServer::Stop() {
    // Stop does nothing if Start never ran.
    if (process_) {
        process_->Stop();
    }
}

} // namespace norvale::test
