#include "ZncBouncer.h"

#include "Loopback.h"

#include <sstream>
#include <sys/stat.h>

namespace norvale::test {

namespace {

// FindProgram checks these two paths; an empty result is treated as "not installed" by both
// Available and Start.
std::string ProgramPath() {
    return ServerProcess::FindProgram({"/usr/bin/znc", "/usr/local/bin/znc"});
}

} // namespace

ZncBouncer::ZncBouncer(Options options) : options_(std::move(options)) {}

ZncBouncer::~ZncBouncer() = default;

bool ZncBouncer::Available() {
    return !ProgramPath().empty();
}

// With the default Options this gives "alice/test:bouncerpass".
std::string ZncBouncer::LoginPassword() const {
    return options_.user + "/" + options_.network + ":" + options_.password;
}

std::string ZncBouncer::Log() const {
    return process_ ? process_->Output() : std::string();
}

bool ZncBouncer::Start(std::chrono::milliseconds timeout) {
    const std::string program = ProgramPath();
    // Start refuses while a previous process is still running, but may be called again after Stop.
    if (program.empty() || (process_ && process_->Running())) {
        return false;
    }
    // Assigning here destroys any earlier, stopped ServerProcess along with its folder handle.
    process_ = std::make_unique<ServerProcess>("norvale-znc");
    const std::string& folder = process_->Folder();
    if (folder.empty()) {
        return false;
    }
    ::mkdir((folder + "/configs").c_str(), 0755);
    // The port is chosen before the config is written because the listener's Port line embeds it;
    // the same value is then handed to Start.
    port_ = FreeLoopbackPort();

    std::ostringstream config;
    // No wait before connecting or between connections to the test server.
    config << "Version = 1.8.0\n"
           << "ConnectDelay = 0\n"
           << "ServerThrottle = 0\n"
           << "<Listener clients>\n"
           << "  Host = 127.0.0.1\n  Port = " << port_ << "\n"
           << "  IPv4 = true\n  IPv6 = false\n  SSL = false\n"
           << "</Listener>\n"
           << "<User " << options_.user << ">\n"
           << "  Pass = plain#" << options_.password << "\n"
           << "  Nick = " << options_.nickname << "\n  AltNick = " << options_.nickname << "_\n"
           << "  Ident = " << options_.user << "\n  RealName = " << options_.user
           << "\n"
           // The room's lines stay in the buffer after a client has seen them, so every
           // client that attaches gets them.
           << "  AutoClearChanBuffer = false\n  AutoClearQueryBuffer = false\n"
           << "  ChanBufferSize = 100\n"
           << "  <Network " << options_.network << ">\n"
           << "    Server = 127.0.0.1 " << options_.serverPort << "\n"
           << "    <Chan " << options_.channel << ">\n    </Chan>\n"
           << "  </Network>\n"
           << "</User>\n";
    // Goes under the configs folder created just above, which is where znc looks inside the folder
    // given as --datadir.
    process_->WriteFile("configs/znc.conf", config.str());
    // Run as root, the bouncer warns and waits thirty seconds before it starts.
    process_->RunAs(ServerProcess::UnprivilegedUser());
    // The data folder passed here is the one the config was written into.
    return process_->Start(program, {"--foreground", "--datadir", folder}, port_, timeout);
}

void ZncBouncer::Stop() {
    if (process_) {
        process_->Stop();
    }
}

} // namespace norvale::test
