/*
 * Runs nginx as a private web server in a temporary folder. Locations are recorded by addPage,
 * addStatus and addRedirect. Only addPage writes files at once: the page and its password file.
 * writeConfig renders every recorded location into nginx.conf, and launch starts nginx in the
 * foreground and probes its ports until they accept connections. start chooses free loopback
 * ports, with up to three attempts, and makes a self-signed certificate when TLS was enabled
 * without setCertificate. restart reuses the ports already chosen. requestCount reads what nginx
 * wrote to access.log in the same folder.
 */
#include "NginxServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
// Paths go into the configuration unquoted, so only plain characters are accepted.
bool isPlainPath(const QString& path)
{
    // A leading slash, then only letters, digits, ".", "_", "~", "/" and "-". For example,
    // "/stats/site1" passes, while "/a b" or "/x;" fail, since a space or semicolon would end the
    // nginx directive.
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9._~/-]*$"));
    return plain.match(path).hasMatch();
}

// nginx reads "{SSHA}" entries: base64 of SHA-1(password + salt) followed by the salt.
QByteArray sshaEntry(const QString& user, const QString& password)
{
    // Eight random salt bytes, fresh on each call, so the same password gives a different entry
    // every time.
    QByteArray salt(8, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray digest =
        QCryptographicHash::hash(password.toUtf8() + salt, QCryptographicHash::Sha1);
    // The 20-byte digest plus 8 salt bytes gives 28 bytes, or 40 base64 characters, after
    // "user:{SSHA}".
    return user.toUtf8() + ":{SSHA}" + (digest + salt).toBase64() + "\n";
}

quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes when it goes out of scope, which frees the
    // port for nginx. 0 means no port could be found.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

NginxServer::NginxServer()
{
    // www is the document root, and tmp holds nginx's temporary folders.
    QDir(m_dir.path()).mkpath(QStringLiteral("www"));
    QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
}

NginxServer::~NginxServer()
{
    stop();
}

QString NginxServer::binary()
{
    // TARVO_NGINX lets the support's own tests play a machine without nginx.
    const QString chosen = qEnvironmentVariable("TARVO_NGINX");
    return chosen.isEmpty() ? QStringLiteral("/usr/sbin/nginx") : chosen;
}

bool NginxServer::isAvailable()
{
    return QFileInfo(binary()).isExecutable();
}

void NginxServer::addPage(const QString& path, const QByteArray& body, const QString& user,
                          const QString& password)
{
    Q_ASSERT(isPlainPath(path));
    qsizetype i = 0;
    // Looks for a location with the same path, so a second call updates the first entry instead of
    // adding another.
    while (i < m_locations.size() && m_locations.at(i).path != path)
        ++i;
    if (i == m_locations.size()) {
        Location loc;
        loc.path = path;
        // File names come from the location's index. For example, the third location gets
        // page2.html and users2.
        loc.file = QStringLiteral("page%1.html").arg(i);
        loc.userFile = m_dir.filePath(QStringLiteral("users%1").arg(i));
        m_locations << loc;
    }
    Location& loc = m_locations[i];
    // nginx reads both files on every request, so a running server serves the new ones.
    writeFile(m_dir.filePath(QStringLiteral("www/") + loc.file), body);
    loc.needsLogin = !user.isEmpty();
    // A page without login gets an empty users file, so the file always exists for a later call
    // that adds one.
    writeFile(loc.userFile, loc.needsLogin ? sshaEntry(user, password) : QByteArray());
}

void NginxServer::addStatus(const QString& path, int code)
{
    Q_ASSERT(isPlainPath(path));
    Location loc;
    loc.path = path;
    loc.status = code;
    m_locations << loc;
}

void NginxServer::addRedirect(const QString& path, const QString& location, int code)
{
    Q_ASSERT(isPlainPath(path));
    Location loc;
    loc.path = path;
    loc.status = code;
    loc.location = location;
    m_locations << loc;
}

void NginxServer::enableTls()
{
    m_tls = true;
}

void NginxServer::setCertificate(const TestCertificates& certificates, const QString& name)
{
    const QString certificateFile = certificates.certificate(name);
    const QString keyFile = certificates.key(name);
    m_tls = true;
    // Marks the certificate as supplied, so start does not overwrite it with a generated one.
    m_ownCertificate = true;
    for (const auto& [from, to] : {std::pair{certificateFile, QStringLiteral("cert.pem")},
                                   std::pair{keyFile, QStringLiteral("key.pem")}}) {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(m_dir.filePath(to));
        QFile::copy(from, m_dir.filePath(to));
    }
}

bool NginxServer::restart()
{
    // Keeps m_port and m_tlsPort, so URLs handed out before stay valid.
    stop();
    return writeConfig() && launch();
}

bool NginxServer::makeCertificate()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   m_dir.filePath(QStringLiteral("cert.pem"))});
    // A timeout, crash or nonzero exit all count as failure. Both stderr and Qt's process error go
    // into the message.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl could not make a certificate: ") +
                  QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
        return false;
    }
    return true;
}

bool NginxServer::writeConfig()
{
    const QString dir = m_dir.path();
    QString conf;
    // Keeps nginx as one foreground process, so QProcess owns it and terminate stops it.
    conf += QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\n");
    // The pid and logs go into the folder, so nginx needs no system paths.
    conf += QStringLiteral("pid %1/nginx.pid;\nerror_log %1/error.log info;\n").arg(dir);
    conf += QStringLiteral("events { worker_connections 64; }\nhttp {\n");
    conf += QStringLiteral("  access_log %1/access.log;\n  default_type text/html;\n").arg(dir);
    // Each temporary path goes under tmp, for example "proxy_temp_path <dir>/tmp/proxy;", so nginx
    // never writes outside the folder.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf += QStringLiteral("  %1_temp_path %2/tmp/%1;\n").arg(QLatin1String(kind), dir);
    // Plain http is always served. TLS adds a second listen on m_tlsPort.
    conf += QStringLiteral("  server {\n    listen 127.0.0.1:%1;\n").arg(m_port);
    if (m_tls) {
        conf += QStringLiteral("    listen 127.0.0.1:%1 ssl;\n").arg(m_tlsPort);
        conf += QStringLiteral("    ssl_certificate %1/cert.pem;\n"
                               "    ssl_certificate_key %1/key.pem;\n")
                    .arg(dir);
    }
    conf += QStringLiteral("    root %1/www;\n").arg(dir);
    // Anything not named below gets 404. Each recorded path is an exact-match location.
    conf += QStringLiteral("    location / { return 404; }\n");
    for (const Location& loc : m_locations) {
        conf += QStringLiteral("    location = %1 {\n").arg(loc.path);
        if (loc.status != 0) {
            // For example, addRedirect("/old", "/new") gives "return 302 /new;", and
            // addStatus("/gone", 410) gives "return 410;".
            conf += loc.location.isEmpty()
                        ? QStringLiteral("      return %1;\n").arg(loc.status)
                        : QStringLiteral("      return %1 %2;\n").arg(loc.status).arg(loc.location);
        } else {
            if (loc.needsLogin)
                conf += QStringLiteral("      auth_basic \"Statistics\";\n"
                                       "      auth_basic_user_file %1;\n")
                            .arg(loc.userFile);
            // Served from the www root by its numbered file name, or 404 if that file is gone.
            conf += QStringLiteral("      try_files /%1 =404;\n").arg(loc.file);
        }
        conf += QStringLiteral("    }\n");
    }
    conf += QStringLiteral("  }\n}\n");
    if (!writeFile(m_dir.filePath(QStringLiteral("nginx.conf")), conf.toUtf8())) {
        m_error = QStringLiteral("cannot write the nginx configuration");
        return false;
    }
    return true;
}

bool NginxServer::launch()
{
    const QString dir = m_dir.path();
    // Merged channels, so the failure message below holds both of nginx's output streams.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -p sets the prefix, -e points early error logging at the folder before the configuration is
    // read, and -c names the configuration.
    m_process.start(binary(), {QStringLiteral("-p"), dir + QLatin1Char('/'), QStringLiteral("-e"),
                               dir + QStringLiteral("/error.log"), QStringLiteral("-c"),
                               dir + QStringLiteral("/nginx.conf")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("nginx did not start: ") + m_process.errorString();
        return false;
    }
    QList<quint16> ports{m_port};
    if (m_tls)
        ports << m_tlsPort;
    const QDeadlineTimer deadline(10000);
    // Checks each port in turn against one shared 10 s deadline. Each try waits 200 ms to connect,
    // then sleeps 20 ms.
    for (const quint16 port : ports) {
        for (;;) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                break;
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
                m_error = QStringLiteral("nginx did not answer: ") +
                          QString::fromLocal8Bit(m_process.readAll()) + errorLog();
                // A failed launch stops nginx, so the next attempt in start begins with no
                // process.
                stop();
                return false;
            }
            QThread::msleep(20);
        }
    }
    return true;
}

bool NginxServer::start()
{
    if (!isAvailable()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The certificate is made before the ports are chosen, once per start call.
    if (m_tls && !m_ownCertificate && !makeCertificate())
        return false;
    // A port found free may be taken before nginx binds it; try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        m_tlsPort = m_tls ? freePort() : 0;
        // A zero port means no port was found. The two ports must also differ, because nginx
        // cannot listen twice on one port.
        if (m_port == 0 || (m_tls && (m_tlsPort == 0 || m_tlsPort == m_port)))
            continue;
        if (writeConfig() && launch())
            return true;
    }
    return false;
}

void NginxServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString NginxServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString NginxServer::tlsUrl(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path);
}

int NginxServer::requestCount(const QString& path) const
{
    QFile log(m_dir.filePath(QStringLiteral("access.log")));
    // Before any request is logged, or when the log is missing, the count is 0.
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        const qsizetype q = line.indexOf('"');
        if (q < 0)
            continue;
        // The request line: "GET /path?query HTTP/1.1"
        const QList<QByteArray> request =
            line.mid(q + 1, line.indexOf('"', q + 1) - q - 1).split(' ');
        // The second field without its query is compared exactly, so "/stats/site1?x=1" counts for
        // "/stats/site1".
        if (request.size() >= 2 && request.at(1).split('?').value(0) == path.toUtf8())
            ++count;
    }
    return count;
}

QString NginxServer::errorLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("error.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
