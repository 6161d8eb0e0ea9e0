/*
 * Runs the demo appliance program as a separate process and checks it through the real HTTP client
 * and the page-file reader. The checks cover several points: the program prints its login and site
 * addresses, and its statistics pages read as the day before its --today date with byte counts in
 * a set range. The figures also change with the day, and a wrong password or an unknown site is
 * refused. Appliance starts the process and waits for its banner, fetch retrieves a page with
 * ickHTTP, and readPage passes the page through PageFile and StatsPage the way a check run reads
 * it.
 */
#include "TestSupport.h"

#include "base/Clock.h"
#include "collect/PageFile.h"
#include "collect/StatsPage.h"
#include "net/ickHTTP.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The demo appliance as the user starts it, on a free port.
class Appliance
{
public:
    bool start(const QString& today)
    {
        // The program is looked up in the directory named by the TARVO_BUILD_DIR environment
        // variable.
        m_process.setProgram(qEnvironmentVariable("TARVO_BUILD_DIR") +
                             QStringLiteral("/tarvo-demo-appliance"));
        // Port 0 lets the program pick a free port; the port it chose is read back from its
        // output.
        m_process.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--today"), today});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        static const QRegularExpression listening(
            QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)/"));
        // Output can arrive in pieces, so it is added up and matched again after each read. The
        // method gives false if 5 seconds pass without new output or the process ends first.
        while (m_process.waitForReadyRead(5000)) {
            m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
            const QRegularExpressionMatch m = listening.match(m_output);
            // Both the address line and the stop instruction must have appeared, so the banner is
            // complete before tests read output().
            if (m.hasMatch() && m_output.contains(QLatin1String("Stop it"))) {
                // Keeps scheme, host and port without the trailing slash, so url() appends paths
                // that begin with a slash.
                m_base = m.captured(1);
                return true;
            }
        }
        return false;
    }
    ~Appliance()
    {
        // Killed whatever its state, so no demo process outlives the test.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString url(const QString& path) const { return m_base + path; }
    QString output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
    QString m_base;
};

QString fetch(const QString& address, const QString& user = QStringLiteral("demo"),
              const QString& password = QStringLiteral("demo"))
{
    ickHTTP http;
    http.setAddress(address);
    http.setUser(user);
    http.setPassword(password);
    QString page;
    // A page may come in several data signals; they are joined in order.
    QObject::connect(&http, &ickHTTP::data, [&page](qint32, const QString& p) { page += p; });
    // Errors from the retrieve leave this function as exceptions, which loginRequired expects as
    // HttpError.
    http.setAction(ickHTTP::Retrieve);
    return page;
}

// The page read as a check run reads it: through the page file.
StatsPage::Result readPage(const QString& page)
{
    // The temporary directory and the written file are removed when dir goes out of scope, after
    // read has finished.
    QTemporaryDir dir;
    PageFile file(dir.path() + QLatin1Char('/'));
    file.write(page);
    return StatsPage::read(file);
}
} // namespace

class tst_DemoAppliance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printsLoginAndAddresses();
    void pagesReadAsStatistics_data();
    void pagesReadAsStatistics();
    void newFiguresEveryDay();
    void loginRequired();

private:
    std::unique_ptr<TestSupport::SettingsSandbox> m_settings;
};

void tst_DemoAppliance::init()
{
    m_settings = std::make_unique<TestSupport::SettingsSandbox>();
    // A fixed current time makes anything that reads Clock the same on every run; cleanup resets
    // it.
    Clock::setNow(QDateTime(QDate(2001, 7, 6), QTime(2, 20)));
}

void tst_DemoAppliance::cleanup()
{
    Clock::reset();
}

void tst_DemoAppliance::printsLoginAndAddresses()
{
    Appliance demo;
    QVERIFY(demo.start(QStringLiteral("2001-07-06")));
    QVERIFY(demo.output().contains(QLatin1String("Login: demo   Password: demo")));
    for (const char* site : {"alpha", "bravo", "charlie", "delta"})
        QVERIFY2(demo.output().contains(demo.url(QStringLiteral("/stats/") + QLatin1String(site))),
                 qPrintable(demo.output()));
}

void tst_DemoAppliance::pagesReadAsStatistics_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("day");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    // The bounds are in bytes: 20 << 20 is 20 × 1,048,576 and 50 << 10 is 50 × 1,024.
    QTest::newRow("alpha") << "/stats/alpha"
                           << "7/5/2001" << double(20 << 20) << double(300 << 20);
    QTest::newRow("charlie") << "/stats/charlie"
                             << "7/5/2001" << double(50 << 10) << double(5 << 20);
    // "no activity": yesterday by the program's own clock.
    QTest::newRow("delta") << "/stats/delta"
                           << "7/5/2001" << 0.0 << 0.0;
}

void tst_DemoAppliance::pagesReadAsStatistics()
{
    QFETCH(QString, path);
    QFETCH(QString, day);
    QFETCH(double, least);
    QFETCH(double, most);
    Appliance demo;
    QVERIFY(demo.start(QStringLiteral("2001-07-06")));
    const QString page = fetch(demo.url(path));
    const StatsPage::Result r = readPage(page);
    QCOMPARE(r.dayText, day);
    QVERIFY(r.hasBytes());
    const double bytes = StatsPage::byteValue(r.byteText);
    QVERIFY2(bytes >= least && bytes <= most, qPrintable(r.byteText));
    // The same day gives the same figures.
    QCOMPARE(fetch(demo.url(path)), page);
}

void tst_DemoAppliance::newFiguresEveryDay()
{
    Appliance first;
    Appliance second;
    QVERIFY(first.start(QStringLiteral("2001-07-06")));
    QVERIFY(second.start(QStringLiteral("2001-07-07")));
    // Two processes with consecutive --today dates serve the same site. Their day texts differ by
    // one day, and their byte texts must differ too.
    const StatsPage::Result a = readPage(fetch(first.url("/stats/bravo")));
    const StatsPage::Result b = readPage(fetch(second.url("/stats/bravo")));
    QCOMPARE(a.dayText, QStringLiteral("7/5/2001"));
    QCOMPARE(b.dayText, QStringLiteral("7/6/2001"));
    QVERIFY(a.byteText != b.byteText);
}

void tst_DemoAppliance::loginRequired()
{
    Appliance demo;
    QVERIFY(demo.start(QStringLiteral("2001-07-06")));
    try {
        // A wrong password must raise an error whose description names status 401.
        fetch(demo.url("/stats/alpha"), QStringLiteral("demo"), QStringLiteral("wrong"));
        QFAIL("a wrong password was let in");
    } catch (const HttpError& e) {
        QVERIFY2(e.description().contains(QLatin1String("401")), qPrintable(e.description()));
    }
    // An unknown site path must also fail, with any HttpError.
    QVERIFY_THROWS_EXCEPTION(HttpError, fetch(demo.url("/stats/nosuchsite")));
}

QTEST_GUILESS_MAIN(tst_DemoAppliance)
#include "tst_DemoAppliance.moc"
