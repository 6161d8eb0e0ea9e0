#pragma once

#include "net/ickHTTP.h"

#include <QDateTime>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// What a server shows of itself before anyone trusts it: the certificate it serves, read
// from a TLS handshake that sends nothing else.
struct ServerCertificate
{
    QString server; // host:port
    QSslCertificate certificate;
    QString fingerprint;
    QString subject;
    QString issuer;
    QDateTime validFrom; // UTC
    QDateTime validUntil;
};

namespace CertificateProbe {

// The https address a user gave (no scheme means https here), or throws HttpError when it is
// not one.
QUrl httpsUrl(const QString& address);

// Connects to the address's host and port and reads its certificate, while pending events
// run. Throws HttpError when the server does not answer within timeoutSeconds or does not
// speak TLS.
ServerCertificate fetch(const QUrl& url, int timeoutSeconds);

// A date of the certificate as it is shown: "2026-12-13 10:59:45 UTC".
QString dateText(const QDateTime& date);

} // namespace CertificateProbe
