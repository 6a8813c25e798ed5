#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <vector>

namespace norvale::test {

// The address of a port on 127.0.0.1 (0: any free one, for a listener).
sockaddr_in LoopbackAddress(std::uint16_t port);

// A port on 127.0.0.1 that was free a moment ago: nothing listens on it, so a connect to it is
// refused (or, for a server started on it, it is likely still free).
std::uint16_t FreeLoopbackPort();

// A listener on 127.0.0.1 that never accepts, with its accept queue filled: the kernel drops
// further connection requests unanswered, so a connect to it waits for its own time-out.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

} // namespace norvale::test
