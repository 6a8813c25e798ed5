#pragma once
// Either side of a TLS connection: the server's for the fake server, the client's for the raw
// client.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct ssl_st;
struct ssl_ctx_st;

namespace norvale::test {

// A server context: our certificate and key, TLS 1.2 or later; a client certificate is asked
// for and taken whoever signed it.
class TlsServerContext {
public:
    // Throws std::runtime_error when the files cannot be used.
    TlsServerContext(const std::string& certificateFile, const std::string& keyFile);
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

    ssl_ctx_st* Get() const { return context_; }

private:
    ssl_ctx_st* context_ = nullptr;
};

// A client context: TLS 1.2 or later, whatever certificate the server shows (a test knows its
// server). With a PEM file that holds a certificate and its key, that certificate is sent when
// the server asks for one.
class TlsClientContext {
public:
    // Throws std::runtime_error when the file cannot be used.
    explicit TlsClientContext(const std::string& certificateAndKeyFile = {});
    ~TlsClientContext();
    TlsClientContext(const TlsClientContext&) = delete;
    TlsClientContext& operator=(const TlsClientContext&) = delete;

    ssl_ctx_st* Get() const { return context_; }

private:
    ssl_ctx_st* context_ = nullptr;
};

// One accepted or connected connection: the handshake, then lines both ways. Sending is safe from
// any thread while another reads.
class TlsSession {
public:
    // Runs the handshake on the connected socket fd (it becomes non-blocking; the caller still
    // owns it). Null when the handshake fails or wakeFd becomes readable first; error says why.
    // clientFingerprint: SHA-256 of the certificate the client sent ("AB:CD:..."), empty when it
    // sent none, whether or not the handshake went on to its end.
    static std::unique_ptr<TlsSession> Accept(const TlsServerContext& context, int fd, int wakeFd,
                                              std::string& error, std::string& clientFingerprint);
    // The same from the client's side, without a wake-up.
    static std::unique_ptr<TlsSession> Connect(const TlsClientContext& context, int fd,
                                               std::string& error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Sends every byte; false when the connection failed first.
    bool SendAll(std::string_view bytes);
    // As ReadLines in SocketLines.h, over TLS.
    void ReadLines(int wakeFd, const std::function<void(std::string line)>& onLine);

private:
    TlsSession(ssl_st* ssl, int fd);
    // Runs a handshake step (accept, with clientFingerprint, or connect) until it is done; null
    // with error when it fails or wakeFd becomes readable.
    static std::unique_ptr<TlsSession> Handshake(ssl_ctx_st* context, int fd, int wakeFd,
                                                 std::string* clientFingerprint,
                                                 std::string& error);
    // Waits until fd is ready for what the last call wanted; false on a wake-up or an error.
    bool WaitFor(int sslError, int wakeFd) const;

    ssl_st* ssl_;
    int fd_;
    std::mutex mutex_; // one TLS call at a time, never held while waiting
};

} // namespace norvale::test
