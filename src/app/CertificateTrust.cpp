#include "CertificateTrust.h"

TCertificateQuestion CertificateQuestion(EIdCertificateRejected::Reason why, const QString& refusal,
                                         const QString& host, quint16 port,
                                         const QString& fingerprint) {
    const QString server = host + ':' + QString::number(port);
    if (why == EIdCertificateRejected::Reason::Changed) {
        // The refusal names the pinned fingerprint and the new one.
        return {true, QStringLiteral("Certificate Changed"),
                refusal + "\n\nServer: " + server +
                    "\n\nReplace the pinned certificate with the new one?"};
    }
    return {false, QStringLiteral("Certificate Not Trusted"),
            refusal + "\n\nServer: " + server + "\nSHA-256 fingerprint:\n" + fingerprint +
                "\n\nTrust this one certificate for " + server +
                "? Only a certificate with this fingerprint will be accepted, and only from this "
                "server."};
}
