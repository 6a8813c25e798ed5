/*
 * Runs a server program as a child process inside a private temporary folder. Its output goes into
 * output.log there, and it counts as started once a loopback TCP port accepts a connection. When
 * the test runs as root and a user was named with RunAs, the folder is handed to that user before
 * fork, and the child drops its groups and ids before exec. Stop ends the child with SIGTERM and
 * falls back to SIGKILL; the destructor stops it before deleting the folder. pid_ is the only
 * state shared by Start, WaitUntilAccepts, Running and Stop: positive while a child is believed
 * alive, -1 otherwise.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace norvale::test {

namespace {

bool Accepts(std::uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// Gives `folder` and everything in it to `user`; the user's ids, or nothing when there is no
// such user.
std::optional<std::pair<uid_t, gid_t>> GiveFolderTo(const std::string& folder,
                                                    const std::string& user) {
    const passwd* entry = ::getpwnam(user.c_str());
    if (entry == nullptr) {
        return std::nullopt;
    }
    const uid_t uid = entry->pw_uid;
    const gid_t gid = entry->pw_gid;
    std::error_code error;
    if (::chown(folder.c_str(), uid, gid) != 0) {
        return std::nullopt;
    }
    // The error_code overload reports a folder that cannot be walked through `error` instead of
    // throwing. The first chown failure aborts the handover.
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (::chown(item.path().c_str(), uid, gid) != 0) {
            return std::nullopt;
        }
    }
    return std::make_pair(uid, gid);
}

} // namespace

ServerProcess::ServerProcess(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp rewrites the six X characters in place. On failure folder_ stays empty, and Start
    // then refuses to run.
    if (::mkdtemp(pattern.data()) != nullptr) {
        folder_ = pattern;
        ::chmod(folder_.c_str(), 0755);
    }
}

// The child is stopped first so it no longer writes into the folder being removed. Errors from the
// removal are ignored.
ServerProcess::~ServerProcess() {
    Stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string ServerProcess::FindProgram(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string ServerProcess::UnprivilegedUser() {
    return ::getpwnam("irc") != nullptr ? "irc" : "nobody";
}

std::string ServerProcess::WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = folder_ + "/" + name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::chmod(path.c_str(), 0644);
    return path;
}

std::string ServerProcess::Output() const {
    std::ifstream in(folder_ + "/output.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          std::uint16_t port, std::chrono::milliseconds timeout) {
    // A second Start while a child is still recorded returns false instead of starting another.
    if (program.empty() || folder_.empty() || pid_ > 0) {
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Built before fork, so that between fork and exec the child only makes system calls.
    const std::string log = folder_ + "/output.log";
    std::optional<std::pair<uid_t, gid_t>> drop;
    if (!runAs_.empty() && ::geteuid() == 0) {
        // Created empty beforehand so that GiveFolderTo hands output.log to the user as well.
        WriteFile("output.log", "");
        drop = GiveFolderTo(folder_, runAs_);
        if (!drop) {
            return false;
        }
    }

    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // Groups and gid are changed before setuid, because after giving up root the process may
        // no longer change them. Exit code 126 marks a failed drop and 127 a failed exec; both
        // show in the waitpid status.
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(drop->second) != 0 ||
                     ::setuid(drop->first) != 0)) {
            ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        return false;
    }
    if (port == 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A reaped child means the program ended before it listened. pid_ is cleared so Stop does
        // not signal a reused id.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Accepts(port)) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    // The deadline passed, so the still-running child is ended and no server outlives a failed
    // Start.
    Stop();
    return false;
}

bool ServerProcess::WaitUntilAccepts(std::uint16_t port, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Returns false at once when no child is recorded. It never reaps, so it cannot tell that a
    // child has since exited.
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        if (Accepts(port)) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

void ServerProcess::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    // Polls every 5 ms for up to five seconds; waitpid returning the pid or -1 ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Reset so that later calls, including the destructor's, return early.
    pid_ = -1;
}

} // namespace norvale::test
