// Check runs with several downloads at once, against page sources that answer after scripted
// delays on their own threads: sites finish out of order, fail, hang and are stopped.
#include "TestSupport.h"
#include "TimedPageSource.h"

#include "base/Clock.h"
#include "collect/CheckRun.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {
// A minimal stats page whose period covers 5 July 2001 and whose Bytes Transferred cell holds the
// given text. With a two-digit byte count it is exactly 170 characters long: 24+24+45+10+27+12+28.
QString statsPage(const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n"
                          "<td>Period Covered</td>\n"
                          "<td>2001/07/05 00:00 - 2001/07/05 23:59</td>\n"
                          "</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n"
                          "<td>%1</td>\n"
                          "</tr></table></body></html>\n")
        .arg(bytes);
}

// Each site gets its own address, which is also the key the script uses for that site's pages,
// hangs and failures.
QString address(int number)
{
    return QStringLiteral("http://raq%1.example/stats").arg(number);
}

// Records a CheckRun's signals: the rows reached, started and finished, the order they ended in,
// the most rows running at once, each row's bytes text and the totals.
struct Recorder
{
    explicit Recorder(CheckRun& run)
    {
        QObject::connect(&run, &CheckRun::rowReached, [this](int row) { reached << row; });
        QObject::connect(&run, &CheckRun::rowsFinished, [this](int n) { finishedRows << n; });
        QObject::connect(&run, &CheckRun::siteStarted, [this](int row) {
            // inFlight holds rows that started but are not yet done or failed; its largest size is
            // the concurrency the signals reveal.
            inFlight << row;
            started << row;
            mostInFlight = qMax(mostInFlight, int(inFlight.size()));
            transferred[row] = QStringLiteral("Gathering Data ...");
        });
        QObject::connect(&run, &CheckRun::siteBytes,
                         [this](int row, const QString& text) { transferred[row] = text; });
        QObject::connect(&run, &CheckRun::siteDone, [this](int row) {
            inFlight.removeOne(row);
            // A row that is done without any siteBytes text shows ----, not the gathering text.
            if (transferred.value(row) == QLatin1String("Gathering Data ..."))
                transferred[row] = QStringLiteral("----");
            order << row;
        });
        QObject::connect(&run, &CheckRun::siteFailed, [this](int row, const QString& d) {
            inFlight.removeOne(row);
            transferred[row] = QStringLiteral("Error: ") + d;
            order << row;
        });
        QObject::connect(&run, &CheckRun::finished, [this](double total) { totals << total; });
    }
    QList<int> reached;
    QList<int> finishedRows;
    QList<int> inFlight;
    QList<int> started;
    int mostInFlight = 0;
    QList<int> order;
    QMap<int, QString> transferred;
    QList<double> totals;
};

struct Fixture
{
    // Members are built in declaration order: folder exists before pageFile takes its path, db and
    // unused exist before run, and run exists before recorder connects to it.
    explicit Fixture(int parallel)
        : pageFile(folder.path() + QLatin1Char('/')), run(db.data(), pageFile, unused),
          recorder(run)
    {
        run.setInstallType(QStringLiteral("User"));
        // Each parallel slot gets a TimedPageSource from this factory, and all of them share
        // script, so the script sees every download.
        run.setParallelDownloads(parallel,
                                 [this]() { return std::make_unique<TimedPageSource>(script); });
    }
    // Counts rows with a valid date. A site record whose date is still null does not count, so
    // this is the number of days stored.
    int days(int number)
    {
        int n = 0;
        DataControl& d = db.data();
        for (d.selectTable(QStringLiteral("Site%1").arg(number)); !d.eof(); d.moveNext())
            n += d.field("Date").isValid() ? 1 : 0;
        return n;
    }
    // Adds sites 1 to count as user installations, each checked unless listed in unchecked. It
    // returns the run's list in the same order, so site n is row n.
    QList<CheckRun::Site> addSites(int count, const QList<int>& unchecked = {})
    {
        QList<CheckRun::Site> sites;
        for (int n = 1; n <= count; ++n) {
            const bool checked = !unchecked.contains(n);
            db.addSite(n, QStringLiteral("site%1").arg(n), address(n), checked, true);
            sites.append({QStringLiteral("Site%1").arg(n), address(n), checked});
        }
        return sites;
    }

    QTemporaryDir folder;
    TempDb db;
    PageFile pageFile;
    PageScript script;
    // The run's own source serves the one-at-a-time run only.
    TimedPageSource unused{script};
    CheckRun run;
    Recorder recorder;
};
} // namespace

class tst_ParallelCheckRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sitesFinishOutOfOrder();
    void hangingSiteHoldsNobodyUp();
    void stopEndsEveryDownload();
    void oneIsTheOneAtATimeRun();
    void oneAtATimeStop_data();
    void oneAtATimeStop();
    void settingWarnsOnce();
    void setting_data();
    void setting();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_ParallelCheckRun::initTestCase()
{
    // One settings sandbox serves the whole test class, from the first test to the last.
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_ParallelCheckRun::init()
{
    // Fixes now at 6 July 2001, 02:20, the day after the pages' period, so no result depends on
    // the real date.
    Clock::setNow(QDateTime(QDate(2001, 7, 6), QTime(2, 20)));
}

void tst_ParallelCheckRun::cleanup()
{
    // Gives the real clock back after each test.
    Clock::reset();
}

void tst_ParallelCheckRun::sitesFinishOutOfOrder()
{
    Fixture f(3);
    const QList<CheckRun::Site> sites = f.addSites(7, {6});
    // With three slots: 1 and 3 hold two while 2, 4, 5 and 7 pass through the third, with
    // seconds to spare for a loaded machine's storing.
    const int delays[] = {4000, 100, 2500, 50, 200, 0, 200};
    // Site n's page reports n × 1024 bytes, so row 5 shows 5120.
    for (int n = 1; n <= 7; ++n)
        f.script.addPage(address(n), statsPage(QString::number(n * 1024)), delays[n - 1],
                         QStringLiteral("login%1").arg(n), QStringLiteral("pass%1").arg(n));
    // Site 3 is also scripted to fail after 2500 ms, and the checks below show that the failure
    // wins over its page.
    f.script.addFailure(address(3), "The server replied 500 Internal Server Error", 2500);
    // 5 July is already stored for site 4.
    f.db.addDay(4, QDate(2001, 7, 5), 4096);

    // start returns only once the run has ended, so everything below checks its final state.
    QVERIFY(f.run.start(sites));

    // Sites start in list order and each is done when its own page is.
    QCOMPARE(f.recorder.started, (QList<int>{1, 2, 3, 4, 5, 7}));
    // The sources record their beginnings from their own threads, so only the set of addresses is
    // compared.
    QStringList began = f.script.began();
    began.sort();
    QCOMPARE(began,
             (QStringList{address(1), address(2), address(3), address(4), address(5), address(7)}));
    // Trace: 2 ends at 100 ms, 4 at 150, 5 at 350 and 7 at 550, with 6 skipped. Then 3 fails at
    // 2500 and 1 ends at 4000.
    QCOMPARE(f.recorder.order, (QList<int>{2, 4, 5, 7, 3, 1}));
    QCOMPARE(f.script.mostAtOnce(), 3);
    QCOMPARE(f.recorder.mostInFlight, 3);
    QCOMPARE(f.script.sourcesMade(), 3 + 1);
    // A parallel run sends rowsFinished for every row, the unchecked 6 included, and never
    // rowReached.
    QVERIFY(f.recorder.reached.isEmpty());
    QCOMPARE(f.recorder.finishedRows, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(f.recorder.transferred.value(1), SetBytes(1024));
    QCOMPARE(f.recorder.transferred.value(2), SetBytes(2048));
    QCOMPARE(f.recorder.transferred.value(3),
             QStringLiteral("Error: The server replied 500 Internal Server Error"));
    // The asterisk marks a day that was already in the table. The day is not stored twice, yet its
    // bytes still count in the total.
    QCOMPARE(f.recorder.transferred.value(4), SetBytes(4096) + "*");
    QCOMPARE(f.recorder.transferred.value(5), SetBytes(5120));
    QVERIFY(!f.recorder.transferred.contains(6));
    QCOMPARE(f.recorder.transferred.value(7), SetBytes(7168));
    // 19456 in all: the failed site 3 and the unchecked site 6 add nothing.
    QCOMPARE(f.recorder.totals, QList<double>{1024 + 2048 + 4096 + 5120 + 7168});
    for (const int n : {1, 2, 4, 5, 7})
        QCOMPARE(f.days(n), 1);
    QCOMPARE(f.days(3), 0);
    QCOMPARE(f.days(6), 0);
    QVERIFY(!f.run.isRunning());
    // Every slot's page file is gone once its pages were read.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
}

void tst_ParallelCheckRun::hangingSiteHoldsNobodyUp()
{
    Fixture f(2);
    const QList<CheckRun::Site> sites = f.addSites(6);
    for (int n = 1; n <= 6; ++n)
        f.script.addPage(address(n), statsPage("100"), 100, QStringLiteral("login%1").arg(n),
                         QStringLiteral("pass%1").arg(n));
    // Site 1 hangs for 4 s instead of answering, holding one of the two slots all that time.
    f.script.addHang(address(1), 4000);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.run.start(sites));
    const qint64 took = clock.elapsed();

    // The other five go one after the other through the second slot meanwhile.
    for (int n = 2; n <= 6; ++n)
        QVERIFY2(f.script.endedAt(address(n)) < f.script.endedAt(address(1)),
                 qPrintable(QString::number(n)));
    QCOMPARE(f.recorder.order.last(), 1);
    QCOMPARE(f.recorder.transferred.value(1),
             QStringLiteral("Error: The server took longer than the deadline"));
    // The whole run stays under 6 s: the 4 s hang plus room for a loaded machine.
    QVERIFY2(took < 4000 + 2000, qPrintable(QString::number(took)));
    // Five sites of 100 bytes each; the failed site 1 adds nothing.
    QCOMPARE(f.recorder.totals, QList<double>{500});
}

void tst_ParallelCheckRun::stopEndsEveryDownload()
{
    Fixture f(4);
    const QList<CheckRun::Site> sites = f.addSites(10);
    for (int n = 1; n <= 10; ++n)
        f.script.addHang(address(n), 60000);
    // When row 4 fills the last of the four slots, stop is scheduled 100 ms later. Using f.run as
    // context drops the connection along with the run.
    QObject::connect(&f.run, &CheckRun::siteStarted, &f.run, [&f](int row) {
        if (row == 4)
            QTimer::singleShot(100, &f.run, &CheckRun::stop);
    });

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.run.start(sites));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(f.run.wasStopped());
    // Only the four started rows began and ended; rows 5 to 10 never started and get no text.
    QCOMPARE(f.script.began().size(), 4);
    QCOMPARE(f.script.ended().size(), 4);
    for (int row = 1; row <= 4; ++row)
        QCOMPARE(f.recorder.transferred.value(row), QStringLiteral("Error: Stopped"));
    QCOMPARE(f.recorder.transferred.size(), 4);
    // A stopped run emits no finished total.
    QVERIFY(f.recorder.totals.isEmpty());
}

void tst_ParallelCheckRun::oneIsTheOneAtATimeRun()
{
    // One slot makes the run behave as the one-at-a-time run: a rowReached for each row and no
    // rowsFinished.
    Fixture f(1);
    const QList<CheckRun::Site> sites = f.addSites(4, {3});
    for (int n = 1; n <= 4; ++n)
        f.script.addPage(address(n), statsPage(QString::number(n * 10)), 50,
                         QStringLiteral("login%1").arg(n), QStringLiteral("pass%1").arg(n));
    // What a user sees, in order: the rows' steps and the status texts between them.
    QStringList seen;
    QObject::connect(&f.run, &CheckRun::rowReached,
                     [&](int row) { seen << QStringLiteral("reached %1").arg(row); });
    QObject::connect(&f.run, &CheckRun::siteStarted,
                     [&](int row) { seen << QStringLiteral("started %1").arg(row); });
    QObject::connect(&f.run, &CheckRun::statusText, [&](const QString& t) { seen << t; });
    QObject::connect(&f.run, &CheckRun::bytesReceived,
                     [&](qint32 n) { seen << QStringLiteral("( %1 )").arg(n); });
    QObject::connect(&f.run, &CheckRun::siteDone,
                     [&](int row) { seen << QStringLiteral("done %1").arg(row); });
    // While row 1 is read, the next checked row's page is fetched: its reports wait for its row.
    bool aheadDuringParsing = false;
    // Holds row 1's parsing for up to 10 s until row 2's page has been fetched, which proves the
    // fetch ahead runs while a row is read.
    QObject::connect(&f.run, &CheckRun::parsing, [&](int row) {
        seen << QStringLiteral("parsing %1").arg(row);
        if (row == 1)
            aheadDuringParsing =
                QTest::qWaitFor([&]() { return f.script.ended().contains(address(2)); }, 10000);
    });

    QVERIFY(f.run.start(sites));

    QVERIFY(aheadDuringParsing);
    QCOMPARE(f.recorder.reached, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(f.recorder.order, (QList<int>{1, 2, 4}));
    QVERIFY(f.recorder.finishedRows.isEmpty());
    QCOMPARE(f.recorder.mostInFlight, 1);
    // One page ahead at most.
    QCOMPARE(f.script.mostAtOnce(), 1);
    QCOMPARE(f.script.began(), (QStringList{address(1), address(2), address(4)}));
    // Every page is 170 characters because 10, 20 and 40 all have two digits. Row 3 is reached
    // but, being unchecked, never started.
    const QStringList expected{"reached 1",
                               "started 1",
                               "Connecting to host ...",
                               "( 170 )",
                               "parsing 1",
                               "done 1",
                               "reached 2",
                               "started 2",
                               "Connecting to host ...",
                               "( 170 )",
                               "parsing 2",
                               "done 2",
                               "reached 3",
                               "reached 4",
                               "started 4",
                               "Connecting to host ...",
                               "( 170 )",
                               "parsing 4",
                               "done 4"};
    QCOMPARE(seen, expected);
    // 10 + 20 + 40; the unchecked row 3 adds nothing.
    QCOMPARE(f.recorder.totals, QList<double>{70});
    for (const int n : {1, 2, 4})
        QCOMPARE(f.days(n), 1);
    QCOMPARE(f.days(3), 0);
}

void tst_ParallelCheckRun::oneAtATimeStop_data()
{
    QTest::addColumn<bool>("whileAhead");
    QTest::addColumn<QStringList>("transferred");
    // Row 1 is being stored while row 2's page is fetched ahead: row 1 ends as usual and row 2
    // is never shown.
    QTest::newRow("while the next page is fetched ahead") << true << QStringList{"10", ""};
    // Row 2's own page never comes: the stop ends it like any stopped download.
    QTest::newRow("while the row's page is awaited")
        << false << QStringList{"10", "Error: Stopped"};
}

void tst_ParallelCheckRun::oneAtATimeStop()
{
    QFETCH(bool, whileAhead);
    QFETCH(QStringList, transferred);
    Fixture f(1);
    const QList<CheckRun::Site> sites = f.addSites(3);
    // Site 1 answers at once, site 2 hangs for a minute, and site 3 should never be reached.
    f.script.addPage(address(1), statsPage("10"), 0, "login1", "pass1");
    f.script.addHang(address(2), 60000);
    f.script.addPage(address(3), statsPage("30"), 0, "login3", "pass3");
    if (whileAhead) {
        QObject::connect(&f.run, &CheckRun::parsing, &f.run, [&](int row) {
            if (row == 1) {
                // Stops only after row 2's fetch ahead has begun, while row 1 is still being read.
                QVERIFY(QTest::qWaitFor([&]() { return f.script.began().size() == 2; }, 10000));
                f.run.stop();
            }
        });
    } else {
        QObject::connect(&f.run, &CheckRun::siteStarted, &f.run, [&](int row) {
            if (row == 2)
                QTimer::singleShot(100, &f.run, &CheckRun::stop);
        });
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.run.start(sites));
    // Far below site 2's minute-long hang, so the stop, not the hang, ended the run.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(f.run.wasStopped());
    // Site 3 never began in either case: the stop ends the run before its turn.
    QCOMPARE(f.script.began(), (QStringList{address(1), address(2)}));
    QCOMPARE(f.script.ended().size(), 2);
    // Row 1 finishes normally in both cases and shows 10 Bytes.
    QCOMPARE(f.recorder.transferred.value(1), transferred.at(0) + QStringLiteral(" Bytes"));
    QCOMPARE(f.recorder.transferred.value(2), transferred.at(1));
    QVERIFY(!f.recorder.transferred.contains(3));
    QCOMPARE(f.days(1), 1);
    QCOMPARE(f.days(2), 0);
    // The stop also leaves no finished total.
    QVERIFY(f.recorder.totals.isEmpty());
}

void tst_ParallelCheckRun::setting_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("expected");
    // A missing key, 0, negative numbers, text and a value too large for a number all give 1; 17
    // and above are held at 16.
    QTest::newRow("missing") << "" << 1;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("eight") << "8" << 8;
    QTest::newRow("sixteen") << "16" << 16;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-3" << 1;
    QTest::newRow("seventeen") << "17" << 16;
    // Twenty digits overflow, so the value counts as no number and gives 1, not 16.
    QTest::newRow("huge") << "99999999999999999999" << 1;
    QTest::newRow("not a number") << "many" << 1;
}

void tst_ParallelCheckRun::setting()
{
    QFETCH(QString, ini);
    QFETCH(int, expected);
    // A file of a new size each time, so that the settings are read again at once.
    static int written = 0;
    const QString padding = QStringLiteral("; ") + QString(++written * 40, QLatin1Char('x')) + '\n';
    // The %20 in the key is how the INI file spells the space in Parallel Downloads.
    m_sandbox->writeIni(
        padding + (ini.isEmpty() ? QString() : "[General]\nParallel%20Downloads=" + ini + '\n'));
    QCOMPARE(AppSettings::parallelDownloads(), expected);
}

void tst_ParallelCheckRun::settingWarnsOnce()
{
    m_sandbox->writeIni("[General]\nParallel%20Downloads=40\n");
    QTest::ignoreMessage(QtWarningMsg,
                         "tarvo: \"Parallel Downloads\" is 40; it takes 1 to 16, so 16 is used");
    // Any warning beyond the one expected above fails the test, so the second read of the
    // unchanged file must not warn again.
    QTest::failOnWarning(QRegularExpression(".*"));
    QCOMPARE(AppSettings::parallelDownloads(), 16);
    QCOMPARE(AppSettings::parallelDownloads(), 16);
    // This file is one character shorter, so it is read again. Its 0 must give 1 without a
    // warning, since any warning would now fail the test.
    m_sandbox->writeIni("[General]\nParallel%20Downloads=0\n");
    QCOMPARE(AppSettings::parallelDownloads(), 1);
}

// Creates the application object before any slot runs; the moc include belongs to
// tst_ParallelCheckRun's Q_OBJECT.
QTEST_MAIN(tst_ParallelCheckRun)
#include "tst_ParallelCheckRun.moc"
