#pragma once

#include "IdTCPClient.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

// What a TLS call needs before it can go on: the socket readable, writable, or nothing (it
// failed).
enum class TIdTlsWait { None, Read, Write };

// The TLS side of one connection (OpenSSL): the handshake with the server's certificate check,
// then reads and writes of the open connection. Calls from several threads are safe: one lock
// is held around each OpenSSL call and never while waiting on the socket, which is the
// caller's part.
class TIdTlsSession {
public:
    struct Settings {
        std::string host; // as the user named it: checked against the certificate, sent as SNI
        std::string pinnedFingerprint;
        std::string clientCertificate;
    };

    // Runs the handshake on the connected non-blocking socket fd until deadline, and accepts
    // the server's certificate or refuses it. Throws EIdCertificateRejected, EIdTlsError,
    // EIdConnectTimeout (with timeoutText) or EIdConnectCancelled (wakeFd readable or stop
    // set). The caller keeps the socket and closes it on failure.
    static std::unique_ptr<TIdTlsSession> Handshake(int fd, const Settings& settings,
                                                    std::chrono::steady_clock::time_point deadline,
                                                    int wakeFd, const std::atomic<bool>& stop,
                                                    const std::string& timeoutText);
    ~TIdTlsSession();
    TIdTlsSession(const TIdTlsSession&) = delete;
    TIdTlsSession& operator=(const TIdTlsSession&) = delete;

    // Reads into buffer: the number of bytes, 0 at the end of the stream, or -1 with wait set
    // to what the socket must be ready for before the next try (None: the connection failed,
    // errorCode holds errno or EPROTO).
    long Read(char* buffer, std::size_t size, TIdTlsWait& wait, int& errorCode);
    // Writes from data, as Read; partial writes count.
    long Write(const char* data, std::size_t size, TIdTlsWait& wait, int& errorCode);
    // Sends the closing alert if it can go at once.
    void Shutdown();

    const TIdTlsInfo& Info() const { return info_; }

private:
    TIdTlsSession(ssl_ctx_st* context, ssl_st* ssl);
    long Finish(int rc, TIdTlsWait& wait, int& errorCode);

    ssl_ctx_st* context_;
    ssl_st* ssl_;
    std::mutex mutex_;
    TIdTlsInfo info_;
};
