/*
 * Turns a typed address into an https URL and opens a one-off TLS connection only to read the
 * server's certificate for display. fetch runs a local event loop until the handshake ends, fails,
 * the peer disconnects or the deadline fires. A failure becomes an HttpError with a readable
 * message. Success fills ServerCertificate with the server key, fingerprint, subject, issuer and
 * UTC validity dates. Names taken from the certificate pass through shown, which keeps them
 * printable and bounded in length.
 */
#include "net/CertificateProbe.h"

#include "net/CertificatePins.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

namespace CertificateProbe {
namespace {

// Names from a certificate are the server's text: only printable characters, and short.
QString shown(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c.isPrint() ? c : QLatin1Char('?');
    return out.size() > 200 ? out.left(200) + QChar(0x2026) : out;
}

QString distinguishedName(const QSslCertificate& certificate, bool subject)
{
    static const QList<std::pair<QSslCertificate::SubjectInfo, const char*>> parts = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"},
        {QSslCertificate::EmailAddress, "emailAddress"}};
    QStringList named;
    // The fields come in the fixed order of the list, and each of a field's values gets its own
    // entry, for example "CN=a, O=b, O=c".
    for (const auto& [info, label] : parts) {
        const QStringList values =
            subject ? certificate.subjectInfo(info) : certificate.issuerInfo(info);
        for (const QString& value : values)
            named << QLatin1String(label) + QLatin1Char('=') + value;
    }
    return shown(named.join(QLatin1String(", ")));
}

} // namespace

QUrl httpsUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed
                                                          : QStringLiteral("https://") + trimmed,
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(QStringLiteral("Invalid address"));
    if (url.scheme() != QLatin1String("https"))
        throw HttpError(QStringLiteral("Only an https address has a certificate"));
    return url;
}

ServerCertificate fetch(const QUrl& url, int timeoutSeconds)
{
    const QString server = CertificatePins::serverKey(url);
    QSslSocket socket;
    // The certificate is read to be shown, whatever it is; nothing is sent over this connection.
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    // timedOut tells the deadline apart from the other signals that also end the loop.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, &QEventLoop::quit);
    deadline.start(timeoutSeconds * 1000);
    socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    // The loop only runs while a connection is still pending. If the connect fails at once and the
    // socket is back to unconnected, waiting would only sit out the deadline.
    if (!socket.isEncrypted() && socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();

    if (!socket.isEncrypted()) {
        // The error is read before abort resets the socket, and the timeout is checked first
        // because it takes precedence over whatever error abort leaves.
        const QAbstractSocket::SocketError error = socket.error();
        socket.abort();
        if (timedOut)
            throw HttpError(QStringLiteral("No answer from %1 within %2 seconds")
                                .arg(server, QString::number(timeoutSeconds)));
        if (error == QAbstractSocket::ConnectionRefusedError)
            throw HttpError(QStringLiteral("Connection refused by %1").arg(server));
        if (error == QAbstractSocket::HostNotFoundError)
            throw HttpError(QStringLiteral("Host %1 not found").arg(url.host()));
        throw HttpError(QStringLiteral("%1 does not answer with a secure connection").arg(server));
    }
    ServerCertificate shownCertificate;
    shownCertificate.server = server;
    shownCertificate.certificate = socket.peerCertificate();
    // The certificate was copied out first, so closing the connection at once costs nothing.
    socket.abort();
    const QSslCertificate& c = shownCertificate.certificate;
    if (c.isNull())
        throw HttpError(QStringLiteral("%1 showed no certificate").arg(server));
    shownCertificate.fingerprint = CertificatePins::fingerprint(c);
    shownCertificate.subject = distinguishedName(c, true);
    shownCertificate.issuer = distinguishedName(c, false);
    shownCertificate.validFrom = c.effectiveDate().toUTC();
    shownCertificate.validUntil = c.expiryDate().toUTC();
    return shownCertificate;
}

QString dateText(const QDateTime& date)
{
    // The time is converted to UTC again, so a local time passed in is also shown as UTC.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1String(" UTC");
}

} // namespace CertificateProbe
