#pragma once

#include "TestCertificates.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Debian's nginx as a private web server on a free port of 127.0.0.1: pages behind basic
// authentication, fixed status answers, optionally https with a self-signed certificate.
// Everything it writes stays in its own temporary folder.
class NginxServer
{
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static QString binary();
    static bool isAvailable();

    // Serves body at path ("/stats/site1"); with an empty user the page needs no login. Called
    // again for the same path it replaces body and login, also while running; a new path, or
    // a page that gains or loses its login, needs a restart (stop(), start()).
    void addPage(const QString& path, const QByteArray& body, const QString& user = QString(),
                 const QString& password = QString());
    // Answers path with the bare status code.
    void addStatus(const QString& path, int code);
    // Answers path with a redirect to location.
    void addRedirect(const QString& path, const QString& location, int code = 302);
    // Also listens with TLS on a second port, with a self-signed certificate for 127.0.0.1.
    // Needs the openssl command.
    void enableTls();
    // Serves this certificate and key instead (copied, so they may change afterwards).
    // Serves the certificate NAME of CERTIFICATES (and its key) instead of its own.
    void setCertificate(const TestCertificates& certificates, const QString& name);
    // Stops and starts again on the same ports, serving what was set since.
    bool restart();

    // Writes the configuration, starts nginx and waits until its ports answer.
    bool start();
    void stop();
    QString errorString() const { return m_error; }

    QString url(const QString& path) const;
    QString tlsUrl(const QString& path) const;
    quint16 port() const { return m_port; }
    // Requests logged so far for path (the path of the request line, query excluded).
    int requestCount(const QString& path) const;

private:
    struct Location
    {
        QString path;
        QString file;
        QString userFile;
        bool needsLogin = false;
        int status = 0;
        QString location;
    };

    bool makeCertificate();
    bool writeConfig();
    bool launch();
    QString errorLog() const;

    QTemporaryDir m_dir;
    QList<Location> m_locations;
    QProcess m_process;
    bool m_tls = false;
    bool m_ownCertificate = false;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_error;
};

// Skips the test when nginx is not installed (fails it when CI is set), fails it when nginx
// does not start.
#define TARVO_START_NGINX(server)                                                                  \
    do {                                                                                           \
        TARVO_REQUIRE_TOOL(NginxServer::isAvailable(), "nginx");                                   \
        QVERIFY2((server).start(), qPrintable((server).errorString()));                            \
    } while (false)
