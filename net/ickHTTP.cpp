#include "net/ickHTTP.h"

#include "base/SettingsKeys.h"
#include "db/AppSettings.h"
#include "net/CertificatePins.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <limits>

namespace {
constexpr int DefaultTimeoutSeconds = 60;
constexpr int DefaultDeadlineSeconds = 300;
constexpr qint64 DefaultBodyLimit = 16 * 1024 * 1024;
constexpr qint64 ReadBufferBytes = 256 * 1024;
// Qt takes the time-out in milliseconds as an int; a day of silence is more than enough.
constexpr int MaxTimeoutSeconds = 24 * 60 * 60;
constexpr int MaxRedirects = 5;

qint64 positiveSetting(const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 v = AppSettings::value(QLatin1String(key), fallback).toLongLong(&ok);
    return ok && v > 0 ? v : fallback;
}

// RFC 7617 leaves the charset open; ISO-8859-1 is what older servers compare against, so it
// is used whenever it can hold the text.
QByteArray basicAuthorization(const QString& user, const QString& password)
{
    const QString pair = user + QLatin1Char(':') + password;
    bool latin1 = true;
    for (const QChar c : pair)
        latin1 = latin1 && c.unicode() < 256;
    const QByteArray raw = latin1 ? pair.toLatin1() : pair.toUtf8();
    return "Basic " + raw.toBase64();
}

QStringConverter::Encoding pageEncoding(const QVariant& contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(contentType.toString());
    if (m.hasMatch()) {
        const auto known = QStringConverter::encodingForName(m.captured(1).toLatin1().constData());
        if (known)
            return *known;
    }
    return QStringConverter::Latin1;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto defaultPort = [](const QUrl& u) {
        return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(a) == defaultPort(b);
}

QString reasonPhrase(const QVariant& attribute)
{
    return QString::fromLatin1(attribute.toByteArray()).simplified().left(80);
}
} // namespace

ickHTTP::ickHTTP(QObject* parent)
    : QObject(parent),
      m_timeoutSeconds(
          int(qMin<qint64>(positiveSetting(SettingsKeys::HttpTimeoutSeconds, DefaultTimeoutSeconds),
                           MaxTimeoutSeconds))),
      m_deadlineSeconds(int(
          qMin<qint64>(positiveSetting(SettingsKeys::HttpDeadlineSeconds, DefaultDeadlineSeconds),
                       MaxTimeoutSeconds))),
      m_bodyLimit(positiveSetting(SettingsKeys::HttpBodyLimitBytes, DefaultBodyLimit)),
      m_manager(new QNetworkAccessManager(this))
{
}

ickHTTP::~ickHTTP()
{
    // A retrieve may still wait in its own event loop further up the stack; it notices that
    // this object is gone and reports "Stopped" without touching it.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_loop)
        m_loop->quit();
}

void ickHTTP::setTimeoutSeconds(int seconds)
{
    m_timeoutSeconds = qBound(1, seconds, MaxTimeoutSeconds);
}

void ickHTTP::setDeadlineSeconds(int seconds)
{
    m_deadlineSeconds = qBound(1, seconds, MaxTimeoutSeconds);
}

void ickHTTP::setBodyLimit(qint64 bytes)
{
    m_bodyLimit = qMax<qint64>(1, bytes);
}

QUrl ickHTTP::requestUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed,
             QUrl::StrictMode);
    // Credentials travel only in the Authorization header, never in the address.
    url.setUserInfo(QString());
    return url;
}

void ickHTTP::setAction(int action)
{
    switch (action) {
    case Stop:
        stop();
        return;
    case Retrieve:
        retrieve();
        return;
    default:
        throw HttpError(QStringLiteral("Unknown action %1").arg(action));
    }
}

QString ickHTTP::fetch(const Request& request, const Events& events)
{
    setAddress(request.address);
    setUser(request.user);
    setPassword(request.password);
    QString page;
    const QMetaObject::Connection onStatus =
        connect(this, &ickHTTP::status, this, [&events](int, const QString& text) {
            if (events.status)
                events.status(text);
        });
    const QMetaObject::Connection onData =
        connect(this, &ickHTTP::data, this, [&page, &events](qint32 count, const QString& piece) {
            if (events.piece)
                events.piece(piece);
            else
                page += piece;
            if (events.received)
                events.received(count);
        });
    const auto disconnectBoth = qScopeGuard([&]() {
        disconnect(onStatus);
        disconnect(onData);
    });
    retrieve();
    return page;
}

void ickHTTP::setStatus(State state, const QString& text)
{
    emit status(state, text);
}

void ickHTTP::retrieve()
{
    if (m_loop)
        throw HttpError(QStringLiteral("A retrieve is already running"));
    const QUrl url = requestUrl(m_address);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(QStringLiteral("Invalid address"));

    m_url = url;
    m_decoder = QStringDecoder();
    m_receiving = false;
    m_abort = Abort::None;
    m_refusedRedirect = QUrl();
    m_received = 0;
    m_sslErrors.clear();
    m_servedFingerprint.clear();
    // Every hop stays on this server, so one pin holds for all of them.
    m_pin = scheme == QLatin1String("https") ? CertificatePins::pin(CertificatePins::serverKey(url))
                                             : QString();

    QEventLoop loop;
    m_loop = &loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { abortWith(Abort::Deadline); });
    deadline.start(m_deadlineSeconds * 1000);
    const QPointer<ickHTTP> self(this);
    // Redirects are followed here rather than by Qt, whose user-verified policy loses the reply
    // after the second approved hop.
    int hops = 0;
    send(url);
    for (;;) {
        // Listeners may stop the retrieve, or delete this object, from any signal.
        if (self && !m_finished)
            loop.exec();
        if (!self)
            throw HttpError(QStringLiteral("Stopped"));
        if (m_abort != Abort::None || m_redirectTarget.isEmpty())
            break;
        if (!sameOrigin(m_redirectTarget, m_url)) {
            m_refusedRedirect = m_redirectTarget;
            m_abort = Abort::Redirect;
            break;
        }
        if (++hops > MaxRedirects) {
            m_abort = Abort::TooManyRedirects;
            break;
        }
        m_reply->disconnect(this);
        m_reply->deleteLater();
        send(m_redirectTarget);
    }

    m_loop = nullptr;
    const QString error = failure();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    if (!error.isEmpty())
        throw HttpError(error);
    setStatus(Complete, QStringLiteral("Transfer complete"));
}

void ickHTTP::send(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutSeconds * 1000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Preset rather than answered on a challenge: a wrong login then fails after one request.
    if (!m_user.isEmpty() || !m_password.isEmpty())
        request.setRawHeader("Authorization", basicAuthorization(m_user, m_password));
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(CertificatePins::extraAuthorities());
        request.setSslConfiguration(tls);
        // A kept connection skips the handshake, and with it the check of the pin.
        m_manager->clearConnectionCache();
    }

    m_finished = false;
    m_redirectTarget = QUrl();
    QNetworkReply* reply = m_manager->get(request);
    // The socket is read only as fast as the page is taken, so that a fast server cannot pile
    // a whole page up in the reply's buffer while the page is still being handed on.
    reply->setReadBufferSize(ReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::requestSent, this,
            [this] { setStatus(Sending, QStringLiteral("Waiting for the page ...")); });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ickHTTP::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &ickHTTP::onReadyRead);
    connect(reply, &QNetworkReply::sslErrors, this, &ickHTTP::onSslErrors);
    connect(reply, &QNetworkReply::encrypted, this, &ickHTTP::onEncrypted);
    connect(reply, &QNetworkReply::finished, this, &ickHTTP::onFinished);
    setStatus(Connecting, QStringLiteral("Connecting to host ..."));
}

// A pinned certificate is accepted whatever its chain, name or dates say; any other one at a
// pinned server fails, and an untrusted one without a pin fails naming its fingerprint.
void ickHTTP::onSslErrors(const QList<QSslError>& errors)
{
    QSslCertificate served = m_reply->sslConfiguration().peerCertificate();
    for (qsizetype i = 0; served.isNull() && i < errors.size(); ++i)
        served = errors.at(i).certificate();
    m_servedFingerprint = served.isNull() ? QString() : CertificatePins::fingerprint(served);
    if (!m_pin.isEmpty() && m_servedFingerprint == m_pin) {
        m_reply->ignoreSslErrors(errors);
        return;
    }
    if (!m_pin.isEmpty()) {
        abortWith(Abort::CertificateChanged);
        return;
    }
    for (const QSslError& e : errors)
        m_sslErrors << e.errorString();
}

// Before anything is sent: a certificate the system trusts is still refused at a server
// where the user trusts another one.
void ickHTTP::onEncrypted()
{
    if (m_pin.isEmpty())
        return;
    m_servedFingerprint =
        CertificatePins::fingerprint(m_reply->sslConfiguration().peerCertificate());
    if (m_servedFingerprint != m_pin)
        abortWith(Abort::CertificateChanged);
}

void ickHTTP::stop()
{
    if (m_loop && !m_finished)
        abortWith(Abort::Stopped);
}

void ickHTTP::abortWith(Abort reason)
{
    if (m_abort == Abort::None)
        m_abort = reason;
    if (m_reply)
        m_reply->abort();
}

void ickHTTP::onMetaData()
{
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (code >= 200 && code < 300 && length.isValid() && length.toLongLong() > m_bodyLimit)
        abortWith(Abort::TooLarge);
}

void ickHTTP::onReadyRead()
{
    if (!m_reply || m_abort != Abort::None)
        return;
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = m_reply->readAll();
    // An error page is no part of the page asked for.
    if (code >= 300 || bytes.isEmpty())
        return;
    if (!m_receiving) {
        m_receiving = true;
        m_decoder =
            QStringDecoder(pageEncoding(m_reply->header(QNetworkRequest::ContentTypeHeader)));
        setStatus(Receiving, QStringLiteral("Receiving data ..."));
    }
    m_received += bytes.size();
    if (m_received > m_bodyLimit) {
        abortWith(Abort::TooLarge);
        return;
    }
    const QString piece = m_decoder.decode(bytes);
    if (!piece.isEmpty())
        emit data(qint32(qMin<qint64>(m_received, std::numeric_limits<qint32>::max())), piece);
}

void ickHTTP::onFinished()
{
    if (m_finished)
        return;
    if (m_reply && m_reply->error() == QNetworkReply::NoError) {
        onReadyRead();
        const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (code >= 300 && code < 400 && target.isValid() && m_abort == Abort::None)
            m_redirectTarget = m_reply->url().resolved(target.toUrl());
    }
    m_finished = true;
    if (m_loop)
        m_loop->quit();
}

QString ickHTTP::failure() const
{
    const QString host = m_url.host();
    switch (m_abort) {
    case Abort::Stopped:
        return QStringLiteral("Stopped");
    case Abort::TooLarge:
        return QStringLiteral("The page is larger than %1 bytes").arg(m_bodyLimit);
    case Abort::Redirect:
        return QStringLiteral("Redirected to another server (%1)").arg(m_refusedRedirect.host());
    case Abort::TooManyRedirects:
        return QStringLiteral("Too many redirects");
    case Abort::CertificateChanged:
        return QStringLiteral("Secure connection to %1 failed: the certificate of %2 has changed "
                              "since it was trusted (now %3)")
            .arg(host, CertificatePins::serverKey(m_url), m_servedFingerprint);
    case Abort::Deadline:
        return QStringLiteral("The page from %1 took longer than %2 seconds")
            .arg(host, QString::number(m_deadlineSeconds));
    case Abort::None:
        break;
    }

    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason =
        reasonPhrase(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute));
    if (code == 401 || code == 407)
        return QStringLiteral("Login failed: the server replied %1 %2").arg(code).arg(reason);
    if (code >= 400)
        return QStringLiteral("The server replied %1 %2").arg(code).arg(reason);

    switch (m_reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused by %1").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host %1 not found").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection before the page was complete");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("No answer from %1").arg(host);
    case QNetworkReply::OperationCanceledError:
        // Not cancelled by us, so Qt's transfer time-out ended it.
        return QStringLiteral("No answer from %1 within %2 seconds")
            .arg(host, QString::number(m_timeoutSeconds));
    case QNetworkReply::SslHandshakeFailedError: {
        const QString reason = m_sslErrors.isEmpty() ? scrub(m_reply->errorString())
                                                     : m_sslErrors.join(QLatin1String("; "));
        if (m_servedFingerprint.isEmpty())
            return QStringLiteral("Secure connection to %1 failed: %2").arg(host, reason);
        return QStringLiteral("Secure connection to %1 failed: %2 (SHA-256 fingerprint %3)")
            .arg(host, reason, m_servedFingerprint);
    }
    default:
        return scrub(m_reply->errorString());
    }

    // Only a 2xx answer carries the page; anything else that ends the retrieve is a failure.
    if (code < 200 || code >= 300)
        return QStringLiteral("The server replied %1 %2").arg(code).arg(reason).trimmed();
    return QString();
}

// Qt's own error texts may quote the whole address; only the host is shown, and a text that
// still holds the login or password is not shown at all.
QString ickHTTP::scrub(const QString& text) const
{
    QString out = text;
    out.replace(m_url.toString(), m_url.host());
    out.replace(m_url.toString(QUrl::FullyEncoded), m_url.host());
    if ((!m_user.isEmpty() && out.contains(m_user)) ||
        (!m_password.isEmpty() && out.contains(m_password)))
        return QStringLiteral("Network error while talking to %1").arg(m_url.host());
    return out;
}
