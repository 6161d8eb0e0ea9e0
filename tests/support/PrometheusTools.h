#pragma once

#include "TestSupport.h"

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Debian's Prometheus components for the tests, each on a free port of 127.0.0.1 with its
// storage in a temporary folder of its own, stopped when the object goes. TARVO_PROMETHEUS_BIN
// names another folder of the binaries, for playing a machine without them.
namespace PrometheusTools {

QString binary(const QString& name);
// prometheus, promtool and prometheus-node-exporter are all there.
bool isAvailable();

struct ToolRun
{
    int exitCode = -1;
    QString output;
};
// promtool with the arguments, standard input `input`; its output and errors together.
ToolRun promtool(const QStringList& arguments, const QByteArray& input = QByteArray());

// The body of a GET on 127.0.0.1; empty with `error` set when it fails.
QByteArray get(const QString& url, QString* error = nullptr);

// node_exporter with only the textfile collector, over `folder`.
class NodeExporter
{
public:
    ~NodeExporter();
    bool start(const QString& folder);
    QString url() const;
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

// A Prometheus server; with a target it scrapes that host:port every second.
class PrometheusServer
{
public:
    ~PrometheusServer();
    // storage: the folder of its blocks; a temporary one when empty.
    bool start(const QString& scrapeTarget = QString(), const QString& storage = QString());
    // The "result" array of an instant query, or of a range query with `step` seconds.
    QJsonArray query(const QString& expression, QString* error = nullptr) const;
    QJsonArray queryRange(const QString& expression, qint64 start, qint64 end, int step,
                          QString* error = nullptr) const;
    QString errorString() const { return m_error; }

private:
    QJsonArray api(const QString& pathAndQuery, QString* error) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace PrometheusTools

// Skips the test when the Prometheus packages are not installed (fails it when CI is set).
#define TARVO_REQUIRE_PROMETHEUS()                                                                 \
    TARVO_REQUIRE_TOOL(PrometheusTools::isAvailable(),                                             \
                       "prometheus, promtool or prometheus-node-exporter")
