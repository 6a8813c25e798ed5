/*
 * Wraps OpenSSL for the test peers. Each context class builds one SSL_CTX. Accept or Connect runs
 * a non-blocking handshake on the caller's socket and returns a TlsSession that owns the SSL
 * object but not the descriptor. Every SSL call shown here runs under NoSigPipe. After a WANT_READ
 * or WANT_WRITE result, WaitFor polls the socket and, when given, a wake descriptor before the
 * call is retried. SendAll and ReadLines hold mutex_ only around each single SSL call, so one
 * thread can write while another waits to read.
 */
#include "TlsSession.h"

#include "SocketLines.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>

namespace norvale::test {

namespace {

std::string ErrorText() {
    // Takes the oldest queued error and clears the rest, so later calls start from an empty queue;
    // empty text when nothing was queued.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = "";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    return text;
}

std::string FingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) {
            text += ':';
        }
        // High nibble, then low: the byte 0x3F becomes "3F".
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 0xF];
    }
    return text;
}

// Writes go through the socket's write(): a client that has gone must not end the test
// program with SIGPIPE, so the signal is held back on this thread while TLS writes and a
// pending one is taken off again.
class NoSigPipe {
public:
    NoSigPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // Blocking the signal instead of ignoring it keeps the change to this thread and lets the
        // previous mask be put back.
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~NoSigPipe() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{0, 0};
            // A zero timeout takes the pending SIGPIPE without waiting, so it is not delivered
            // when the old mask returns.
            sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    NoSigPipe(const NoSigPipe&) = delete;
    NoSigPipe& operator=(const NoSigPipe&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

} // namespace

TlsServerContext::TlsServerContext(const std::string& certificateFile, const std::string& keyFile) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr) {
        throw std::runtime_error("fake server: no TLS context: " + ErrorText());
    }
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(context_, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        const std::string error = ErrorText();
        SSL_CTX_free(context_);
        throw std::runtime_error("fake server: " + certificateFile + ": " + error);
    }
    // Any client certificate is taken, and noted as soon as it arrives: a client that ends the
    // handshake afterwards has still sent it.
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    // This routine replaces chain checking, so no chain is checked. It writes the fingerprint into
    // the string left in the SSL's app data, when there is one, and always accepts.
    SSL_CTX_set_cert_verify_callback(
        context_,
        [](X509_STORE_CTX* store, void*) {
            auto* ssl = static_cast<SSL*>(
                X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
            if (auto* noted = static_cast<std::string*>(SSL_get_app_data(ssl))) {
                *noted = FingerprintOf(X509_STORE_CTX_get0_cert(store));
            }
            return 1;
        },
        nullptr);
    // Partial writes let SSL_write return after sending part of the buffer, as SendAll expects. A
    // moving buffer allows a retry with the shifted pointer that remove_prefix leaves.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

TlsServerContext::~TlsServerContext() {
    SSL_CTX_free(context_);
}

TlsSession::TlsSession(ssl_st* ssl, int fd) : ssl_(ssl), fd_(fd) {}

TlsSession::~TlsSession() {
    SSL_free(ssl_);
}

TlsClientContext::TlsClientContext(const std::string& certificateAndKeyFile) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr) {
        throw std::runtime_error("raw client: no TLS context: " + ErrorText());
    }
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    // With SSL_VERIFY_NONE the handshake goes on whatever certificate the server shows.
    SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
    if (!certificateAndKeyFile.empty() &&
        (SSL_CTX_use_certificate_chain_file(context_, certificateAndKeyFile.c_str()) != 1 ||
         SSL_CTX_use_PrivateKey_file(context_, certificateAndKeyFile.c_str(), SSL_FILETYPE_PEM) !=
             1)) {
        const std::string error = ErrorText();
        SSL_CTX_free(context_);
        throw std::runtime_error("raw client: " + certificateAndKeyFile + ": " + error);
    }
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

TlsClientContext::~TlsClientContext() {
    SSL_CTX_free(context_);
}

std::unique_ptr<TlsSession> TlsSession::Accept(const TlsServerContext& context, int fd, int wakeFd,
                                               std::string& error, std::string& clientFingerprint) {
    // Cleared first, so a client that sends no certificate leaves it empty.
    clientFingerprint.clear();
    return Handshake(context.Get(), fd, wakeFd, &clientFingerprint, error);
}

std::unique_ptr<TlsSession> TlsSession::Connect(const TlsClientContext& context, int fd,
                                                std::string& error) {
    return Handshake(context.Get(), fd, -1, nullptr, error);
}

std::unique_ptr<TlsSession> TlsSession::Handshake(ssl_ctx_st* context, int fd, int wakeFd,
                                                  std::string* clientFingerprint,
                                                  std::string& error) {
    // Only Accept passes a fingerprint slot, so its presence selects the server side.
    const bool server = clientFingerprint != nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    SSL* ssl = SSL_new(context);
    if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1) {
        error = ErrorText();
        SSL_free(ssl);
        return nullptr;
    }
    // The session owns ssl from here, so returning null on failure frees it.
    std::unique_ptr<TlsSession> session(new TlsSession(ssl, fd));
    // The verify callback finds the caller's string through the app data. forget clears it before
    // every return so the SSL object keeps no pointer to that string.
    SSL_set_app_data(ssl, clientFingerprint);
    const auto forget = [ssl] { SSL_set_app_data(ssl, nullptr); };
    for (;;) {
        int rc;
        {
            const NoSigPipe noSigPipe;
            rc = server ? SSL_accept(ssl) : SSL_connect(ssl);
        }
        if (rc == 1) {
            forget();
            return session;
        }
        const int sslError = SSL_get_error(ssl, rc);
        // WaitFor returns false for any result other than WANT_READ or WANT_WRITE, for a wake-up
        // and for a poll error; any of these ends the handshake.
        if (!session->WaitFor(sslError, wakeFd)) {
            forget();
            error = ErrorText();
            if (error.empty()) {
                error = "handshake ended (" + std::to_string(sslError) + ")";
            }
            return nullptr;
        }
    }
}

bool TlsSession::WaitFor(int sslError, int wakeFd) const {
    short events;
    if (sslError == SSL_ERROR_WANT_READ) {
        events = POLLIN;
    } else if (sslError == SSL_ERROR_WANT_WRITE) {
        events = POLLOUT;
    } else {
        return false;
    }
    for (;;) {
        pollfd p[2] = {{fd_, events, 0}, {wakeFd, POLLIN, 0}};
        const int count = wakeFd >= 0 ? 2 : 1;
        const int rc = ::poll(p, count, -1);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        // Success needs poll to report an event and the wake descriptor to stay quiet. A hang-up
        // or error on fd also counts as ready, and the next SSL call then reports it.
        return rc > 0 && (count == 1 || p[1].revents == 0);
    }
}

bool TlsSession::SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        int rc;
        int sslError;
        {
            // The lock covers only the call and its SSL_get_error, so a reader waiting in WaitFor
            // does not hold up writers.
            const std::lock_guard lock(mutex_);
            const NoSigPipe noSigPipe;
            rc = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
            sslError = SSL_get_error(ssl_, rc);
        }
        if (rc > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(rc));
        } else if (!WaitFor(sslError, -1)) {
            ERR_clear_error();
            return false;
        }
    }
    return true;
}

void TlsSession::ReadLines(int wakeFd, const std::function<void(std::string line)>& onLine) {
    std::string pending;
    char buffer[65536];
    for (;;) {
        int rc;
        int sslError;
        {
            const std::lock_guard lock(mutex_);
            const NoSigPipe noSigPipe;
            rc = SSL_read(ssl_, buffer, sizeof buffer);
            sslError = SSL_get_error(ssl_, rc);
        }
        // rc <= 0 covers both a retry and an end. WANT_READ waits for more bytes, while a clean
        // close or a failure makes WaitFor return false.
        if (rc <= 0) {
            if (!WaitFor(sslError, wakeFd)) {
                ERR_clear_error();
                return; // closed, failed or woken
            }
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(rc));
        TakeLines(pending, onLine);
    }
}

} // namespace norvale::test
