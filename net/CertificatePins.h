#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// Certificates the user trusts for one server each (host and port), whatever their chain,
// name or dates say. Kept in the user's settings, so the window and the commands agree.
namespace CertificatePins {

// The SHA-256 fingerprint as openssl prints it: upper-case hex pairs joined by colons.
QString fingerprint(const QSslCertificate& certificate);
// A fingerprint typed or pasted by the user in that form (any case, blanks around it), in
// the form above; the empty text when it is not one.
QString normalFingerprint(const QString& text);

// "host:port" of an address, the port defaulting to the scheme's (443 for https).
QString serverKey(const QUrl& url);

// The fingerprint trusted for a server, or the empty text. A stored value that is not a
// fingerprint is reported once on standard error and counts as no pin.
QString pin(const QString& serverKey);
// Stores or removes a pin; false when the settings file cannot be written.
bool trust(const QString& serverKey, const QString& fingerprint);
bool untrust(const QString& serverKey);

// The certification authorities of the "CA Certificates" file, empty without one. A file
// that cannot be read or holds no certificate is reported once and adds nothing.
QList<QSslCertificate> extraAuthorities();

// Whether a retrieve's failure text says the server's certificate is not trusted, so that
// trusting it is the way on.
bool isCertificateFailure(const QString& failure);

} // namespace CertificatePins
