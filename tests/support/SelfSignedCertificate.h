#pragma once

#include <optional>
#include <string>

namespace norvale::test {

// A self-signed certificate with its key, made by the openssl program into a test's folder:
// for a test server's TLS port, or as a client certificate that services know by its
// fingerprint.
struct SelfSignedCertificate {
    std::string certificateFile;
    std::string keyFile;
    // The certificate followed by its key, in one file.
    std::string pemFile;
    // SHA-256 of the certificate, in lower-case hexadecimal without separators.
    std::string fingerprint;

    // Whether the openssl program is installed.
    static bool Available();
    // Makes "<folder>/<name>.crt", ".key" and ".pem" for the common name `name`; nothing when
    // the program fails.
    static std::optional<SelfSignedCertificate> Make(const std::string& folder,
                                                     const std::string& name);
};

} // namespace norvale::test
