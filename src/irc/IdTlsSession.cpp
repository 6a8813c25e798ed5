/*
 * Runs a TLS client connection over a non-blocking socket through OpenSSL. Handshake builds a
 * context and connection and attaches a socket BIO that sends with MSG_NOSIGNAL. It then drives
 * SSL_connect, polling the socket and a wake descriptor between tries until the deadline. During
 * the handshake, CheckServerCertificate runs the verifier, collects the first failure into a
 * VerifyRecord on Handshake's stack, and has Accept either pass the certificate or store a typed
 * refusal that Handshake rethrows. Afterwards Read, Write and Shutdown each hold the session's
 * mutex around one OpenSSL call, and Finish turns the results of Read and Write into a count plus
 * a wait hint.
 */
#include "IdTlsSession.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// Prefix of the message of each EIdTlsError thrown in this file.
const std::string SetUpFailed = "The secure connection could not be set up: ";
// Uppercase digits, shared by FingerprintOf and ShownName.
constexpr char HexDigits[] = "0123456789ABCDEF";

// Milliseconds left until the deadline, floored at 0 so that poll returns at once once the
// deadline has passed; a negative timeout would make poll wait without end.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a connection the peer
// has closed; this one sends with MSG_NOSIGNAL, so a lost connection is an error, not the end
// of the program.
int SocketOf(BIO* bio) {
    // The descriptor is stored as the value of the BIO's data pointer itself, not pointed to (see
    // Handshake), so it is cast back from the pointer.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

// Retries on EINTR. On EAGAIN it marks the BIO for a retried write, so SSL_get_error reports
// SSL_ERROR_WANT_WRITE. It returns send's result, which is -1 on any error.
int BioWrite(BIO* bio, const char* data, int size) {
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = ::send(SocketOf(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(n);
}

// Same as BioWrite for reading. A result of 0 means the peer closed its side; flagging EOF lets
// BioControl answer BIO_CTRL_EOF.
int BioRead(BIO* bio, char* data, int size) {
    BIO_clear_retry_flags(bio);
    ssize_t n;
    do {
        n = ::recv(SocketOf(bio), data, static_cast<std::size_t>(size), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        BIO_set_retry_read(bio);
    } else if (n == 0) {
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    }
    return static_cast<int>(n);
}

// Flush succeeds with nothing to do, since each write goes straight to send. EOF reports the flag
// BioRead set. Every other command answers 0, as unsupported.
long BioControl(BIO* bio, int command, long, void*) {
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
    default:
        return 0;
    }
}

// Built once, on first use, and never freed. It is null when OpenSSL could not allocate it, and
// Handshake then reports a setup failure.
BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, BioWrite);
            BIO_meth_set_read(m, BioRead);
            BIO_meth_set_ctrl(m, BioControl);
        }
        return m;
    }();
    return method;
}

// What the check of the server's certificate found: the first verification failure of its
// chain, in the order the verifier found them, and the refusal when the certificate was refused.
struct VerifyRecord {
    // Points at Handshake's Settings, for Accept's use.
    const TIdTlsSession::Settings* settings = nullptr;
    // Stays X509_V_OK until NoteVerifyFailure records the first failure.
    int error = X509_V_OK;
    // Set when the certificate is refused; Handshake rethrows it in place of OpenSSL's generic
    // handshake error.
    std::exception_ptr refusal;
};

// Notes the first failure and lets the verifier go on, so that the decision (see Accept) sees
// the whole chain's verdict.
int NoteVerifyFailure(int ok, X509_STORE_CTX* store) {
    // ok is 0 for each failure the verifier finds. The record is reached through the SSL object
    // kept in the store context, and it is null once Handshake has cleared the app data.
    if (ok == 0) {
        auto* ssl = static_cast<SSL*>(
            X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* record = ssl != nullptr ? static_cast<VerifyRecord*>(SSL_get_app_data(ssl)) : nullptr;
        if (record != nullptr && record->error == X509_V_OK) {
            record->error = X509_STORE_CTX_get_error(store);
        }
    }
    // Returning 1 overrides every failure, so the verifier keeps walking the chain and the verdict
    // is left to CheckServerCertificate.
    return 1;
}

// OpenSSL's words for the oldest error it queued, and the queue emptied.
std::string TakeErrorText() {
    // Takes the oldest code and then drops the rest, so that no stale error is later read as the
    // cause of another failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : "unknown error";
}

// With no queued OpenSSL error, a system-call failure is described by the errno saved right after
// SSL_connect; otherwise the peer closed the connection. SSL-library errors for bytes that do not
// parse as a TLS record become a hint that the port speaks plain text.
std::string HandshakeFailure(int sslError, int savedErrno) {
    const unsigned long code = ERR_peek_error();
    if (code == 0) {
        if (sslError == SSL_ERROR_SYSCALL && savedErrno != 0) {
            return std::strerror(savedErrno);
        }
        return "the server closed the connection.";
    }
    if (ERR_GET_LIB(code) == ERR_LIB_SSL) {
        switch (ERR_GET_REASON(code)) {
        // What the first bytes of a plain-text server's greeting read as, taken for a record.
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_RECORD_LENGTH_MISMATCH:
            ERR_clear_error();
            return "the server did not answer in TLS; this port may be for plain connections.";
        default:
            break;
        }
    }
    // Any other error is described by OpenSSL's reason string, and the queue is emptied.
    return TakeErrorText();
}

// SHA-256 of the certificate as uppercase hex pairs joined by colons; for example, bytes 0xAB,
// 0x01 give "AB:01". It is empty when hashing fails, and an empty value never equals a non-empty
// pin.
std::string FingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += i > 0 ? ":" : "";
        // High nibble first: 0xAB gives 'A', then 'B'.
        text += HexDigits[digest[i] >> 4];
        text += HexDigits[digest[i] & 0xF];
    }
    return text;
}

// What a BIO filled by print collected.
template <typename Print> std::string Printed(Print&& print) {
    // Prints into a memory BIO and copies out the bytes by the length BIO_get_mem_data reports,
    // since the buffer is not null-terminated. It returns empty when the BIO cannot be made.
    BIO* memory = BIO_new(BIO_s_mem());
    if (memory == nullptr) {
        return {};
    }
    print(memory);
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory, &data);
    std::string text(data != nullptr ? data : "",
                     length > 0 ? static_cast<std::size_t>(length) : 0);
    BIO_free(memory);
    return text;
}

std::string NameText(const X509_NAME* name) {
    return Printed([name](BIO* out) { X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253); });
}

std::string TimeText(const ASN1_TIME* time) {
    return Printed([time](BIO* out) { ASN1_TIME_print(out, time); });
}

// A name from the certificate as the user may see it: a certificate's names are ASCII, so any
// other byte (a line break that would start a line of its own, say) is shown as \xHH, and a
// long name is cut.
std::string ShownName(std::string_view name) {
    // For example, a 120-byte name keeps its first 100 bytes, each escaped as needed, and then
    // gets "..."; a byte 0x0A is shown as \x0A.
    constexpr std::size_t Longest = 100;
    std::string text;
    for (const char ch : name.substr(0, Longest)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            text += ch;
        } else {
            text += "\\x";
            text += HexDigits[byte >> 4];
            text += HexDigits[byte & 0xF];
        }
    }
    return name.size() > Longest ? text + "..." : text;
}

// The names the certificate was issued for: its alternative names (DNS names and addresses),
// or its common name when it has none. A certificate may hold thousands: the first few are
// named and the rest counted.
std::string IssuedFor(X509* certificate) {
    // With 8 usable names, the first 5 are joined by ", " and " and 3 more" is appended.
    constexpr int Shown = 5;
    std::string names;
    int count = 0;
    auto* alternatives = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    // sk_GENERAL_NAME_num gives -1 for a null stack, so a certificate without the extension skips
    // the loop.
    for (int i = 0; i < sk_GENERAL_NAME_num(alternatives); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alternatives, i);
        std::string text;
        if (name->type == GEN_DNS) {
            // DNS names are copied by length rather than up to a NUL, and ShownName escapes any
            // byte that cannot be printed.
            text.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName)),
                        static_cast<std::size_t>(ASN1_STRING_length(name->d.dNSName)));
        } else if (name->type == GEN_IPADD) {
            // An address is 4 bytes for IPv4 or 16 bytes for IPv6; any other length gives no text
            // and is not counted.
            const int length = ASN1_STRING_length(name->d.iPAddress);
            char address[INET6_ADDRSTRLEN] = "";
            if (inet_ntop(length == 4 ? AF_INET : AF_INET6,
                          ASN1_STRING_get0_data(name->d.iPAddress), address,
                          sizeof address) != nullptr &&
                (length == 4 || length == 16)) {
                text = address;
            }
        }
        // count goes up for every usable name, past Shown too, so the rest can be counted. Name
        // types other than DNS and IP give empty text and are skipped.
        if (!text.empty() && ++count <= Shown) {
            names += (names.empty() ? "" : ", ") + ShownName(text);
        }
    }
    GENERAL_NAMES_free(alternatives);
    if (count > Shown) {
        names += " and " + std::to_string(count - Shown) + " more";
    }
    if (names.empty()) {
        // Falls back to the subject's common name, of at most 255 bytes. A negative length,
        // meaning there is no such entry, gives an empty name.
        char common[256] = "";
        const int length = X509_NAME_get_text_by_NID(X509_get_subject_name(certificate),
                                                     NID_commonName, common, sizeof common);
        names = ShownName(std::string_view(common, length > 0 ? std::size_t(length) : 0));
    }
    return names;
}

// True for a literal IPv4 or IPv6 address. Such an address is checked against the certificate's IP
// entries and is not sent as SNI.
bool IsAddress(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// Refuses the certificate unless it verified, or failed verification but is the pinned one.
void Accept(X509* certificate, long verifyError, const std::string& fingerprint,
            const TIdTlsSession::Settings& settings) {
    using Reason = EIdCertificateRejected::Reason;
    // A pin only rescues a certificate that failed verification; a verified certificate passes
    // whatever the pin holds.
    if (verifyError == X509_V_OK ||
        (!settings.pinnedFingerprint.empty() && settings.pinnedFingerprint == fingerprint)) {
        return;
    }
    // The details carry the facts the user may need in order to decide on pinning, including the
    // fingerprint the exception also holds.
    const std::string verifyText = X509_verify_cert_error_string(verifyError);
    const std::string details = "subject " + NameText(X509_get_subject_name(certificate)) +
                                ", issuer " + NameText(X509_get_issuer_name(certificate)) +
                                ", valid from " + TimeText(X509_get0_notBefore(certificate)) +
                                " until " + TimeText(X509_get0_notAfter(certificate)) +
                                ", SHA-256 " + fingerprint + ", verification: " + verifyText +
                                " (connecting to " + settings.host + ")";
    // With a pin set, a failed verification together with a different fingerprint is reported as a
    // changed certificate, whatever the verification error.
    if (!settings.pinnedFingerprint.empty()) {
        throw EIdCertificateRejected("The server's certificate has changed: it was " +
                                         settings.pinnedFingerprint + ", it is now " + fingerprint +
                                         ". The connection was refused.",
                                     Reason::Changed, fingerprint, details);
    }
    // Without a pin, the verification error picks the reason: a host or address mismatch, expiry,
    // or anything else as untrusted.
    switch (verifyError) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        throw EIdCertificateRejected("The server's certificate was issued for " +
                                         IssuedFor(certificate) + ", not " + settings.host,
                                     Reason::WrongHost, fingerprint, details);
    case X509_V_ERR_CERT_HAS_EXPIRED:
        throw EIdCertificateRejected("The server's certificate has expired", Reason::Expired,
                                     fingerprint, details);
    default:
        throw EIdCertificateRejected("The server's certificate is not trusted: " + verifyText,
                                     Reason::Untrusted, fingerprint, details);
    }
}

// Decides on the server's certificate while the handshake waits for the decision: a refused
// certificate ends the handshake there, before our own certificate (which the server may have
// asked for) is sent.
int CheckServerCertificate(X509_STORE_CTX* store, void* argument) {
    // The VerifyRecord that Handshake registered with the context.
    auto* record = static_cast<VerifyRecord*>(argument);
    X509_verify_cert(store); // records the first failure through NoteVerifyFailure
    X509* certificate = X509_STORE_CTX_get0_cert(store);
    // Prefers the first failure along the chain over the store's last error, since
    // NoteVerifyFailure let the verifier carry on past it.
    const int error = record->error != X509_V_OK ? record->error : X509_STORE_CTX_get_error(store);
    // An exception must not unwind through OpenSSL's C frames, so any refusal is caught and kept
    // for Handshake to rethrow.
    try {
        if (certificate == nullptr) {
            throw EIdTlsError(SetUpFailed + "the server sent no certificate.");
        }
        Accept(certificate, error, FingerprintOf(certificate), *record->settings);
        return 1;
    } catch (...) {
        record->refusal = std::current_exception();
    }
    // The alert the server gets names the failure.
    if (X509_STORE_CTX_get_error(store) == X509_V_OK) {
        X509_STORE_CTX_set_error(store, error != X509_V_OK ? error : X509_V_ERR_UNSPECIFIED);
    }
    // Returning 0 fails the handshake; SSL_connect then returns an error, and Handshake finds the
    // stored refusal.
    return 0;
}

} // namespace

// Takes ownership of both objects; the destructor frees them.
TIdTlsSession::TIdTlsSession(ssl_ctx_st* context, ssl_st* ssl) : context_(context), ssl_(ssl) {}

// The SSL object is freed first, together with the BIO attached by SSL_set_bio. That BIO has no
// destroy handler, so the socket stays open for the caller.
TIdTlsSession::~TIdTlsSession() {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
}

std::unique_ptr<TIdTlsSession> TIdTlsSession::Handshake(int fd, const Settings& settings,
                                                        Clock::time_point deadline, int wakeFd,
                                                        const std::atomic<bool>& stop,
                                                        const std::string& timeoutText) {
    // Clears errors left by earlier calls on this thread, so TakeErrorText reports this setup's
    // own.
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = context != nullptr ? SSL_new(context) : nullptr;
    BIO* bio = SocketMethod() != nullptr ? BIO_new(SocketMethod()) : nullptr;
    if (ssl == nullptr || bio == nullptr) {
        BIO_free(bio);
        SSL_free(ssl);
        SSL_CTX_free(context);
        throw EIdTlsError(SetUpFailed + TakeErrorText());
    }
    // From here on, the session owns context and ssl, so each later throw frees them through its
    // destructor.
    std::unique_ptr<TIdTlsSession> session(new TIdTlsSession(context, ssl));
    // The descriptor itself is stored as the BIO's data, where SocketOf reads it back. One BIO
    // serves both directions.
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);

    // Requires at least TLS 1.2, refuses renegotiation, and treats an EOF without a closing alert
    // as the end of the stream.
    SSL_set_min_proto_version(ssl, TLS1_2_VERSION);
    SSL_set_options(ssl, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    // Partial writes let Write report how much went out. The moving-buffer mode lets a retried
    // write pass the same bytes from a different address.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Under a flood, whole batches of records come in one read from the socket.
    SSL_set_read_ahead(ssl, 1);
    SSL_set_default_read_buffer_len(ssl, 64 * 1024);
    // The system's trust store (or the one SSL_CERT_FILE / SSL_CERT_DIR name).
    SSL_CTX_set_default_verify_paths(context);
    // The record lives only for the duration of this call; the callbacks reach it only while the
    // loop below runs.
    VerifyRecord record;
    record.settings = &settings;
    SSL_CTX_set_cert_verify_callback(context, CheckServerCertificate, &record);
    // SSL_VERIFY_PEER makes a refused certificate abort the handshake.
    SSL_set_verify(ssl, SSL_VERIFY_PEER, NoteVerifyFailure);
    // An address is matched against the certificate's IP entries. A host name goes out as SNI and
    // is matched against its DNS names.
    if (IsAddress(settings.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), settings.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, settings.host.c_str());
        SSL_set1_host(ssl, settings.host.c_str());
    }
    const std::string& own = settings.clientCertificate;
    // The file must hold the certificate chain and the PEM private key, and the key must match the
    // certificate.
    if (!own.empty() && (SSL_use_certificate_chain_file(ssl, own.c_str()) != 1 ||
                         SSL_use_PrivateKey_file(ssl, own.c_str(), SSL_FILETYPE_PEM) != 1 ||
                         SSL_check_private_key(ssl) != 1)) {
        throw EIdTlsError(SetUpFailed + "the client certificate " + own + " could not be used (" +
                          TakeErrorText() + ").");
    }

    // The record lives on this stack: nothing may reach it once the handshake is over.
    SSL_set_app_data(ssl, &record);
    // Unhooks the record and the callback before Handshake returns or throws, so no later use of
    // ssl or context reaches this finished stack frame.
    const auto forget = [ssl, context] {
        SSL_set_app_data(ssl, nullptr);
        SSL_CTX_set_cert_verify_callback(context, nullptr, nullptr);
    };
    for (;;) {
        ERR_clear_error();
        // errno is reset so that a stale value is not taken as the cause of SSL_ERROR_SYSCALL, and
        // it is saved before other calls can change it.
        errno = 0;
        const int rc = SSL_connect(ssl);
        const int savedErrno = errno;
        if (rc == 1) {
            break;
        }
        const int error = SSL_get_error(ssl, rc);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            forget();
            // A refused certificate is reported with its own exception, not as the handshake
            // failure it caused.
            if (record.refusal) {
                ERR_clear_error();
                std::rethrow_exception(record.refusal);
            }
            throw EIdTlsError(SetUpFailed + HandshakeFailure(error, savedErrno));
        }
        // Waits for what OpenSSL asked for and, at the same time, for wakeFd, so that another
        // thread can cancel.
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        int ready;
        pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        do {
            // After EINTR, the wait restarts with whatever time is left then.
            ready = ::poll(p, 2, RemainingMs(deadline));
        } while (ready < 0 && errno == EINTR);
        // Cancellation is checked before the timeout, so a wake or stop seen on the last wait
        // still counts as a cancel.
        if (p[1].revents != 0 || stop.load()) {
            forget();
            throw EIdConnectCancelled("Connect cancelled.");
        }
        // 0 means the deadline passed; a poll failure other than EINTR is reported as a timeout as
        // well.
        if (ready <= 0) {
            forget();
            throw EIdConnectTimeout(timeoutText);
        }
    }
    forget();

    // Accepted during the handshake (see CheckServerCertificate).
    X509* certificate = SSL_get0_peer_certificate(ssl);
    if (certificate == nullptr) {
        throw EIdTlsError(SetUpFailed + "the server sent no certificate.");
    }
    // The fingerprint kept is that of the certificate that passed the check, so the caller can
    // offer it for pinning.
    session->info_.Secure = true;
    session->info_.Protocol = SSL_get_version(ssl);
    session->info_.Cipher = SSL_get_cipher_name(ssl);
    session->info_.Fingerprint = FingerprintOf(certificate);
    return session;
}

// Maps an SSL_read or SSL_write result to the contract of Read and Write. errno is saved before
// SSL_get_error or ERR_clear_error can touch it. For example, SSL_ERROR_SYSCALL with errno 0 is a
// closed connection and returns 0, while with ECONNRESET it returns -1, with wait None and that
// code.
long TIdTlsSession::Finish(int rc, TIdTlsWait& wait, int& errorCode) {
    const int savedErrno = errno;
    wait = TIdTlsWait::None;
    errorCode = 0;
    if (rc > 0) {
        return rc;
    }
    const int error = SSL_get_error(ssl_, rc);
    // Empties the queue so that the next call on this connection does not read this call's errors.
    ERR_clear_error();
    switch (error) {
    case SSL_ERROR_WANT_READ:
        wait = TIdTlsWait::Read;
        return -1;
    case SSL_ERROR_WANT_WRITE:
        wait = TIdTlsWait::Write;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        errorCode = savedErrno;
        return savedErrno == 0 ? 0 : -1;
    // A protocol failure has no errno to give, so it is reported as EPROTO.
    default:
        errorCode = EPROTO;
        return -1;
    }
}

long TIdTlsSession::Read(char* buffer, std::size_t size, TIdTlsWait& wait, int& errorCode) {
    // Only one OpenSSL call at a time runs on this connection; the lock is never held while
    // waiting on the socket.
    const std::lock_guard lock(mutex_);
    ERR_clear_error();
    errno = 0;
    // SSL_read takes an int, so sizes beyond INT_MAX are capped and give a short read.
    const int rc = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    return Finish(rc, wait, errorCode);
}

long TIdTlsSession::Write(const char* data, std::size_t size, TIdTlsWait& wait, int& errorCode) {
    const std::lock_guard lock(mutex_);
    ERR_clear_error();
    errno = 0;
    // As in Read: a size beyond INT_MAX is capped and counts as a partial write.
    const int rc = SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    return Finish(rc, wait, errorCode);
}

void TIdTlsSession::Shutdown() {
    const std::lock_guard lock(mutex_);
    ERR_clear_error();
    // A single try whose result is ignored; it does not wait for the server's own closing alert,
    // and any errors are dropped.
    SSL_shutdown(ssl_);
    ERR_clear_error();
}
