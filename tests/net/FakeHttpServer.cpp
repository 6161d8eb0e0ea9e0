/*
 * Serves scripted HTTP answers on the local host from an OS-chosen port, for tests that need slow,
 * cut-off or silent servers. onConnection parents each accepted socket to the server and wires it;
 * onReadyRead buffers bytes per socket until a whole request head arrives, records it, and unless
 * silent picks the answer for the path, falling back to the default 404. send writes the head,
 * then each piece one timer step apart, counting pieces written, and disconnects after the last
 * when the answer asks to close.
 */
#include "FakeHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

FakeHttpServer::FakeHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
    m_default.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
}

bool FakeHttpServer::listen()
{
    // Port 0 lets the OS choose a free port; port() and url() read it afterwards.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeHttpServer::setAnswer(const QString& path, const Answer& answer)
{
    m_answers.insert(path, answer);
}

FakeHttpServer::Answer FakeHttpServer::ok(const QList<QByteArray>& pieces,
                                          const QByteArray& contentType, int gapMs)
{
    // Content-Length is the sum of all pieces, so a client knows the body is cut short if the
    // connection ends early.
    qsizetype length = 0;
    for (const QByteArray& p : pieces)
        length += p.size();
    Answer a;
    a.head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
             "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    a.pieces = pieces;
    a.gapMs = gapMs;
    return a;
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    // Bytes may arrive split over several reads; the head is only handled once its blank line is
    // in the buffer, and any bytes after it stay buffered.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end + 4);
    buffer.remove(0, end + 4);
    m_requests << head;
    if (m_silent)
        return;
    // The second word of the request line is the target path, for example "/stats" from "GET
    // /stats HTTP/1.1".
    const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
    send(socket, m_answers.value(QString::fromLatin1(target), m_default), -1);
}

// next == -1 writes the head; then the pieces follow one timer step apart.
void FakeHttpServer::send(QTcpSocket* socket, const Answer& answer, int next)
{
    if (next < 0)
        socket->write(answer.head);
    else if (socket->write(answer.pieces.at(next)) > 0)
        ++m_piecesSent;
    socket->flush();
    if (next + 1 < answer.pieces.size()) {
        // The client may disconnect during the gap and the socket be deleted, so the QPointer and
        // the state check skip the remaining pieces; answer is captured by value for the delayed
        // call.
        const QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(answer.gapMs, this, [this, alive, answer, next] {
            if (alive && alive->state() == QAbstractSocket::ConnectedState)
                send(alive, answer, next + 1);
        });
    } else if (answer.close) {
        socket->disconnectFromHost();
    }
}
