#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace norvale::test {

using namespace std::chrono_literals;

// The message of the day the test servers are given: several lines, as real networks have.
inline constexpr const char* kTestMotd = "test server\nsecond line of the day\nthird line\n";

// What a test server needs to serve TLS on a port of its own (see TestCertificates).
struct ServerTls {
    std::string certificate;
    std::string key;
    std::string dhParameters;
};

// A server program for end-to-end tests, run in the foreground with its own temporary folder:
// its output goes to a file there, and it counts as started once its loopback port accepts.
class ServerProcess {
public:
    // Creates the folder "/tmp/<prefix>-XXXXXX", readable by every user: a server started as
    // root drops to an unprivileged user that must still read its configuration.
    explicit ServerProcess(const std::string& prefix);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first of `paths` that can be run, or empty.
    static std::string FindProgram(const std::vector<std::string>& paths);
    // The account a server started as root switches to: the one packaged IRC services run as.
    static std::string UnprivilegedUser();

    // The temporary folder; empty when it could not be made.
    const std::string& Folder() const { return folder_; }
    // Writes a file into the folder, readable by every user, and gives its path.
    std::string WriteFile(const std::string& name, const std::string& text) const;

    // When the test runs as root, the program runs as `user` instead, and the folder and what is
    // in it become that user's at Start: for programs that warn and wait before running as root,
    // and write into their folder. Call before Start.
    void RunAs(const std::string& user) { runAs_ = user; }

    // Runs `program` with `arguments` and waits until 127.0.0.1:`port` accepts. False when the
    // program ends first or the deadline passes (see Output). With port 0 it returns once the
    // program runs, for a program that listens on no port; the caller waits on its own sign.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               std::uint16_t port, std::chrono::milliseconds timeout);
    // Waits until 127.0.0.1:`port` accepts (a second port of the started program).
    bool WaitUntilAccepts(std::uint16_t port, std::chrono::milliseconds timeout) const;
    // Ends the program with SIGTERM (SIGKILL when it lingers) and waits for it.
    void Stop();
    bool Running() const { return pid_ > 0; }
    // What the program wrote to its standard output and error.
    std::string Output() const;

private:
    std::string folder_;
    std::string runAs_;
    pid_t pid_ = -1;
};

} // namespace norvale::test
