/*
 * Implements the IPv4 line client: Connect turns the host into addresses (a numeric address
 * directly, a name through a lookup on a detached thread), tries each address with a non-blocking
 * connect under one shared deadline, optionally runs the TLS handshake, then Adopt resets the
 * reader state and publishes the socket. Reading runs ReadLineWaiting, which frames lines out of
 * buffer_ and calls FillBuffer to pull more bytes from TLS or recv. Every wait polls the socket
 * together with wakeFd_, so RequestStop ends it from another thread. WriteLine and Close share
 * writeMutex_, and fd_ set to -1 marks the client closed.
 */
#include "IdTCPClient.h"

#include "IdTlsSession.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Size of the read buffer. It is far above MaxLineLength, so more than MaxLineLength bytes without
// a line feed fit in it and the over-long case in ReadLineWaiting can trigger before the buffer
// fills.
constexpr std::size_t BufferSize = 256 * 1024;
// How long Close keeps reading off what the peer still sends after our FIN.
constexpr int CloseDrainMs = 250;

std::string ErrnoText(int code) {
    return std::strerror(code);
}

// Clamps to zero so that a passed deadline makes poll return at once; a negative value would make
// poll wait forever. The cast truncates, so 1.9 ms left gives 1 and 0.4 ms gives 0.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string AddressText(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Ignores negative descriptors, so callers may pass -1 unchecked, as ~State does when eventfd
// failed.
void CloseQuietly(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

// A name lookup on a thread of its own: the system's resolver cannot be interrupted, so the
// connect waits for it only as long as its time-out allows, and walks away from it when a stop
// is requested. The lookup's thread finishes on its own and frees what it shares.
class NameLookup {
public:
    // The eventfd is made before the thread starts, so a failure throws with no thread running.
    explicit NameLookup(const std::string& host) : state_(std::make_shared<State>()) {
        state_->done = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (state_->done < 0) {
            throw EIdSocketError("Could not create the wake-up event: " + ErrnoText(errno), errno);
        }
        // The thread holds its own shared_ptr to State, so State and its eventfd outlive this
        // NameLookup when Wait gives up early. The host is captured by value for the same reason.
        std::thread([state = state_, host] {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
            // errno has meaning only for EAI_SYSTEM; any other failure keeps code 0.
            const int code = rc == EAI_SYSTEM ? errno : 0;
            std::vector<in_addr> addresses;
            // Runs only when the lookup succeeded. Repeated addresses are dropped by a linear
            // scan, so the connect loop tries each address once.
            for (addrinfo* ai = found; rc == 0 && ai != nullptr; ai = ai->ai_next) {
                const in_addr a = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr;
                bool seen = false;
                for (const in_addr& b : addresses) {
                    seen = seen || b.s_addr == a.s_addr;
                }
                if (!seen) {
                    addresses.push_back(a);
                }
            }
            if (found != nullptr) {
                ::freeaddrinfo(found);
            }
            // The results are stored under the mutex before the eventfd write, so once Wait sees
            // done readable, rc, errorCode and addresses are already set.
            const std::lock_guard lock(state->mutex);
            state->rc = rc;
            state->errorCode = code;
            state->addresses = std::move(addresses);
            const std::uint64_t one = 1;
            // Adding 1 to the eventfd counter makes it readable, which is what Wait polls for.
            const ssize_t written = ::write(state->done, &one, sizeof one);
            (void)written;
        }).detach();
    }

    // Waits for the answer until the deadline or a wake-up on wakeFd. Throws on a failed
    // lookup, a time-out or a stop.
    std::vector<in_addr> Wait(const std::string& host, Clock::time_point deadline, int wakeFd,
                              const std::atomic<bool>& stopRequested) {
        // Each pass recomputes the remaining time, so a retry after EINTR does not extend the
        // deadline.
        for (;;) {
            pollfd p[2] = {{state_->done, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int rc = ::poll(p, 2, RemainingMs(deadline));
            if (rc < 0 && errno == EINTR) {
                continue;
            }
            // Checked before the time-out, so a stop wins when both happen together. wakeFd is not
            // drained here, so it stays readable for later waits until ResetStop.
            if (p[1].revents != 0 || stopRequested.load()) {
                throw EIdConnectCancelled("Connect cancelled.");
            }
            // On a time-out the thread keeps running, and its answer goes into State, which nobody
            // reads any more.
            if (rc == 0) {
                throw EIdConnectTimeout("Looking up host name " + host + " timed out.");
            }
            if (rc < 0) {
                throw EIdSocketError(
                    "Could not resolve host name " + host + ": " + ErrnoText(errno), errno);
            }
            break;
        }
        const std::lock_guard lock(state_->mutex);
        if (state_->rc != 0) {
            throw EIdSocketError("Could not resolve host name " + host + ": " +
                                     gai_strerror(state_->rc),
                                 state_->errorCode);
        }
        // A lookup can succeed with no usable address left.
        if (state_->addresses.empty()) {
            throw EIdSocketError("Host name " + host + " has no IPv4 address.", 0);
        }
        return state_->addresses;
    }

private:
    // Shared between the lookup thread and Wait; whichever owner lets go last closes the eventfd.
    struct State {
        ~State() { CloseQuietly(done); }
        std::mutex mutex;
        int done = -1; // signalled when the answer is in
        int rc = 0;
        int errorCode = 0;
        std::vector<in_addr> addresses;
    };
    std::shared_ptr<State> state_;
};

} // namespace

TIdTCPClient::TIdTCPClient() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        throw EIdSocketError("Could not create the wake-up event: " + ErrnoText(errno), errno);
    }
}

// The connection is closed before the wake-up event, because Close does not use it.
TIdTCPClient::~TIdTCPClient() {
    Close();
    CloseQuietly(wakeFd_);
}

void TIdTCPClient::Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                           bool reuseAddress, const StatusFn& status) {
    // An open connection must be closed before a new Connect; Adopt checks this again.
    if (fd_.load() >= 0) {
        throw EIdAlreadyConnected("Already connected.");
    }
    if (host.empty()) {
        throw EIdException("No host name given.");
    }
    if (port == 0) {
        throw EIdException("No port given.");
    }
    if (stopRequested_.load()) {
        throw EIdConnectCancelled("Connect cancelled.");
    }
    // A zero or negative timeout gives a deadline of now, so a lookup or a connect that does not
    // finish at once times out at its first poll.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);

    std::vector<in_addr> addresses;
    in_addr numeric{};
    // A numeric address skips the lookup and the hsResolving report.
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        addresses.push_back(numeric);
    } else {
        if (status) {
            status(hsResolving, "Resolving hostname " + host + ".");
        }
        // The temporary NameLookup is destroyed after Wait returns, while the lookup thread keeps
        // State alive.
        addresses = NameLookup(host).Wait(host, deadline, wakeFd_, stopRequested_);
    }

    std::string lastError;
    int lastCode = 0;
    // All addresses share the one deadline, so a slow first address leaves less time for the next
    // ones.
    for (const in_addr& address : addresses) {
        const std::string ip = AddressText(address);
        if (status) {
            status(hsConnecting, "Connecting to " + ip + ".");
        }
        // Non-blocking, so the connect can be polled together with wakeFd_ and the deadline.
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) {
            throw EIdSocketError("Could not create a socket: " + ErrnoText(errno), errno);
        }
        if (reuseAddress) {
            int one = 1;
            ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr = address;
        int code = 0;
        // A connect that succeeds at once leaves code at 0.
        if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            code = errno;
            if (code == EINPROGRESS) {
                pollfd p[2] = {{s, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
                int rc;
                do {
                    rc = ::poll(p, 2, RemainingMs(deadline));
                } while (rc < 0 && errno == EINTR);
                // A cancel or a time-out ends the whole Connect. A refused or failed connect moves
                // on to the next address.
                if (p[1].revents != 0 || stopRequested_.load()) {
                    CloseQuietly(s);
                    throw EIdConnectCancelled("Connect cancelled.");
                }
                if (rc == 0) {
                    CloseQuietly(s);
                    throw EIdConnectTimeout("Connect to " + ip + " port " + std::to_string(port) +
                                            " timed out.");
                }
                // After writability, SO_ERROR holds the connect's outcome, such as ECONNREFUSED,
                // or 0 on success.
                socklen_t len = sizeof code;
                if (rc < 0) {
                    code = errno;
                } else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &code, &len) != 0) {
                    code = errno;
                }
            }
        }
        if (code == 0) {
            std::unique_ptr<TIdTlsSession> tls;
            if (useTls_) {
                // TLS works on the non-blocking socket and waits on it itself.
                try {
                    // Any handshake failure, including a rejected certificate, closes the socket
                    // and ends the Connect without trying further addresses.
                    tls = TIdTlsSession::Handshake(
                        s, {host, pinnedFingerprint_, clientCertificate_}, deadline, wakeFd_,
                        stopRequested_,
                        "Connect to " + ip + " port " + std::to_string(port) + " timed out.");
                } catch (...) {
                    CloseQuietly(s);
                    throw;
                }
            } else {
                ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
            }
            // Only a plain connection made by Connect is sniffed for a TLS answer.
            const bool plain = tls == nullptr;
            Adopt(s, std::move(tls), plain);
            return;
        }
        CloseQuietly(s);
        lastCode = code;
        lastError =
            "Could not connect to " + ip + " port " + std::to_string(port) + ": " + ErrnoText(code);
        // With no time left the remaining addresses are not tried, and the last failure is
        // reported.
        if (RemainingMs(deadline) == 0) {
            break;
        }
    }
    // Reached only after every tried address failed. lastError is set, because addresses is never
    // empty here.
    throw EIdSocketError(lastError, lastCode);
}

// Copied under the lock because Close may clear tlsInfo_ from another thread.
TIdTlsInfo TIdTCPClient::TlsInfo() const {
    const std::lock_guard lock(infoMutex_);
    return tlsInfo_;
}

void TIdTCPClient::Attach(int fd) {
    Adopt(fd, nullptr, false);
}

// Resets the reader state of any earlier connection before the new socket becomes visible.
void TIdTCPClient::Adopt(int fd, std::unique_ptr<TIdTlsSession> tls, bool checkForTls) {
    if (fd_.load() >= 0) {
        throw EIdAlreadyConnected("Already connected.");
    }
    // On later connections the buffer already has this size, so nothing is allocated again.
    buffer_.resize(BufferSize); // taken when the first connection opens, not before
    begin_ = end_ = 0;
    discarding_ = eof_ = false;
    sniffing_ = checkForTls;
    lastReadError_ = 0;
    {
        const std::lock_guard lock(infoMutex_);
        tlsInfo_ = tls ? tls->Info() : TIdTlsInfo{};
    }
    tls_ = std::move(tls);
    // Stored last, so a writer that sees the descriptor also sees tls_.
    fd_.store(fd); // writers look at the connection once this is set
}

// Returns true after adding bytes or reaching the end of input. Otherwise it returns false with
// result set to Failed, Stopped or Timeout.
bool TIdTCPClient::FillBuffer(int timeoutMs, TIdReadResult& result) {
    // Moves unread bytes to the front when nothing is unread or when they sit in the upper half.
    // Example: begin_ 200000 and end_ 200100 in 262144 bytes puts 100 bytes at the front and
    // leaves 262044 bytes free.
    if (begin_ > 0 && (begin_ == end_ || end_ > buffer_.size() / 2)) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const int fd = fd_.load();
    for (;;) {
        // TLS may hold decrypted bytes that poll cannot see: it is always asked before waiting.
        short ready = POLLIN;
        if (tls_) {
            TIdTlsWait wait = TIdTlsWait::None;
            const long n =
                tls_->Read(buffer_.data() + end_, buffer_.size() - end_, wait, lastReadError_);
            // n == 0 is the end of the TLS stream.
            if (n >= 0) {
                end_ += static_cast<std::size_t>(n);
                eof_ = n == 0;
                return true;
            }
            // A negative result with no wait requested is a failure; tls_->Read has set
            // lastReadError_.
            if (wait == TIdTlsWait::None) {
                result = TIdReadResult::Failed;
                return false;
            }
            // TLS may need the socket writable before it can read, so poll waits for what it
            // asked.
            ready = wait == TIdTlsWait::Write ? POLLOUT : POLLIN;
        } else {
            // Tried before any wait, so bytes already queued are taken without a poll.
            ssize_t n = ::recv(fd, buffer_.data() + end_, buffer_.size() - end_, MSG_DONTWAIT);
            if (n > 0) {
                end_ += static_cast<std::size_t>(n);
                return true;
            }
            if (n == 0) {
                eof_ = true;
                return true;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                lastReadError_ = errno;
                result = TIdReadResult::Failed;
                return false;
            }
        }
        pollfd p[2] = {{fd, ready, 0}, {wakeFd_, POLLIN, 0}};
        // timeoutMs is -1 for no limit, otherwise the time left as computed by the caller.
        int rc = ::poll(p, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            lastReadError_ = errno;
            result = TIdReadResult::Failed;
            return false;
        }
        // Checked before the time-out, like in the lookup, so a stop and an expiry together give
        // Stopped.
        if (p[1].revents != 0 || stopRequested_.load()) {
            result = TIdReadResult::Stopped;
            return false;
        }
        if (rc == 0) {
            result = TIdReadResult::Timeout;
            return false;
        }
    }
}

// Order matters: drop the rest of an over-long line, sniff for TLS, then look for a line, then
// handle the end of input, and only then wait for more bytes.
TIdReadResult TIdTCPClient::ReadLineWaiting(std::string_view& line, int timeoutMs) {
    if (fd_.load() < 0) {
        return TIdReadResult::Failed;
    }
    // The clock is read only when the buffer runs dry, not once per line.
    const bool limited = timeoutMs >= 0;
    bool waited = false;
    Clock::time_point deadline;
    for (;;) {
        if (stopRequested_.load(std::memory_order_relaxed)) {
            return TIdReadResult::Stopped;
        }
        char* data = buffer_.data();
        // Without a line feed the whole buffer is dropped and discarding continues with the next
        // bytes.
        if (discarding_) {
            auto* lf = static_cast<char*>(std::memchr(data + begin_, '\n', end_ - begin_));
            if (lf != nullptr) {
                begin_ = static_cast<std::size_t>(lf - data) + 1;
                discarding_ = false;
            } else {
                begin_ = end_ = 0;
            }
        }
        // Sniffing needs two bytes, or ends early at end of input, and it is done only once per
        // connection.
        if (sniffing_ && (end_ - begin_ >= 2 || eof_)) {
            // A TLS record begins with its type (alert 0x15, handshake 0x16), then the major
            // version 3: a TLS server's answer, never a line of IRC.
            sniffing_ = false;
            // Example: a reply starting 0x16 0x03 gives TlsExpected. eof_ is set, so the next call
            // gives Closed.
            if (end_ - begin_ >= 2 && (data[begin_] == 0x15 || data[begin_] == 0x16) &&
                data[begin_ + 1] == 0x03) {
                begin_ = end_ = 0;
                eof_ = true;
                return TIdReadResult::TlsExpected;
            }
        }
        if (!discarding_) {
            const std::size_t pending = end_ - begin_;
            auto* lf = static_cast<char*>(std::memchr(data + begin_, '\n', pending));
            if (lf != nullptr) {
                line = TakeLine(data + begin_, lf);
                return TIdReadResult::Line;
            }
            // Example: 20000 bytes with no line feed return their first 16384 bytes (up to three
            // fewer at a UTF-8 boundary) as a Line. The rest up to the next line feed is dropped.
            if (pending > MaxLineLength) {
                line = std::string_view(data + begin_, CutLength(data + begin_, pending));
                begin_ = end_ = 0;
                discarding_ = true;
                return TIdReadResult::Line;
            }
            if (eof_ && pending > 0) {
                // The peer closed in the middle of a line: what came of it is no whole line.
                line = std::string_view(data + begin_, pending);
                begin_ = end_ = 0;
                return TIdReadResult::Unterminated;
            }
        }
        // Nothing is left and the peer has closed, so every later call returns Closed too.
        if (eof_) {
            return TIdReadResult::Closed;
        }
        // The deadline is fixed at the first wait. Later passes get only the time left, so the
        // total wait stays within timeoutMs.
        if (limited && !waited) {
            deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            waited = true;
        }
        TIdReadResult result = TIdReadResult::Timeout;
        if (!FillBuffer(limited ? RemainingMs(deadline) : -1, result)) {
            return result;
        }
    }
}

// The mutex is held for the whole write, so lines from different threads stay whole and Close
// cannot close the socket in the middle of a write.
bool TIdTCPClient::WriteLine(std::string_view text) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    const int fd = fd_.load();
    if (fd < 0) {
        return false;
    }
    writeBuffer_.assign(text);
    writeBuffer_.append("\r\n");
    const char* p = writeBuffer_.data();
    std::size_t left = writeBuffer_.size();
    if (tls_) {
        WriteTls(fd, p, left);
        return true;
    }
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE. A
        // plain socket from Connect is blocking here, so send waits for room.
        ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            throw EIdSocketError("Write failed: " + ErrnoText(code), code);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Loops until every byte is taken; it returns only when done and throws on failure.
void TIdTCPClient::WriteTls(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        TIdTlsWait wait = TIdTlsWait::None;
        int code = 0;
        const long n = tls_->Write(p, left, wait, code);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (wait == TIdTlsWait::None) {
            throw EIdSocketError(code != 0
                                     ? "Write failed: " + ErrnoText(code)
                                     : std::string("Write failed: the connection was closed."),
                                 code);
        }
        // A blocked write ends when the socket drains or ShutdownWrite lets it fail; a write
        // that must first read (the reader may take those bytes) looks again shortly.
        pollfd ready{fd, static_cast<short>(wait == TIdTlsWait::Write ? POLLOUT : POLLIN), 0};
        // A write that waits for room waits without limit. A write that waits to read retries
        // after 10 ms.
        const int rc = ::poll(&ready, 1, wait == TIdTlsWait::Write ? -1 : 10);
        // EINTR, like a ready or expired poll, just tries the write again.
        if (rc < 0 && errno != EINTR) {
            const int error = errno;
            throw EIdSocketError("Write failed: " + ErrnoText(error), error);
        }
    }
}

// The flag is set before the eventfd write, so a poller woken by the event also sees the flag. The
// event stays readable until ResetStop.
void TIdTCPClient::RequestStop() {
    stopRequested_.store(true);
    std::uint64_t one = 1;
    ssize_t rc = ::write(wakeFd_, &one, sizeof one);
    (void)rc;
}

// The eventfd is non-blocking, so the loop ends at EAGAIN once the counter has been read to zero.
void TIdTCPClient::ResetStop() {
    stopRequested_.store(false);
    std::uint64_t drained;
    while (::read(wakeFd_, &drained, sizeof drained) > 0) {
    }
}

// Takes no lock, so it can run while WriteLine holds writeMutex_ and is blocked in send.
void TIdTCPClient::ShutdownWrite() {
    const int fd = fd_.load();
    if (fd >= 0) {
        ::shutdown(fd, SHUT_WR);
    }
}

// Waits for any write in progress. The exchange makes every later call return at once.
void TIdTCPClient::Close() {
    std::lock_guard<std::mutex> lock(writeMutex_);
    const int fd = fd_.exchange(-1);
    if (fd < 0) {
        return;
    }
    // Our FIN goes out after every byte already written (QUIT included). Input the peer still
    // sends is read off until it closes too or a short wait ends: closing a socket with unread
    // input would send a reset instead.
    if (tls_) {
        tls_->Shutdown(); // the closing alert, then the FIN
    }
    ::shutdown(fd, SHUT_WR);
    {
        // The drain ends at the peer's FIN, at a read error, or when 250 ms have passed.
        const auto deadline = Clock::now() + std::chrono::milliseconds(CloseDrainMs);
        char scratch[4096];
        for (;;) {
            ssize_t n = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                break;
            }
            if (n > 0) {
                continue;
            }
            const int left = RemainingMs(deadline);
            if (left == 0) {
                break;
            }
            pollfd p{fd, POLLIN, 0};
            // A poll that returns 0 means the time is up; an interrupted poll goes round the loop
            // again.
            if (::poll(&p, 1, left) == 0) {
                break;
            }
        }
    }
    ::close(fd);
    // The TLS session is freed only after the socket is closed; Shutdown above already sent its
    // closing alert.
    tls_.reset();
    const std::lock_guard infoLock(infoMutex_);
    tlsInfo_ = TIdTlsInfo{};
}
