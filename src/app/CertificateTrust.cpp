#include "CertificateTrust.h"

namespace {

// The engine names a few of the certificate's names and escapes their control bytes; a refusal
// is still cut here, so that the fingerprint and the buttons always fit on the screen.
constexpr qsizetype kLongestRefusal = 600;

QString Bounded(const QString& refusal) {
    return refusal.size() > kLongestRefusal ? refusal.left(kLongestRefusal) + QStringLiteral("...")
                                            : refusal;
}

} // namespace

TCertificateQuestion CertificateQuestion(EIdCertificateRejected::Reason why, const QString& refusal,
                                         const QString& host, quint16 port,
                                         const QString& fingerprint) {
    const QString server = host + ':' + QString::number(port);
    if (why == EIdCertificateRejected::Reason::Changed) {
        // The refusal names the pinned fingerprint and the new one.
        return {QStringLiteral("Certificate Changed"),
                Bounded(refusal) + "\n\nServer: " + server +
                    "\n\nReplace the pinned certificate with the new one?"};
    }
    return {QStringLiteral("Certificate Not Trusted"),
            Bounded(refusal) + "\n\nServer: " + server + "\nSHA-256 fingerprint:\n" + fingerprint +
                "\n\nTrust this one certificate for " + server +
                "? Only a certificate with this fingerprint will be accepted, and only from this "
                "server."};
}
