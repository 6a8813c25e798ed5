#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace norvale::test {

// A go-between on 127.0.0.1 for a server on another loopback port: each client it accepts gets a
// connection of its own to the server, and bytes pass both ways. Told to stop forwarding, it
// keeps every connection open but drops what arrives from either side: to the client the
// connection is alive and silent, as one is after a router lost its state. When either side of
// a pair closes, the other is closed too.
class TcpProxy {
public:
    explicit TcpProxy(std::uint16_t serverPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    std::uint16_t Port() const { return port_; }
    void SetForwarding(bool on) { forwarding_ = on; }
    // Clients accepted so far.
    std::size_t Accepted() const { return accepted_.load(); }

private:
    void Run();
    void Accept();
    // Moves what fd has to its partner (or drops it); false when the pair is over.
    bool Pass(int from, int to);

    std::uint16_t serverPort_;
    std::uint16_t port_ = 0;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> forwarding_{true};
    std::atomic<std::size_t> accepted_{0};
    std::vector<std::pair<int, int>> pairs_; // client, server; the proxy's thread only
    std::thread thread_;
};

} // namespace norvale::test
