#pragma once
// What the user is asked when a server's certificate is refused. A certificate that no one the
// system trusts vouches for, that names another host or that has expired may be trusted for
// this one server: its fingerprint is pinned for host and port. A server whose certificate no
// longer matches its pin is reported with both fingerprints. Every such question says No unless
// the user says otherwise, and stays small whatever the certificate holds. Nothing is ever
// accepted for every server.

#include "IdTCPClient.h"

#include <QString>

struct TCertificateQuestion {
    QString caption;
    QString text;
};

// `refusal` is the engine's text ("The server's certificate is not trusted: ..."), `fingerprint`
// the presented certificate's.
TCertificateQuestion CertificateQuestion(EIdCertificateRejected::Reason why, const QString& refusal,
                                         const QString& host, quint16 port,
                                         const QString& fingerprint);
