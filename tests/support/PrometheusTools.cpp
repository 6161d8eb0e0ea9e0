/*
 * Starts the Prometheus binaries for tests and talks to them over HTTP on 127.0.0.1. NodeExporter
 * and PrometheusServer each pick a port with freePort, launch their binary and poll it with
 * waitForAnswer through the blocking get. A start that gets no answer stops the process and
 * retries on a new port, up to three times. PrometheusServer's queries go through api, which turns
 * the JSON reply into its result array.
 */
#include "PrometheusTools.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

namespace PrometheusTools {
namespace {

// Listening on port 0 makes the system pick an unused port. The probe closes on return, so the
// port is free only at that moment and another process may take it first, which is why the starts
// retry. Returns 0 when listening fails.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Asks first, with up to ten seconds to end, then kills and waits five more. A process that is not
// running is left alone.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Waits until a GET of `url` answers, or the process ends, or 30 seconds pass.
bool waitForAnswer(QProcess& process, const QString& url, QString& error)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QString failure;
        // A reply counts only when it has no error and a non-empty body.
        if (!get(url, &failure).isEmpty() && failure.isEmpty())
            return true;
        // An exited process will never answer, so the loop does not wait out the deadline.
        if (process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    error = QStringLiteral("%1 did not answer at %2: %3")
                .arg(process.program(), url, QString::fromLocal8Bit(process.readAll().right(2000)));
    // Stopping here lets the caller start the same QProcess again, which needs it not running.
    stopProcess(process);
    return false;
}

} // namespace

QString binary(const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVO_PROMETHEUS_BIN");
    return (folder.isEmpty() ? QStringLiteral("/usr/bin") : folder) + QLatin1Char('/') + name;
}

bool isAvailable()
{
    for (const char* name : {"prometheus", "promtool", "prometheus-node-exporter"})
        if (!QFileInfo(binary(QLatin1String(name))).isExecutable())
            return false;
    return true;
}

ToolRun promtool(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(binary(QStringLiteral("promtool")), arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        run.output = process.errorString();
        return run;
    }
    process.write(input);
    // Closing the write channel gives promtool the end of its input; otherwise a tool reading
    // standard input would wait until the timeout.
    process.closeWriteChannel();
    // On timeout or crash the exit code stays -1 and output names the failure instead of the
    // tool's text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        stopProcess(process);
        run.output = QStringLiteral("promtool did not end");
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

QByteArray get(const QString& url, QString* error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // A stalled transfer is aborted after ten seconds, so the event loop below does not wait on it
    // forever.
    request.setTransferTimeout(10000);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Blocks in a nested event loop until the reply finishes, which makes the call synchronous.
    loop.exec();
    const QByteArray body = reply->readAll();
    if (error)
        *error = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok ? body : QByteArray();
}

NodeExporter::~NodeExporter()
{
    stopProcess(m_process);
}

bool NodeExporter::start(const QString& folder)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary(QStringLiteral("prometheus-node-exporter")),
                        {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port),
                         QStringLiteral("--collector.disable-defaults"),
                         QStringLiteral("--collector.textfile"),
                         QStringLiteral("--collector.textfile.directory=") + folder});
        // On failure waitForAnswer has already stopped the process and set m_error; the next
        // attempt takes a fresh port.
        if (waitForAnswer(m_process, url(), m_error))
            return true;
    }
    return false;
}

QString NodeExporter::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/metrics").arg(m_port);
}

PrometheusServer::~PrometheusServer()
{
    stopProcess(m_process);
}

bool PrometheusServer::start(const QString& scrapeTarget, const QString& storage)
{
    // Scraping and rule evaluation every second let a test see new samples within seconds.
    QByteArray config = "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n";
    if (!scrapeTarget.isEmpty())
        config += "scrape_configs:\n  - job_name: tarvo\n    static_configs:\n"
                  "      - targets: ['" +
                  scrapeTarget.toUtf8() + "']\n";
    QFile file(m_dir.filePath(QStringLiteral("prometheus.yml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        m_error = QStringLiteral("the configuration could not be written");
        return false;
    }
    file.close();
    // The configuration is written once; only the port changes between attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(binary(QStringLiteral("prometheus")),
                        {QStringLiteral("--config.file=") + file.fileName(),
                         QStringLiteral("--storage.tsdb.path=") +
                             (storage.isEmpty() ? m_dir.filePath(QStringLiteral("data")) : storage),
                         // Backfilled days lie in the past; none of them may age out.
                         QStringLiteral("--storage.tsdb.retention.time=100y"),
                         QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port)});
        // Polling /-/ready instead of a query means the loop goes on until Prometheus reports
        // itself ready.
        if (waitForAnswer(m_process, QStringLiteral("http://127.0.0.1:%1/-/ready").arg(m_port),
                          m_error))
            return true;
    }
    return false;
}

QJsonArray PrometheusServer::api(const QString& pathAndQuery, QString* error) const
{
    QString failure;
    const QByteArray body =
        get(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery), &failure);
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    // A network failure keeps its own message; a reply that is not JSON with status "success"
    // reports the first 500 bytes of its body instead.
    if (failure.isEmpty() && answer.value(QStringLiteral("status")).toString() != "success")
        failure = QString::fromUtf8(body.left(500));
    if (error)
        *error = failure;
    // Missing keys give an empty array, so a failed query returns an empty result beside its
    // error.
    return answer.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("result"))
        .toArray();
}

QJsonArray PrometheusServer::query(const QString& expression, QString* error) const
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("query"), expression);
    return api(QStringLiteral("/api/v1/query?") + q.toString(QUrl::FullyEncoded), error);
}

QJsonArray PrometheusServer::queryRange(const QString& expression, qint64 start, qint64 end,
                                        int step, QString* error) const
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("query"), expression);
    q.addQueryItem(QStringLiteral("start"), QString::number(start));
    q.addQueryItem(QStringLiteral("end"), QString::number(end));
    q.addQueryItem(QStringLiteral("step"), QString::number(step));
    // E.g. start 100, end 160, step 30 requests query_range with start=100&end=160&step=30 after
    // the encoded query.
    return api(QStringLiteral("/api/v1/query_range?") + q.toString(QUrl::FullyEncoded), error);
}

} // namespace PrometheusTools
