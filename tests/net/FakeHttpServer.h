#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A scripted HTTP server on 127.0.0.1 for the failures a real server will not stage: answers
// in timed pieces, a connection cut off mid-way, silence.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        // Everything up to and including the blank line after the headers.
        QByteArray head;
        // Written one by one, gapMs apart, after the head.
        QList<QByteArray> pieces;
        int gapMs = 0;
        // Close after the last piece; otherwise the connection stays open and silent.
        bool close = true;
    };

    FakeHttpServer();
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;

    // The answer for a path; paths without one get the default answer.
    void setAnswer(const QString& path, const Answer& answer);
    void setDefaultAnswer(const Answer& answer) { m_default = answer; }
    // Accepts connections and reads requests but never answers.
    void setSilent(bool silent) { m_silent = silent; }

    // The head of every request received so far.
    QList<QByteArray> requests() const { return m_requests; }
    // Pieces written so far; a piece is not written once the client has gone.
    int piecesSent() const { return m_piecesSent; }

    static Answer ok(const QList<QByteArray>& pieces, const QByteArray& contentType = "text/html",
                     int gapMs = 0);

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void send(QTcpSocket* socket, const Answer& answer, int next);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    Answer m_default;
    bool m_silent = false;
    QList<QByteArray> m_requests;
    int m_piecesSent = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
