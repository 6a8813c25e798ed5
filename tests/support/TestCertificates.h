#pragma once

#include <string>

namespace norvale::test {

// A certificate with its private key, as PEM files, and its SHA-256 fingerprint as the openssl
// tool prints it (upper-case hex pairs joined by ':').
struct CertificateFiles {
    std::string certificate;
    std::string key;
    std::string fingerprint;
};

// Certificates for secure-connection tests, made with the openssl tool in a temporary folder
// once per test program (on first use) and removed when it ends. Every file is readable by
// every user, so a test server that drops root can still read them.
class TestCertificates {
public:
    // Throws std::runtime_error (naming the tool's output) when they cannot be made.
    static const TestCertificates& Get();

    std::string folder;
    // The test authority: point SSL_CERT_FILE here to trust what it signed.
    std::string caFile;
    // Signed by the test authority for 127.0.0.1 and localhost (an IP and a DNS name).
    CertificateFiles server;
    // Signed by the test authority for irc.example.org only.
    CertificateFiles wrongHost;
    // Signed by the test authority for CrowdedNames names, none of them ours; the first holds
    // CR LF ("spoof.example\r\nServer: 127.0.0.1").
    static constexpr int CrowdedNames = 1200;
    CertificateFiles crowded;
    // Signed by the test authority for 127.0.0.1 and localhost, valid only in 2020.
    CertificateFiles expired;
    // Self-signed for 127.0.0.1 and localhost.
    CertificateFiles selfSigned;
    // Another self-signed one for the same names, with a key of its own: a changed certificate.
    CertificateFiles changed;
    // A client certificate and its key in one PEM file (certificate and key both name it).
    CertificateFiles client;
    // Diffie-Hellman parameters (a standard group) for servers that want a file of them.
    std::string dhParameters;

private:
    TestCertificates();
    ~TestCertificates();
};

} // namespace norvale::test
