#include "DemoAppliance.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace {
// A request head larger than this is refused; a statistics request is a few hundred bytes.
constexpr qsizetype MaxHeadBytes = 16 * 1024;
// An idle connection is closed after this many milliseconds.
constexpr int IdleMs = 10000;

// Returns the trimmed value of the first line whose text before the first colon matches name,
// ignoring case, or an empty array when no line matches; trimming also drops the '\r' left over
// from splitting at '\n'.
QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// Non-Latin-1 characters turn into '?' here, which keeps the output in the ISO-8859-1 charset that
// send declares.
QByteArray htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().toLatin1();
}
} // namespace

QList<DemoSite> DemoAppliance::sites()
{
    // The byte ranges are shifts: 20 << 20 is 20 MiB and 50 << 10 is 50 KiB; the idle site has a
    // zero range and reports no activity.
    return {
        {QStringLiteral("alpha"), QStringLiteral("www.alpha-demo.test"), 20 << 20, 300 << 20,
         false},
        {QStringLiteral("bravo"), QStringLiteral("www.bravo-demo.test"), 1 << 20, 40 << 20, false},
        {QStringLiteral("charlie"), QStringLiteral("shop.charlie-demo.test"), 50 << 10, 5 << 20,
         false},
        {QStringLiteral("delta"), QStringLiteral("www.delta-demo.test"), 0, 0, true},
    };
}

DemoAppliance::DemoAppliance(const QDate& fixedToday) : m_fixedToday(fixedToday)
{
    // Connected before listen() so that no connection arrives without a handler.
    connect(&m_server, &QTcpServer::newConnection, this, &DemoAppliance::onConnection);
}

bool DemoAppliance::listen(quint16 port)
{
    // Port 0 lets the system choose a port; port() and url() then report the chosen one.
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString DemoAppliance::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QDate DemoAppliance::today() const
{
    // Read on every request, so without a fixed date the pages change when the system date
    // changes.
    return m_fixedToday.isValid() ? m_fixedToday : QDate::currentDate();
}

QString DemoAppliance::statsPath(const DemoSite& site)
{
    return QStringLiteral("/stats/") + site.key;
}

qint64 DemoAppliance::bytesOn(const DemoSite& site, const QDate& day)
{
    if (site.idle)
        return 0;
    // The hash input is "key|yyyy-MM-dd", so each site and day gets its own stable digest.
    const QByteArray digest =
        QCryptographicHash::hash((site.key + QLatin1Char('|') + day.toString(Qt::ISODate)).toUtf8(),
                                 QCryptographicHash::Sha1);
    // The first 8 digest bytes are read as big-endian, which gives the same number on every
    // platform.
    const quint64 r = qFromBigEndian<quint64>(digest.constData());
    // The modulus is the size of the inclusive range, so the result lies between minBytes and
    // maxBytes, both included.
    return site.minBytes + qint64(r % quint64(site.maxBytes - site.minBytes + 1));
}

QByteArray DemoAppliance::statsPage(const DemoSite& site, const QDate& today)
{
    // The page reports the day before today, from 00:00 to 23:59.
    const QDate day = today.addDays(-1);
    const QByteArray name = htmlEscaped(site.name);
    const QByteArray period =
        site.idle ? QByteArray("There was no activity on this site during the period.")
                  : day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1() + " 00:00 - " +
                        day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1() + " 23:59";
    const qint64 bytes = bytesOn(site, day);
    return "<html>\n<head><title>Site Statistics: " + name + "</title></head>\n<body>\n" +
           "<h1>Usage statistics for " + name + "</h1>\n" +
           "<table border=\"1\" cellpadding=\"4\">\n" + "<tr>\n<td>Period Covered</td>\n<td>" +
           period + "</td>\n</tr>\n" + "<tr>\n<td>Requests</td>\n<td>" +
           QByteArray::number(bytes / 23456) + "</td>\n</tr>\n" +
           "<tr>\n<td>Bytes Transferred</td>\n<td>" + QByteArray::number(bytes) + "</td>\n</tr>\n" +
           "</table>\n</body>\n</html>\n";
}

QByteArray DemoAppliance::indexPage() const
{
    QByteArray rows;
    // Each row links to the full URL of a site's page, using the port the server actually listens
    // on.
    for (const DemoSite& site : sites()) {
        const QByteArray address = htmlEscaped(url(statsPath(site)));
        rows += "<tr><td>" + htmlEscaped(site.name) + "</td><td><a href=\"" + address + "\">" +
                address + "</a></td></tr>\n";
    }
    return "<html>\n<head><title>Demo appliance</title></head>\n<body>\n"
           "<h1>Demo appliance</h1>\n<table border=\"1\" cellpadding=\"4\">\n"
           "<tr><th>Site</th><th>Statistics page</th></tr>\n" +
           rows + "</table>\n</body>\n</html>\n";
}

void DemoAppliance::onConnection()
{
    // A single newConnection signal can stand for several pending sockets, so the loop drains all
    // of them.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // With this as parent, sockets still open are deleted together with the appliance.
        socket->setParent(this);
        // The timer is a child of the socket, so it dies with it; it aborts a client that sends no
        // complete head within IdleMs.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(IdleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A client that leaves before finishing its head: its partial buffer is dropped and the
        // socket deleted later, not inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void DemoAppliance::onReadyRead(QTcpSocket* socket)
{
    // operator[] creates an empty buffer on the first data from a socket.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Still no blank line after 16 KiB: the client gets a 431 response and the buffer is
        // cleared, so it cannot grow without limit.
        if (buffer.size() > MaxHeadBytes) {
            send(socket, {431, "Request Header Fields Too Large", QByteArray(), false}, true);
            buffer.clear();
        }
        return;
    }
    const QByteArray head = buffer.left(end);
    buffer.clear();
    // One request per connection: the answer closes it, so anything after the head is ignored.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    m_buffers.remove(socket);
    // The method is the text before the first space; a HEAD request gets the headers, including
    // Content-Length, but no body.
    const QByteArray method = head.left(head.indexOf(' '));
    send(socket, answer(head), method != "HEAD");
}

bool DemoAppliance::authorized(const QByteArray& head)
{
    const QByteArray value = headerValue(head, "Authorization");
    if (!value.startsWith("Basic "))
        return false;
    // mid(6) skips "Basic "; with AbortOnBase64DecodingErrors, malformed Base64 gives a failed
    // result, and that counts as not authorized.
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && *decoded == (login() + QLatin1Char(':') + password()).toLatin1();
}

DemoAppliance::Answer DemoAppliance::answer(const QByteArray& head) const
{
    // The first line must split into exactly three parts, as in "GET /stats/alpha HTTP/1.1"; a
    // double space makes an empty part and so a 400.
    const QList<QByteArray> request = head.left(head.indexOf("\r\n")).split(' ');
    if (request.size() != 3 || !request.at(2).startsWith("HTTP/1."))
        return {400, "Bad Request", QByteArray(), false};
    // The method is checked before the credentials, so a wrong method gets 405 even without a
    // login.
    if (request.at(0) != "GET" && request.at(0) != "HEAD")
        return {405, "Method Not Allowed", QByteArray(), false};
    if (!authorized(head))
        return {401, "Unauthorized", "<html><body>Login required.</body></html>\n", true};
    // The query is dropped: "/stats/alpha?x=1" matches "/stats/alpha".
    const QByteArray path = request.at(1).split('?').value(0);
    if (path == "/")
        return {200, "OK", indexPage(), false};
    for (const DemoSite& site : sites()) {
        if (path == statsPath(site).toLatin1())
            return {200, "OK", statsPage(site, today()), false};
    }
    return {404, "Not Found", "<html><body>No such page.</body></html>\n", false};
}

void DemoAppliance::send(QTcpSocket* socket, const Answer& answer, bool withBody)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.code) + ' ' + answer.reason + "\r\n";
    out += "Content-Type: text/html; charset=ISO-8859-1\r\n";
    // The body's length is sent even when the body is left out, as a HEAD response needs.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (answer.challenge)
        out += "WWW-Authenticate: Basic realm=\"Demo appliance\"\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (withBody)
        out += answer.body;
    socket->write(out);
    // Closes the connection once the queued response has been written, which matches the
    // "Connection: close" header.
    socket->disconnectFromHost();
}
