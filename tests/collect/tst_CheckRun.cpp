/*
 * Tests the run that walks a site list, fetches each checked site's statistics page from a
 * scripted page source, reads the byte count and stores one day per site in a temporary database,
 * reporting each step by signal. Each test builds a Fixture: a temporary folder for the page file,
 * a TempDb, a ScriptedPageSource holding canned pages or failures per address, the CheckRun over
 * them, and a Recorder that keeps every signal. The clock is fixed before each test and reset
 * after, so the stored day is predictable. The tests read all results as soon as start() returns,
 * so a whole run happens inside that call. Hooks set with duringFetch run inside a fetch to try
 * stopping and starting again mid-run.
 */
#include "ScriptedPageSource.h"
#include "TestSupport.h"

#include "base/Clock.h"
#include "collect/CheckRun.h"
#include "collect/PageFile.h"
#include "db/DataControl.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {
// Period and byte text go into the cells verbatim, so a case can break either one on its own.
QString statsPage(const QString& period, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n"
                          "<td>Period Covered</td>\n"
                          "<td>%1</td>\n"
                          "</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n"
                          "<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(period, bytes);
}

QString address(int number)
{
    return QStringLiteral("http://raq%1.example/stats").arg(number);
}

// The name "SiteN" matches the table that addSite makes for number N; a site counts as checked
// unless told otherwise.
CheckRun::Site site(int number, bool checked = true)
{
    return {QStringLiteral("Site%1").arg(number), address(number), checked};
}

// What the window would paint, kept as the run reports it.
struct Recorder
{
    // Connects to the run on construction, so it must be built after the run and live no longer
    // than it.
    explicit Recorder(CheckRun& run)
    {
        QObject::connect(&run, &CheckRun::rowReached, [this](int row) { reached << row; });
        QObject::connect(&run, &CheckRun::siteStarted, [this](int row) {
            // Every started row first reads "----", and it keeps that text when neither bytes nor
            // a failure follow, as the case of a page without a byte count expects.
            transferred[row] = QStringLiteral("----");
            events << QStringLiteral("started %1").arg(row);
        });
        QObject::connect(&run, &CheckRun::parsing,
                         [this](int row) { events << QStringLiteral("parsing %1").arg(row); });
        QObject::connect(&run, &CheckRun::siteBytes,
                         [this](int row, const QString& text) { transferred[row] = text; });
        QObject::connect(&run, &CheckRun::siteDone,
                         [this](int row) { events << QStringLiteral("done %1").arg(row); });
        QObject::connect(&run, &CheckRun::siteFailed, [this](int row, const QString& d) {
            // A failed row shows the failure behind "Error: ", which is the form the expected
            // texts use.
            transferred[row] = QStringLiteral("Error: ") + d;
            events << QStringLiteral("failed %1").arg(row);
        });
        QObject::connect(&run, &CheckRun::statusText, [this](const QString& t) { status << t; });
        QObject::connect(&run, &CheckRun::bytesReceived, [this](qint32 n) { received << n; });
        QObject::connect(&run, &CheckRun::runFailed,
                         [this](const QString& d) { runFailures << d; });
        QObject::connect(&run, &CheckRun::finished, [this](double total) { totals << total; });
    }
    QList<int> reached;
    QStringList events;
    // Keyed by row number; value() on a row never touched gives an empty string, which is how an
    // unchecked row is told apart.
    QMap<int, QString> transferred;
    QStringList status;
    QList<qint32> received;
    QStringList runFailures;
    QList<double> totals;
};

// One run's pieces over a new database of the given installation type.
struct Fixture
{
    // Members start in the order they are declared, not the order written here: folder exists
    // before pageFile takes its path, and recorder connects last, to a run that is already built.
    explicit Fixture(const QString& installType)
        : pageFile(folder.path() + QLatin1Char('/')), run(db.data(), pageFile, source),
          recorder(run)
    {
        run.setInstallType(installType);
    }
    // Every day stored in a site's table, in the order they were stored.
    QList<QPair<QDate, double>> days(int number)
    {
        QList<QPair<QDate, double>> out;
        DataControl& d = db.data();
        // Rows whose Date is not valid are skipped, so only stored days are returned.
        for (d.selectTable(QStringLiteral("Site%1").arg(number)); !d.eof(); d.moveNext())
            if (d.field("Date").isValid())
                out.append({d.field("Date").toDate(), d.field("Bytes").toDouble()});
        return out;
    }

    QTemporaryDir folder;
    TempDb db;
    PageFile pageFile;
    ScriptedPageSource source;
    CheckRun run;
    Recorder recorder;
};
} // namespace

class tst_CheckRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneSite_data();
    void oneSite();
    void storingFailsAmidTheRun();
    void uncheckedSiteIsPassed();
    void stopMidRun();
    void requestDuringRunIsIgnored();
    void adminLoginReadAgain();
    void adminLoginUnreadable();
    void eachSiteItsOwnLogin();
    void noSites();

private:
    // One sandbox for the whole test case, made before the first test and freed with the test
    // object.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_CheckRun::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_CheckRun::init()
{
    // Fixed at 6 July 2001, 02:20, so a page whose period says "no activity" is stored under 5
    // July, the day before.
    Clock::setNow(QDateTime(QDate(2001, 7, 6), QTime(2, 20)));
}

void tst_CheckRun::cleanup()
{
    Clock::reset();
}

void tst_CheckRun::oneSite_data()
{
    // The page is ignored when a failure is given; storedBefore puts the day in the table before
    // the run; records is how many days the table holds afterwards.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("records");

    const QString day = statsPage("2001/07/05 00:00 - 2001/07/05 23:59", "15234876");
    // 15234876 / 1048576 = 14.529..., shown rounded as "14.53 MB".
    QTest::newRow("success") << day << QString() << false << "14.53 MB" << 15234876.0 << 1;
    // With the day already stored, the row gets a trailing "*" and the table still holds one
    // record, so the day is not added twice.
    QTest::newRow("second run the same day")
        << day << QString() << true << "14.53 MB*" << 15234876.0 << 1;
    // 2048 / 1024 = 2.00 KB, stored under yesterday's date.
    QTest::newRow("no activity is yesterday")
        << statsPage("no activity", "2048") << QString() << false << "2.00 KB" << 2048.0 << 1;
    // A fetch failure is shown as it is, stores nothing and adds nothing to the total.
    QTest::newRow("wrong login") << QString() << "Login failed: the server replied 401 Unauthorized"
                                 << false
                                 << "Error: Login failed: the server replied 401 Unauthorized"
                                 << 0.0 << 0;
    QTest::newRow("server error") << QString() << "The server replied 500 Internal Server Error"
                                  << false << "Error: The server replied 500 Internal Server Error"
                                  << 0.0 << 0;
    QTest::newRow("refused connection")
        << QString() << "Connection refused by raq1.example" << false
        << "Error: Connection refused by raq1.example" << 0.0 << 0;
    // With no byte count the row stays at "----", yet the site still ends with "done", not
    // "failed".
    QTest::newRow("page without a byte count")
        << "<html><td>Period Covered</td>\n<td>2001/07/05 00:00</td>\n</html>\n"
        << QString() << false << "----" << 0.0 << 0;
    QTest::newRow("byte text not a number") << statsPage("2001/07/05 00:00", "lots") << QString()
                                            << false << "Error: Type mismatch" << 0.0 << 0;
    // A period with only year and month cannot give a date, and the text quotes what it found.
    QTest::newRow("period without a date")
        << statsPage("2001/07 00:00", "1024") << QString() << false
        << "Error: The period date is not year/month/day: \"2001/07\"" << 0.0 << 0;
}

void tst_CheckRun::oneSite()
{
    QFETCH(QString, page);
    QFETCH(QString, failure);
    QFETCH(bool, storedBefore);
    QFETCH(QString, expected);
    QFETCH(double, total);
    QFETCH(int, records);

    Fixture f(QStringLiteral("User"));
    f.db.addSite(1, "one", address(1), true, true);
    DataControl& d = f.db.data();
    // Gives the site its own login; the page is served only for exactly these credentials,
    // including the space in the password.
    d.selectTable("Site1");
    d.edit();
    d.setField("Login", "login1");
    d.setField("Pass", "pass 1");
    d.update();
    if (storedBefore)
        f.db.addDay(1, QDate(2001, 7, 5), 15234876);
    if (failure.isEmpty())
        f.source.addPage(address(1), page, "login1", "pass 1");
    else
        f.source.addFailure(address(1), failure);

    QVERIFY(f.run.start({site(1)}));

    QCOMPARE(f.recorder.transferred.value(1), expected);
    QCOMPARE(f.recorder.totals, QList<double>{total});
    // Once the run is over, runTotal() reads 0, even though finished carried the total.
    QCOMPARE(f.run.runTotal(), 0.0);
    QCOMPARE(f.recorder.events.first(), QStringLiteral("started 1"));
    QCOMPARE(f.recorder.events.last(), expected.startsWith("Error: ") ? QStringLiteral("failed 1")
                                                                      : QStringLiteral("done 1"));
    QCOMPARE(f.days(1).size(), records);
    if (records == 1)
        QCOMPARE(f.days(1).first(), (QPair<QDate, double>{QDate(2001, 7, 5), total}));
    QVERIFY(f.recorder.runFailures.isEmpty());
    QVERIFY(!f.run.isRunning());
    // A page read whole leaves no page file behind; a failed one may.
    if (!expected.startsWith("Error: ") && expected != QLatin1String("----"))
        QVERIFY(!QFile::exists(f.pageFile.path()));
}

void tst_CheckRun::storingFailsAmidTheRun()
{
    Fixture f(QStringLiteral("Admin"));
    f.run.setAdminLogin("admin", "secret");
    // A table that cannot hold a day: storing the second site fails.
    f.db.addSite(1, "a", address(1), true);
    // Site2's table has no Date or Bytes field, so storing its day fails and the error names the
    // Date field.
    f.db.db().createTable("Site2", {{"SiteName", FieldType::Text, 150, false},
                                    {"URL", FieldType::Text, 150, false},
                                    {"Checked", FieldType::YesNo, 0, true}});
    DataControl& d = f.db.data();
    d.selectTable("Site2");
    d.addNew();
    d.setField("SiteName", "b");
    d.setField("URL", address(2));
    d.setField("Checked", true);
    d.update();
    f.db.addSite(3, "c", address(3), true);
    // Site n serves 1024 * n bytes: 1 KB, 2 KB and 3 KB.
    for (int n = 1; n <= 3; ++n)
        f.source.addPage(address(n), statsPage("2001/07/05 00:00", QString::number(1024 * n)),
                         "admin", "secret");

    QVERIFY(f.run.start({site(1), site(2), site(3)}));

    QCOMPARE(f.recorder.transferred.value(1), QStringLiteral("1.00 KB"));
    QVERIFY2(f.recorder.transferred.value(2).startsWith("Error: "),
             qPrintable(f.recorder.transferred.value(2)));
    QVERIFY(f.recorder.transferred.value(2).contains("Date"));
    QCOMPARE(f.recorder.transferred.value(3), QStringLiteral("3.00 KB"));
    // What was read before the failure still counts in the run.
    QCOMPARE(f.recorder.totals, QList<double>{6144.0});
    QCOMPARE(f.days(1).size(), 1);
    QCOMPARE(f.days(3).size(), 1);
    // The failed site is still parsed, and the run goes on to site 3.
    QCOMPARE(f.recorder.events,
             (QStringList{"started 1", "parsing 1", "done 1", "started 2", "parsing 2", "failed 2",
                          "started 3", "parsing 3", "done 3"}));
}

void tst_CheckRun::uncheckedSiteIsPassed()
{
    Fixture f(QStringLiteral("User"));
    f.db.addSite(1, "a", address(1), false, true);
    f.db.addSite(2, "b", address(2), false, true);
    QVERIFY(f.run.start({site(1, false), site(2, false)}));
    // rowReached comes for every row, checked or not, while the unchecked rows get no started
    // event and no request.
    QCOMPARE(f.recorder.reached, (QList<int>{1, 2}));
    QVERIFY(f.recorder.events.isEmpty());
    QVERIFY(f.source.requests().isEmpty());
    // finished still comes, with a total of 0.
    QCOMPARE(f.recorder.totals, QList<double>{0.0});
}

void tst_CheckRun::stopMidRun()
{
    Fixture f(QStringLiteral("Admin"));
    f.run.setAdminLogin("admin", "secret");
    f.db.addSite(1, "a", address(1), true);
    f.db.addSite(2, "b", address(2), true);
    f.source.addPage(address(1), statsPage("2001/07/05 00:00", "1024"), "admin", "secret");
    f.source.addPage(address(2), statsPage("2001/07/05 00:00", "2048"), "admin", "secret");
    // Stops the run from inside the fetch of site 1.
    f.source.duringFetch(address(1), [&f]() { f.run.stop(); });

    QVERIFY(f.run.start({site(1), site(2)}));

    QVERIFY(f.run.wasStopped());
    QVERIFY(!f.run.isRunning());
    // The stop is passed on to the source once, and site 2 is never fetched or reached.
    QCOMPARE(f.source.stopCount(), 1);
    QCOMPARE(f.source.requestCount(address(2)), 0);
    QCOMPARE(f.recorder.reached, QList<int>{1});
    // A stopped run never emits finished and stores nothing.
    QVERIFY(f.recorder.totals.isEmpty());
    QVERIFY(f.days(1).isEmpty());
    // The next run is a whole one again.
    f.source.duringFetch(address(1), {});
    QVERIFY(f.run.start({site(1), site(2)}));
    QVERIFY(!f.run.wasStopped());
    QCOMPARE(f.recorder.totals, QList<double>{3072.0});
}

void tst_CheckRun::requestDuringRunIsIgnored()
{
    Fixture f(QStringLiteral("Admin"));
    f.run.setAdminLogin("admin", "secret");
    f.db.addSite(1, "a", address(1), true);
    f.source.addPage(address(1), statsPage("2001/07/05 00:00", "1024"), "admin", "secret");
    // Starts true so that the check below proves the nested start() returned false.
    bool second = true;
    f.source.duringFetch(address(1), [&]() {
        QVERIFY(f.run.isRunning());
        second = f.run.start({site(1)});
    });
    QVERIFY(f.run.start({site(1)}));
    QVERIFY(!second);
    // The nested call made no second request, and only one day was stored.
    QCOMPARE(f.source.requestCount(address(1)), 1);
    QCOMPARE(f.recorder.totals, QList<double>{1024.0});
    QCOMPARE(f.days(1).size(), 1);
}

void tst_CheckRun::adminLoginReadAgain()
{
    Fixture f(QStringLiteral("Admin"));
    // The stored admin login that the run falls back on.
    f.db.setSystem("Login", "admin");
    f.db.setSystem("Password", "secret");
    f.db.addSite(1, "a", address(1), true);
    f.db.addSite(2, "b", address(2), true);
    f.source.addPage(address(1), statsPage("2001/07/05 00:00", "1024"), "admin", "secret");
    f.source.addPage(address(2), statsPage("2001/07/04 00:00", "2048"), "admin", "secret");
    // Only the password is missing: both are read again.
    f.run.setAdminLogin("someone", QString());

    QVERIFY(f.run.start({site(1), site(2)}));

    // The login given before the run is replaced too, not only the missing password.
    QCOMPARE(f.run.adminLogin(), QStringLiteral("admin"));
    QCOMPARE(f.run.adminPassword(), QStringLiteral("secret"));
    QCOMPARE(f.recorder.transferred.value(1), QStringLiteral("1.00 KB"));
    QCOMPARE(f.recorder.transferred.value(2), QStringLiteral("2.00 KB"));
    QCOMPARE(f.recorder.totals, QList<double>{3072.0});
    // Every request went out with the stored login.
    for (const PageSource::Request& r : f.source.requests()) {
        QCOMPARE(r.user, QStringLiteral("admin"));
        QCOMPARE(r.password, QStringLiteral("secret"));
    }
}

void tst_CheckRun::adminLoginUnreadable()
{
    Fixture f(QStringLiteral("Admin"));
    f.db.addSite(1, "a", address(1), true);
    f.db.addSite(2, "b", address(2), false);
    f.db.addSite(3, "c", address(3), true);
    // With the database closed, reading the admin login fails before any site is fetched.
    f.db.db().close();

    QVERIFY(f.run.start({site(1), site(2, false), site(3)}));

    QCOMPARE(f.recorder.runFailures.size(), 2); // the login, and later Discon
    QVERIFY2(f.recorder.runFailures.first().startsWith("The Admin login could not be read: "),
             qPrintable(f.recorder.runFailures.first()));
    const QString shown = QStringLiteral("Error: ") + f.recorder.runFailures.first();
    // Each checked row shows the run failure; unchecked row 2 is never written, so it reads empty.
    QCOMPARE(f.recorder.transferred.value(1), shown);
    QCOMPARE(f.recorder.transferred.value(2), QString());
    QCOMPARE(f.recorder.transferred.value(3), shown);
    QVERIFY(f.source.requests().isEmpty());
    QCOMPARE(f.recorder.reached, (QList<int>{1, 2, 3}));
    // Nothing is requested, every row is still reached, and finished comes with 0.
    QCOMPARE(f.recorder.totals, QList<double>{0.0});
}

void tst_CheckRun::eachSiteItsOwnLogin()
{
    Fixture f(QStringLiteral("User"));
    f.db.addSite(1, "a", address(1), true, true);
    // No login fields are given to site 2, and its page is served without credentials.
    f.db.addSite(2, "b", address(2), true, false); // made without an installation type
    DataControl& d = f.db.data();
    d.selectTable("Site1");
    d.edit();
    d.setField("Login", "one");
    d.setField("Pass", "first");
    d.update();
    f.source.addPage(address(1), statsPage("2001/07/05 00:00", "1024"), "one", "first");
    f.source.addPage(address(2), statsPage("2001/07/05 00:00", "2048"));
    QVERIFY(f.run.start({site(1), site(2)}));
    QCOMPARE(f.recorder.transferred.value(1), QStringLiteral("1.00 KB"));
    // A site without a login of its own says what to do rather than asking the server.
    QCOMPARE(f.recorder.transferred.value(2),
             QStringLiteral("Error: ") + QLatin1String(CheckRun::NoSiteLogin));
    // Only site 1 is fetched, so a single bytesReceived arrives; the first status is the
    // connecting text.
    QCOMPARE(f.source.requests().size(), 1);
    QCOMPARE(f.recorder.status.first(), QStringLiteral("Connecting to host ..."));
    QCOMPARE(f.recorder.received.size(), 1);
}

void tst_CheckRun::noSites()
{
    Fixture f(QStringLiteral("User"));
    // An empty list does not start, and finished is never emitted.
    QVERIFY(!f.run.start({}));
    QVERIFY(f.recorder.totals.isEmpty());
}

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(tst_CheckRun)
#include "tst_CheckRun.moc"
