#pragma once
// The server's side of a TLS connection, for the fake server.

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

// One accepted connection: the handshake, then lines both ways. Sending is safe from any
// thread while another reads.
class TlsSession {
public:
    // Runs the handshake on the connected socket fd (it becomes non-blocking; the caller still
    // owns it). Null when the handshake fails or wakeFd becomes readable first; error says why.
    static std::unique_ptr<TlsSession> Accept(const TlsServerContext& context, int fd, int wakeFd,
                                              std::string& error);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Sends every byte; false when the connection failed first.
    bool SendAll(std::string_view bytes);
    // As ReadLines in SocketLines.h, over TLS.
    void ReadLines(int wakeFd, const std::function<void(std::string line)>& onLine);
    // SHA-256 of the certificate the client sent, "AB:CD:...", or empty when it sent none.
    const std::string& ClientFingerprint() const { return clientFingerprint_; }

private:
    TlsSession(ssl_st* ssl, int fd);
    // Waits until fd is ready for what the last call wanted; false on a wake-up or an error.
    bool WaitFor(int sslError, int wakeFd) const;

    ssl_st* ssl_;
    int fd_;
    std::mutex mutex_; // one TLS call at a time, never held while waiting
    std::string clientFingerprint_;
};

} // namespace norvale::test
