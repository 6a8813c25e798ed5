#include "NgircdServer.h"

#include "Loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace norvale::test {

namespace {

const char* const ProgramPaths[] = {"/usr/sbin/ngircd", "/usr/local/sbin/ngircd",
                                    "/usr/bin/ngircd"};

std::string ProgramPath() {
    for (const char* path : ProgramPaths) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

bool Accepts(std::uint16_t port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

} // namespace

NgircdServer::NgircdServer() : NgircdServer(Options{}) {}

NgircdServer::NgircdServer(Options options) : options_(std::move(options)) {}

NgircdServer::~NgircdServer() {
    Stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool NgircdServer::Available() {
    return !ProgramPath().empty();
}

std::string NgircdServer::Log() const {
    std::ifstream in(folder_ + "/ngircd.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool NgircdServer::Start(std::chrono::milliseconds timeout) {
    const std::string program = ProgramPath();
    if (program.empty() || pid_ > 0) {
        return false;
    }
    char pattern[] = "/tmp/norvale-ngircd-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return false;
    }
    folder_ = pattern;
    // Started as root, the server drops to user nobody, who must still read its files.
    ::chmod(folder_.c_str(), 0755);
    const std::string includes = folder_ + "/conf.d";
    ::mkdir(includes.c_str(), 0755);
    ::chmod(includes.c_str(), 0755);
    port_ = FreeLoopbackPort();

    const std::string config = folder_ + "/ngircd.conf";
    {
        std::ofstream out(config);
        out << "[Global]\n"
            << "Name = " << options_.name << "\n"
            << "Info = loopback test server\n"
            << "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@localhost\n"
            << "Listen = 127.0.0.1\n"
            << "Ports = " << port_ << "\n"
            << "MotdPhrase = test server\n"
            << "[Limits]\n"
            << "MaxConnectionsIP = 0\n"
            << "MaxNickLength = 30\n"
            << "MaxPenaltyTime = 0\n"
            << "PingTimeout = " << options_.pingTimeout << "\n"
            << "PongTimeout = 20\n"
            << "[Options]\n"
            << "DNS = no\nIdent = no\nPAM = no\n"
            << "IncludeDir = " << includes << "\n";
    }
    ::chmod(config.c_str(), 0644);

    const std::string log = folder_ + "/ngircd.log";
    pid_ = ::fork();
    if (pid_ == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execl(program.c_str(), program.c_str(), "-n", "-f", config.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Accepts(port_)) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    Stop();
    return false;
}

void NgircdServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    pid_ = -1;
}

} // namespace norvale::test
