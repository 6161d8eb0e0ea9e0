#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// One hosted site of the demo appliance.
struct DemoSite
{
    QString key;  // the last part of the statistics page's path
    QString name; // the site's host name, as the user would call it
    qint64 minBytes = 0;
    qint64 maxBytes = 0;
    bool idle = false; // its page reports no activity
};

// A small stand-in for a server appliance's web administration interface: statistics pages of
// a few sites behind basic authentication, with new figures every day.
class DemoAppliance : public QObject
{
    Q_OBJECT

public:
    static QList<DemoSite> sites();
    static QString login() { return QStringLiteral("demo"); }
    static QString password() { return QStringLiteral("demo"); }

    // A fixed date makes "today" that date; otherwise the system date of each request counts.
    explicit DemoAppliance(const QDate& fixedToday = QDate());
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const;

    static QString statsPath(const DemoSite& site);
    // The bytes a site transferred on a day: the same every time for the same day.
    static qint64 bytesOn(const DemoSite& site, const QDate& day);
    static QByteArray statsPage(const DemoSite& site, const QDate& today);
    QByteArray indexPage() const;

private:
    struct Answer
    {
        int code = 200;
        QByteArray reason;
        QByteArray body;
        bool challenge = false;
    };

    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    Answer answer(const QByteArray& head) const;
    static bool authorized(const QByteArray& head);
    static void send(QTcpSocket* socket, const Answer& answer, bool withBody);
    QDate today() const;

    QTcpServer m_server;
    QDate m_fixedToday;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
