#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Failures of the connection layer. Every connect, write or read failure is one of these, with a
// message that names what went wrong.
class EIdException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A socket call failed; ErrorCode is the errno value (0 when none applies).
class EIdSocketError : public EIdException {
public:
    EIdSocketError(const std::string& message, int errorCode)
        : EIdException(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class EIdConnectTimeout : public EIdException {
public:
    using EIdException::EIdException;
};

class EIdAlreadyConnected : public EIdException {
public:
    using EIdException::EIdException;
};

// A connect ended early because a stop was requested while it ran.
class EIdConnectCancelled : public EIdException {
public:
    using EIdException::EIdException;
};

// The secure connection could not be set up: the peer is no TLS server, or the handshake failed.
// The message is plain words for the user.
class EIdTlsError : public EIdException {
public:
    using EIdException::EIdException;
};

// The server's certificate was refused. what() is the text the user sees; Details() names the
// certificate (subject, issuer, validity, the verifier's words) for the error log.
class EIdCertificateRejected : public EIdTlsError {
public:
    enum class Reason { Untrusted, WrongHost, Expired, Changed };

    EIdCertificateRejected(const std::string& message, Reason why, std::string fingerprint,
                           std::string details)
        : EIdTlsError(message), why_(why), fingerprint_(std::move(fingerprint)),
          details_(std::move(details)) {}
    Reason Why() const { return why_; }
    // SHA-256 of the presented certificate, as in TIdTlsInfo::Fingerprint.
    const std::string& Fingerprint() const { return fingerprint_; }
    const std::string& Details() const { return details_; }

private:
    Reason why_;
    std::string fingerprint_;
    std::string details_;
};

// What secures an open connection; Secure is false on a plain one.
struct TIdTlsInfo {
    bool Secure = false;
    std::string Protocol;    // "TLSv1.3"
    std::string Cipher;      // "TLS_AES_256_GCM_SHA384"
    std::string Fingerprint; // SHA-256 of the server's certificate (DER), "AB:CD:..."
};

// Connection progress, as reported through OnStatus.
enum TIdStatus { hsResolving, hsConnecting, hsConnected, hsDisconnecting, hsDisconnected };

enum class TIdReadResult {
    Line,    // a complete line was stored
    Timeout, // the wait ended without a complete line
    Closed,  // the peer closed the connection and no unread input remains
    Failed,  // the read failed with a network error
    // the first bytes of a plain connection are a TLS record: the server expects TLS there
    TlsExpected,
    Stopped, // a stop was requested
    // the peer closed the connection in the middle of a line: the line holds its bytes, which
    // are no line (the next read gives Closed)
    Unterminated
};

class TIdTlsSession;

// IPv4 TCP client with line framing: CR LF out, LF (with one CR before it removed) in, plain or
// over TLS. One thread reads; any thread may write; Stop wakes the reader from any thread.
class TIdTCPClient {
public:
    using StatusFn = std::function<void(TIdStatus, const std::string&)>;

    // Longest inbound line; the rest of a longer line up to its line feed is dropped.
    static constexpr std::size_t MaxLineLength = 16384;

    TIdTCPClient();
    ~TIdTCPClient();
    TIdTCPClient(const TIdTCPClient&) = delete;
    TIdTCPClient& operator=(const TIdTCPClient&) = delete;

    // Resolves (IPv4) and connects within timeoutMs, the name lookup and the TLS handshake
    // (with UseTLS) included. Reports hsResolving (host names only) and hsConnecting through
    // status. Throws EIdException on failure, leaving the client closed: EIdTlsError or
    // EIdCertificateRejected when the secure connection cannot be set up or its certificate is
    // refused; EIdConnectCancelled when RequestStop is called while it runs (a stop requested
    // before it began counts too: see ResetStop). Nothing is written before the certificate
    // was accepted.
    void Connect(const std::string& host, std::uint16_t port, int timeoutMs, bool reuseAddress,
                 const StatusFn& status);

    // Takes over a stream socket that is already connected (one end of a socket pair, say) and
    // reads and writes it as after a plain Connect, taking its first bytes as lines whatever
    // they are; the client closes it. Throws EIdAlreadyConnected while a connection is open.
    void Attach(int fd);

    bool HasSocket() const { return fd_.load() >= 0; }

    // TLS for the next Connect (a connection already open keeps what it has).
    bool UseTLS() const { return useTls_; }
    void SetUseTLS(bool use) { useTls_ = use; }
    // A certificate that fails verification is still accepted when its fingerprint is this one
    // (SHA-256 of the DER certificate, upper-case hex pairs joined by ':').
    const std::string& PinnedFingerprint() const { return pinnedFingerprint_; }
    void SetPinnedFingerprint(std::string fingerprint) {
        pinnedFingerprint_ = std::move(fingerprint);
    }
    // One PEM file holding our certificate and its private key, sent during the handshake;
    // empty for none.
    const std::string& ClientCertificate() const { return clientCertificate_; }
    void SetClientCertificate(std::string path) { clientCertificate_ = std::move(path); }
    // How the open connection is secured.
    TIdTlsInfo TlsInfo() const;

    // Reads one line, waiting at most timeoutMs (negative: no limit). The line points into the
    // client's buffer and stays valid until the next call. A plain connection made by Connect
    // whose first bytes are a TLS record gives TlsExpected and no line.
    TIdReadResult ReadLine(std::string_view& line, int timeoutMs) {
        // A whole line already buffered is taken here, without a call per line; everything
        // else (waiting, stopping, over-long lines, the end of input) goes the long way.
        if (!discarding_ && !sniffing_ && !stopRequested_.load(std::memory_order_relaxed) &&
            fd_.load(std::memory_order_relaxed) >= 0) {
            char* const start = buffer_.data() + begin_;
            if (auto* lf = static_cast<char*>(std::memchr(start, '\n', end_ - begin_))) {
                line = TakeLine(start, lf);
                return TIdReadResult::Line;
            }
        }
        return ReadLineWaiting(line, timeoutMs);
    }
    // errno of the last failed read.
    int LastReadError() const { return lastReadError_; }

    // Writes text plus CR LF in one piece; lines of several threads never interleave.
    // Returns false (writing nothing) when there is no socket; throws EIdSocketError when the
    // write fails.
    bool WriteLine(std::string_view text);

    // Wakes a reader blocked in ReadLine (it returns Stopped) or a Connect under way (it
    // throws EIdConnectCancelled). Callable from any thread.
    void RequestStop();
    // Forgets an earlier stop request, so that the next Connect and reads run.
    void ResetStop();
    // Sends the FIN after what was already written; a write blocked on a peer that does not
    // read fails at once instead of holding up the end of the connection.
    void ShutdownWrite();

    // Ends the connection: sends what was written and a FIN, reads off what the peer still
    // sends for a short while (so unread input does not turn the close into a reset), then
    // closes. Idempotent.
    void Close();

private:
    // Takes over a connected socket; checkForTls: a plain connection whose server may turn out
    // to expect TLS.
    void Adopt(int fd, std::unique_ptr<TIdTlsSession> tls, bool checkForTls);
    void WriteTls(int fd, const char* p, std::size_t left);
    TIdReadResult ReadLineWaiting(std::string_view& line, int timeoutMs);
    bool FillBuffer(int timeoutMs, TIdReadResult& result);

    // The line from start up to the line feed at lf (one CR before it removed, cut at
    // MaxLineLength); reading goes on after the line feed.
    std::string_view TakeLine(char* start, char* lf) {
        std::size_t length = static_cast<std::size_t>(lf - start);
        if (length > 0 && start[length - 1] == '\r') {
            --length;
        }
        begin_ = static_cast<std::size_t>(lf - buffer_.data()) + 1;
        return std::string_view(start, CutLength(start, length));
    }

    // A line longer than MaxLineLength is cut there, or up to three bytes before when that would
    // split a UTF-8 character: a split character would leave the whole line unreadable as UTF-8.
    // `start` holds more than MaxLineLength bytes whenever length is over it.
    static std::size_t CutLength(const char* start, std::size_t length) {
        if (length <= MaxLineLength) {
            return length;
        }
        const auto continues = [&](std::size_t i) { return (start[i] & 0xC0) == 0x80; };
        std::size_t cut = MaxLineLength;
        while (cut > MaxLineLength - 3 && continues(cut)) {
            --cut;
        }
        const bool startsCharacter = (start[cut] & 0xC0) == 0xC0;
        return cut < MaxLineLength && startsCharacter ? cut : MaxLineLength;
    }

    // TLS settings
    bool useTls_ = false;
    std::string pinnedFingerprint_;
    std::string clientCertificate_;
    mutable std::mutex infoMutex_;
    TIdTlsInfo tlsInfo_; // of the open connection

    std::atomic<int> fd_{-1};
    int wakeFd_ = -1; // eventfd that wakes the reader's poll
    std::atomic<bool> stopRequested_{false};
    std::mutex writeMutex_;
    std::string writeBuffer_;
    std::unique_ptr<TIdTlsSession> tls_; // set while a secure connection is open

    // Reader state, touched only by the reading thread.
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool discarding_ = false; // inside the dropped tail of an over-long line
    bool sniffing_ = false;   // the first bytes of a plain connection are still to be checked
    bool eof_ = false;
    int lastReadError_ = 0;
};
