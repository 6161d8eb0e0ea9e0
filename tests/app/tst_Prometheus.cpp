// The figures in Prometheus the way an operator gets them there: "tarvo --check --metrics"
// against nginx, Debian's node_exporter serving the file and a Prometheus server scraping it;
// the history exported as OpenMetrics, turned into blocks by promtool and served; the alert
// rules checked and tried by promtool.
#include "NginxServer.h"
#include "ProgramRun.h"
#include "PrometheusTools.h"
#include "TestSupport.h"

#include "db/SiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace TestSupport;
using namespace PrometheusTools;

namespace {

// Same page layout as the check reads, with the day as yyyy/MM/dd and any byte count.
QByteArray statsPage(const QDate& day, qint64 bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n"
                          "<td>%1 00:00 - %1 23:59</td>\n</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n<td>%2</td>\n</tr></table></body></html>\n")
        .arg(day.toString(QStringLiteral("yyyy/MM/dd")))
        .arg(bytes)
        .toLatin1();
}

// The samples of one metric in a scrape, by their site label as written (still escaped).
QHash<QString, double> scraped(const QByteArray& page, const QByteArray& metric)
{
    QHash<QString, double> values;
    // Only samples whose first label is site are taken; HELP, TYPE and other lines are skipped.
    const QByteArray lead = metric + "{site=\"";
    for (const QByteArray& line : page.split('\n')) {
        if (!line.startsWith(lead))
            continue;
        // The last "} closes the label, so an escaped quote inside a name cannot end it early; the
        // value starts three bytes on, past quote, brace and space. For a line m{site="alpha"}
        // 1007 the key is alpha and the value 1007.
        const qsizetype end = line.lastIndexOf("\"}");
        values.insert(QString::fromUtf8(line.mid(lead.size(), end - lead.size())),
                      line.mid(end + 3).toDouble());
    }
    return values;
}

// Backslashes are doubled first; done later, they would double the backslashes just added before
// quotes and line feeds.
QString escaped(const QString& name)
{
    QString text = name;
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// One plain name and three that need escaping or are not ASCII.
const QStringList SiteNames{QStringLiteral("alpha"), QStringLiteral("say \"hi\" \\ bye"),
                            QStringLiteral("two\nlines"), QString::fromUtf8("Zürich ☃ 東京")};

} // namespace

class tst_Prometheus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkRunScrapedByPrometheus();
    void unwritableMetricsFile_data();
    void unwritableMetricsFile();
    void historyBackfilled();
    void alertRules();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_Prometheus::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
}

void tst_Prometheus::checkRunScrapedByPrometheus()
{
    TARVO_REQUIRE_PROMETHEUS();
    // The run stores the day the page names; the file's yesterday is the machine's.
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    NginxServer web;
    for (int n = 1; n <= SiteNames.size(); ++n)
        web.addPage(QStringLiteral("/s%1").arg(n), statsPage(yesterday, 1000 * n + 7),
                    QStringLiteral("login%1").arg(n), QStringLiteral("pass%1").arg(n));
    TARVO_START_NGINX(web);
    TempDb t;
    QHash<QString, double> month;
    for (int n = 1; n <= SiteNames.size(); ++n) {
        t.addSite(n, SiteNames.at(n - 1), web.url(QStringLiteral("/s%1").arg(n)), true, true);
        // On the first of a month yesterday lies in the previous one, so no site's expected month
        // holds the fetched day.
        const bool sameMonth = yesterday.month() == today.month();
        month.insert(escaped(SiteNames.at(n - 1)), sameMonth ? 1000 * n + 7 : 0);
    }
    // A day stored before in this month counts into the month only.
    t.addDay(1, QDate(today.year(), today.month(), 1).addDays(today.day() > 1 ? 0 : -40), 500);
    // On the first the first is today itself, so the extra day is stored 40 days earlier, outside
    // the month, and alpha's month gains nothing.
    if (today.day() > 1)
        month[QStringLiteral("alpha")] += 500;
    // Closed so the program, started as a separate process on the same folder, gets the file.
    t.db().close();

    QTemporaryDir collector;
    const QString file = collector.filePath(QStringLiteral("tarvo.prom"));
    const ProgramOutcome outcome = runBeside(t.folder(), {"--check", "--metrics", file});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err + outcome.out));

    QFile metrics(file);
    QVERIFY(metrics.open(QIODevice::ReadOnly));
    // promtool validates the file's text format before any server reads it.
    const ToolRun check = promtool({"check", "metrics"}, metrics.readAll());
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));

    NodeExporter exporter;
    // node_exporter's textfile collector reads the collector folder's .prom files and serves them
    // beside its own metrics.
    QVERIFY2(exporter.start(collector.path()), qPrintable(exporter.errorString()));
    QString error;
    const QByteArray page = get(exporter.url(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The exporter serves the file whole: a file it could not read shows as an error here.
    QVERIFY2(page.contains("node_textfile_scrape_error 0"), page.constData());
    // Keys stay escaped as served, so expectations are looked up through escaped().
    const QHash<QString, double> served = scraped(page, "tarvo_site_yesterday_bytes");
    QCOMPARE(served.size(), SiteNames.size());
    for (int n = 1; n <= SiteNames.size(); ++n)
        QCOMPARE(served.value(escaped(SiteNames.at(n - 1)), -1), double(1000 * n + 7));
    // All four checks succeed, so every value is 1 whatever order values() returns.
    QCOMPARE(scraped(page, "tarvo_site_check_success").values(),
             QList<double>(SiteNames.size(), 1.0));

    PrometheusServer prometheus;
    QVERIFY2(prometheus.start(exporter.url().mid(7).section('/', 0, 0)),
             qPrintable(prometheus.errorString()));
    QJsonArray result;
    // Polling every 100 ms for up to 300 tries gives the server about 30 seconds to scrape.
    for (int tries = 0; tries < 300 && result.size() < SiteNames.size(); ++tries) {
        QThread::msleep(100);
        result = prometheus.query(QStringLiteral("tarvo_site_month_bytes"), &error);
    }
    QVERIFY2(result.size() == SiteNames.size(), qPrintable(error));
    for (const QJsonValue& series : result) {
        // Prometheus returns label values unescaped, so the site is matched against the raw names
        // and its month found through escaped(); element 1 of an instant value is text.
        const QString site = series[QStringLiteral("metric")][QStringLiteral("site")].toString();
        QVERIFY2(SiteNames.contains(site), qPrintable(site));
        QCOMPARE(series[QStringLiteral("value")][1].toString().toDouble(),
                 month.value(escaped(site)));
    }
}

void tst_Prometheus::unwritableMetricsFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit 1 is a run whose metrics file cannot be written; exit 2 is a command line refused for
    // lacking a file name after --metrics.
    QTest::newRow("missing folder")
        << QStringList{"--check", "--metrics", "missing/tarvo.prom"} << 1 << "The metrics file";
    QTest::newRow("the database") << QStringList{"--check", "--metrics", "Tarvo.mdb"} << 1
                                  << "it is the site database";
    QTest::newRow("no file named") << QStringList{"--check", "--metrics"} << 2 << "metrics";
}

void tst_Prometheus::unwritableMetricsFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    NginxServer web;
    web.addPage("/a", statsPage(yesterday, 4096), "login1", "pass1");
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    t.db().close();
    // Relative names are taken from the folder the program starts in.
    const QString before = QDir::currentPath();
    // Starting in the database folder makes Tarvo.mdb the site database itself and missing/ a
    // folder that does not exist.
    QDir::setCurrent(t.folder());
    const ProgramOutcome outcome = runBeside(t.folder(), arguments);
    QDir::setCurrent(before);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    t.reopen();
    DataControl& data = t.data();
    data.selectTable("Site1");
    // The run itself went as always, unless the command line was refused.
    QCOMPARE(data.field("Date").toDate(), exitCode == 1 ? yesterday : QDate());
}

void tst_Prometheus::historyBackfilled()
{
    TARVO_REQUIRE_PROMETHEUS();
    // Forty days, first to last inclusive, ending 20 days before today.
    const QDate last = QDate::currentDate().addDays(-20);
    const QDate first = last.addDays(-39);
    TempDb t;
    const QStringList names{"alpha", "say \"hi\" \\ bye", QString::fromUtf8("Zürich ☃")};
    // Each value tells site and day apart: site 2's day 3 holds 2000000 + 111 = 2000111.
    const auto bytes = [](int site, int day) { return 1000000.0 * site + 37 * day; };
    for (int n = 1; n <= names.size(); ++n) {
        // Site 2 is not ticked yet gets a series, as --sites all exports every site.
        t.addSite(n, names.at(n - 1), "http://127.0.0.1/", n != 2, true);
        for (int d = 0; d < 40; ++d)
            t.addDay(n, first.addDays(d), bytes(n, d));
        // Outside the range: not exported.
        t.addDay(n, last.addDays(1), 1);
    }
    // A second site of the first one's name: its days would clash with the first's.
    t.addSite(4, "alpha", "http://127.0.0.1/", true, true);
    // This day never shows: there are three series and alpha's first value is site 1's 1000000.
    t.addDay(4, first, 5);
    t.db().close();

    const QString file = t.folder() + "/history.om";
    const ProgramOutcome exported =
        runBeside(t.folder(), {"--export", file, "--format", "openmetrics", "--from",
                               first.toString(Qt::ISODate), "--to", last.toString(Qt::ISODate),
                               "--sites", "all"});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    const QString blocks = t.folder() + "/blocks";
    // promtool turns the OpenMetrics file into TSDB blocks in a folder of their own.
    const ToolRun created = promtool({"tsdb", "create-blocks-from", "openmetrics", file, blocks});
    QVERIFY2(created.exitCode == 0, qPrintable(created.output));

    PrometheusServer prometheus;
    // Started with no scrape target and the blocks as its data, so only the backfilled history
    // answers.
    QVERIFY2(prometheus.start(QString(), blocks), qPrintable(prometheus.errorString()));
    // Days sit at UTC midnight, so a range query stepping 86400 seconds from first to last hits
    // one stored value per point.
    const qint64 start = first.startOfDay(Qt::UTC).toSecsSinceEpoch();
    const qint64 end = last.startOfDay(Qt::UTC).toSecsSinceEpoch();
    QString error;
    const QJsonArray result =
        prometheus.queryRange(QStringLiteral("tarvo_site_day_bytes"), start, end, 86400, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(result.size(), names.size());
    for (const QJsonValue& series : result) {
        const QString site = series[QStringLiteral("metric")][QStringLiteral("site")].toString();
        const int n = int(names.indexOf(site)) + 1;
        QVERIFY2(n > 0, qPrintable(site));
        const QJsonArray values = series[QStringLiteral("values")].toArray();
        // Exactly 40 points: the day after last stored for each site is not exported.
        QCOMPARE(values.size(), 40);
        for (int d = 0; d < 40; ++d) {
            QCOMPARE(qint64(values.at(d)[0].toDouble()), start + 86400LL * d);
            QCOMPARE(values.at(d)[1].toString().toDouble(), bytes(n, d));
        }
    }
}

void tst_Prometheus::alertRules()
{
    TARVO_REQUIRE_PROMETHEUS();
    // The rule file comes from the source tree named by TARVO_SOURCE_DIR.
    const QString rules = qEnvironmentVariable("TARVO_SOURCE_DIR") +
                          QStringLiteral("/docs/prometheus/tarvo-alerts.yml");
    const ToolRun checked = promtool({"check", "rules", rules});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
    // The rules' own test: which alert fires for which series, and when.
    QTemporaryDir dir;
    // Both go into one folder under fixed names, since promtool looks up the rule files a test
    // names relative to the test file.
    QFile::copy(rules, dir.filePath("tarvo-alerts.yml"));
    QFile::copy(QFINDTESTDATA("prometheus-alerts-test.yml"), dir.filePath("test.yml"));
    const ToolRun tried = promtool({"test", "rules", dir.filePath("test.yml")});
    QVERIFY2(tried.exitCode == 0, qPrintable(tried.output));
}

QTEST_MAIN(tst_Prometheus)
#include "tst_Prometheus.moc"
