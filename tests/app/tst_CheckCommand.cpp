// "tarvo --check" as a timer runs it: the real program with no display, against nginx, read
// by its output lines, its exit status and what it left in the database.
#include "NetworkManagerMock.h"
#include "NginxServer.h"
#include "NotificationDaemon.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/FileLock.h"
#include "db/SiteDatabase.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using namespace TestSupport;

namespace {

// Builds a statistics page with the two labelled cells the check reads: the period covering one
// day from 00:00 to 23:59, and the byte count, both as given.
QByteArray statsPage(const QString& day, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n"
                          "<td>Period Covered</td>\n"
                          "<td>%1 00:00 - %1 23:59</td>\n"
                          "</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n"
                          "<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(day, bytes)
        .toLatin1();
}

struct Outcome
{
    // Stays -1 when the program did not end normally; errors then says why.
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// The program beside the database, started without any display.
class CheckProcess
{
public:
    // The program is copied from TARVO_BUILD_DIR only when the folder lacks it, so several
    // CheckProcess objects on one folder share one copy.
    explicit CheckProcess(const QString& folder) : m_program(folder + QStringLiteral("/tarvo"))
    {
        if (!QFile::exists(m_program))
            QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + QStringLiteral("/tarvo"),
                        m_program);
        // Without the display variables the program runs as a timer would start it, with no screen
        // to open.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
    }
    QProcess& process() { return m_process; }
    void start(const QStringList& options = {})
    {
        // --check always comes first, followed by any extra options.
        m_process.start(m_program, QStringList{QStringLiteral("--check")} + options);
    }
    Outcome finish()
    {
        Outcome outcome;
        // The window's check runs the event loop, which may have seen the program end already.
        if ((m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(90000)) ||
            m_process.exitStatus() != QProcess::NormalExit) {
            outcome.errors = QStringLiteral("the program did not end by itself (%1): %2")
                                 .arg(m_process.errorString(),
                                      QString::fromUtf8(m_process.readAllStandardError()));
            return outcome;
        }
        // Output is split only after a normal end; empty parts are dropped, so the final newline
        // adds no empty line.
        outcome.exitCode = m_process.exitCode();
        const QString out = QString::fromUtf8(m_process.readAllStandardOutput());
        outcome.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        outcome.errors = QString::fromUtf8(m_process.readAllStandardError());
        return outcome;
    }
    Outcome run(const QStringList& options = {})
    {
        start(options);
        return finish();
    }

private:
    QString m_program;
    QProcess m_process;
};

// Pages "/s1" to "/sN" (or another prefix), each behind a login of its own, that report
// base + n bytes on 12 December 2026.
void addPages(NginxServer& web, int count, const QString& prefix = QStringLiteral("s"),
              int base = 1000)
{
    // With count 2, prefix "a" and base 1000: "/a1" behind login1/pass1 reports 1001 bytes, "/a2"
    // behind login2/pass2 reports 1002.
    for (int n = 1; n <= count; ++n)
        web.addPage(QStringLiteral("/%1%2").arg(prefix).arg(n),
                    statsPage("2026/12/12", QString::number(base + n)),
                    QStringLiteral("login%1").arg(n), QStringLiteral("pass%1").arg(n));
}

// Sites "site1" to "siteN" on those pages.
void addSites(TempDb& t, const NginxServer& web, int count,
              const QString& prefix = QStringLiteral("s"))
{
    // Site n is numbered n and named "siten", and its URL points at page n of the same prefix.
    for (int n = 1; n <= count; ++n)
        t.addSite(n, QStringLiteral("site%1").arg(n),
                  web.url(QStringLiteral("/%1%2").arg(prefix).arg(n)), true, true);
}

// The days stored in a site's table, as "yyyy-mm-dd=bytes".
QStringList storedDays(TempDb& t, int number)
{
    DataControl& data = t.data();
    QStringList days;
    // Every row of the site's table is walked; rows without a valid Date are skipped, and bytes
    // are printed without decimals, so 1024.0 becomes "1024".
    for (data.selectTable(SiteDatabase::siteTableName(number)); !data.eof(); data.moveNext()) {
        const QVariant day = data.field(QStringLiteral("Date"));
        if (day.isValid())
            days << day.toDate().toString(Qt::ISODate) + QLatin1Char('=') +
                        QString::number(data.field(QStringLiteral("Bytes")).toDouble(), 'f', 0);
    }
    return days;
}

QStringList integrity(const QString& path)
{
    Database db;
    db.open(path, AppSettings::connectString());
    // SQLite's integrity_check answers with a single "ok" row for a sound database, and with rows
    // naming the problems otherwise.
    sqlite3_stmt* st = db.statement(QStringLiteral("PRAGMA integrity_check"));
    QStringList rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Reset after stepping, before the Database goes out of scope.
    sqlite3_reset(st);
    return rows;
}

} // namespace

class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sitesStoredAndFailuresListed();
    void quietPrintsOnlyFailures();
    void allStoredExitsZero();
    void lockedDatabase_data();
    void lockedDatabase();
    void wrongCommandLine();
    void besideTheWindow();
    void twoWindowsAtOnce();
    void survivesKillAtAnyMoment();
    void pageWithoutByteCountFails();
    void limitAlertsAfterTheRun_data();
    void limitAlertsAfterTheRun();
    void everySiteFailedOffLine_data();
    void everySiteFailedOffLine();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_CheckCommand::initTestCase()
{
    // The program started by the tests finds the NetworkManager mock where the system bus is.
    QVERIFY2(NetworkManagerMock::prepareBus(), "run under dbus-run-session");
    // A per-user installation asks for no administrator login, as both the windows and the started
    // program read these settings.
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_CheckCommand::init()
{
    Dialogs::clear();
    // The clock set here serves the windows and helpers in this process; the started program keeps
    // its own.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(6, 0)));
}

void tst_CheckCommand::cleanup()
{
    Clock::reset();
}

// Alpha is stored; bravo's page wants another login and fails; charlie, added with false, is never
// fetched; delta's day is already stored. At least one failure makes the exit status 1.
void tst_CheckCommand::sitesStoredAndFailuresListed()
{
    NginxServer web;
    web.addPage("/a", statsPage("2026/12/12", "1024"), "login1", "pass1");
    web.addPage("/b", statsPage("2026/12/12", "2048"), "someone", "else");
    web.addPage("/c", statsPage("2026/12/12", "4096"), "login3", "pass3");
    web.addPage("/d", statsPage("2026/12/11", "3072"), "login4", "pass4");
    TARVO_START_NGINX(web);

    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    // The tab and newline in the name come out as spaces on the output line.
    t.addSite(2, "bravo\tsecond line\nthird", web.url("/b"), true, true);
    t.addSite(3, "charlie", web.url("/c"), false, true);
    t.addSite(4, "delta", web.url("/d"), true, true);
    t.addDay(4, QDate(2026, 12, 11), 3072);
    t.db().close();

    CheckProcess tarvo(t.folder());
    const Outcome outcome = tarvo.run();
    QVERIFY2(outcome.exitCode == 1, qPrintable(outcome.errors));
    // Three sites plus the Total line; charlie has no line at all.
    QCOMPARE(outcome.lines.size(), 4);
    QCOMPARE(outcome.lines.at(0), "alpha\t" + SetBytes(1024));
    QVERIFY2(outcome.lines.at(1).startsWith("bravo second line third\tError: "),
             qPrintable(outcome.lines.at(1)));
    QVERIFY(outcome.lines.at(1).contains("401"));
    // The error tells the status but not the password of the page's login.
    QVERIFY(!outcome.lines.at(1).contains("else"));
    // A day already stored is shown with "*" and still counted.
    QCOMPARE(outcome.lines.at(2), "delta\t" + SetBytes(3072) + "*");
    // The total leaves out failed bravo: 1024 + 3072 = 4096.
    QCOMPARE(outcome.lines.at(3), "Total\t" + SetBytes(1024 + 3072));
    QCOMPARE(web.requestCount("/c"), 0);

    // Reopened to read what the other process wrote to the closed database.
    t.reopen();
    QCOMPARE(storedDays(t, 1), QStringList{"2026-12-12=1024"});
    QCOMPARE(storedDays(t, 2), QStringList());
    QCOMPARE(storedDays(t, 3), QStringList());
    // Delta still holds a single row, so the already stored day was not added again.
    QCOMPARE(storedDays(t, 4), QStringList{"2026-12-11=3072"});
}

void tst_CheckCommand::quietPrintsOnlyFailures()
{
    NginxServer web;
    web.addPage("/a", statsPage("2026/12/12", "1024"), "login1", "pass1");
    web.addStatus("/b", 500);
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    t.addSite(2, "bravo", web.url("/b"), true, true);
    t.db().close();

    // Only the failing line is printed with --quiet: no stored sites, no Total.
    const Outcome outcome = CheckProcess(t.folder()).run({"--quiet"});
    QVERIFY2(outcome.exitCode == 1, qPrintable(outcome.errors));
    QCOMPARE(outcome.lines.size(), 1);
    QVERIFY(outcome.lines.at(0).startsWith("bravo\tError: "));
    QVERIFY(outcome.lines.at(0).contains("500"));
    t.reopen();
    // Quiet output does not change what gets stored.
    QCOMPARE(storedDays(t, 1), QStringList{"2026-12-12=1024"});
}

void tst_CheckCommand::allStoredExitsZero()
{
    NginxServer web;
    web.addPage("/a", statsPage("2026/12/12", "1024"), "login1", "pass1");
    web.addPage("/b", statsPage("2026/12/12", "2048"), "login2", "pass2");
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    t.addSite(2, "bravo", web.url("/b"), true, true);
    t.db().close();

    CheckProcess tarvo(t.folder());
    Outcome outcome = tarvo.run();
    // Exit status 0 and an empty error stream when every site is stored.
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    QCOMPARE(outcome.lines, (QStringList{"alpha\t" + SetBytes(1024), "bravo\t" + SetBytes(2048),
                                         "Total\t" + SetBytes(3072)}));
    QVERIFY(outcome.errors.isEmpty());
    // The timer's second run of the day stores nothing twice.
    outcome = tarvo.run();
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    QCOMPARE(outcome.lines,
             (QStringList{"alpha\t" + SetBytes(1024) + "*", "bravo\t" + SetBytes(2048) + "*",
                          "Total\t" + SetBytes(3072)}));
    // With nothing failing, a quiet run prints nothing at all.
    QCOMPARE(CheckProcess(t.folder()).run({"--quiet"}).lines, QStringList());
    t.reopen();
    // Three runs on the same day leave a single row per site.
    QCOMPARE(storedDays(t, 1), QStringList{"2026-12-12=1024"});
    QCOMPARE(storedDays(t, 2), QStringList{"2026-12-12=2048"});
}

void tst_CheckCommand::lockedDatabase_data()
{
    // Three ways the database cannot be opened; each must end with status 2 and the same message.
    QTest::addColumn<QString>("fault");
    QTest::newRow("held by compaction") << "locked";
    QTest::newRow("another key") << "key";
    QTest::newRow("missing") << "missing";
}

void tst_CheckCommand::lockedDatabase()
{
    QFETCH(QString, fault);
    TempDb t;
    t.addSite(1, "alpha", "http://127.0.0.1:9/a", true, true);
    t.db().close();
    std::unique_ptr<FileLock> lock;
    // "locked" holds an exclusive lock for the whole run, "key" gives the settings another
    // database password, and "missing" deletes the file.
    if (fault == "locked")
        lock = std::make_unique<FileLock>(t.path(), FileLock::Exclusive);
    else if (fault == "key")
        m_sandbox->writeIni("[General]\nInstallation%20Type=User\nDatabase%20Password=another\n");
    else
        QVERIFY(QFile::remove(t.path()));

    const Outcome outcome = CheckProcess(t.folder()).run();
    // Restores the settings that the "key" row overwrote, whatever the outcome.
    m_sandbox->setInstallType("User");
    QVERIFY2(outcome.exitCode == 2, qPrintable(outcome.errors));
    QCOMPARE(outcome.lines, QStringList());
    QVERIFY2(outcome.errors.startsWith("tarvo: cannot open the site database"),
             qPrintable(outcome.errors));
}

void tst_CheckCommand::wrongCommandLine()
{
    TempDb t;
    t.db().close();
    // An unknown option ends with status 2, names the option on the error stream and prints no
    // line.
    const Outcome outcome = CheckProcess(t.folder()).run({"--loud"});
    QVERIFY2(outcome.exitCode == 2, qPrintable(outcome.errors));
    QCOMPARE(outcome.lines, QStringList());
    QVERIFY2(outcome.errors.contains("loud"), qPrintable(outcome.errors));
}

// The window and a timer's check at the same time on one database: neither fails on the
// other's lock, and each day is stored once whoever comes first.
void tst_CheckCommand::besideTheWindow()
{
    const int count = 40;
    NginxServer web;
    addPages(web, count);
    TARVO_START_NGINX(web);
    TempDb t;
    addSites(t, web, count);
    t.db().close();

    CheckProcess tarvo(t.folder());
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // The program is started before the click, so its check runs while the window's own check is
    // going on.
    tarvo.start();
    control<QToolButton>(w, "cmdCheck")->click();
    const Outcome outcome = tarvo.finish();
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    // One line per site plus the Total line.
    QCOMPARE(outcome.lines.size(), count + 1);
    for (int row = 1; row <= count; ++row)
        QVERIFY2(!control<SiteListView>(w, "ListView1")
                      ->row(row)
                      ->text(SiteListView::ColTransferred)
                      .startsWith("Error"),
                 qPrintable(control<SiteListView>(w, "ListView1")
                                ->row(row)
                                ->text(SiteListView::ColTransferred)));
    // The window raised no dialog, so neither check failed on the other's lock.
    QCOMPARE(Dialogs::asked(), QStringList());

    t.reopen();
    // Each site holds its single day once, whichever of the two stored it.
    for (int n = 1; n <= count; ++n)
        QCOMPARE(storedDays(t, n), QStringList{QStringLiteral("2026-12-12=%1").arg(1000 + n)});
}

// Two windows of the same user checking at the same time, each in a process of its own, share
// the user's temporary folder: each reads its own pages, never the other's, round after round,
// and stores each day once.
void tst_CheckCommand::twoWindowsAtOnce()
{
    const int count = 80;
    const int rounds = 6;
    NginxServer web;
    // The two sets differ in prefix and byte base, so a page read by the wrong side shows in the
    // bytes: site 3 shows 1003 here and 5003 there.
    addPages(web, count, QStringLiteral("a"), 1000);
    addPages(web, count, QStringLiteral("b"), 5000);
    TARVO_START_NGINX(web);
    TempDb ours;
    addSites(ours, web, count, QStringLiteral("a"));
    ours.db().close();
    TempDb theirs;
    addSites(theirs, web, count, QStringLiteral("b"));
    theirs.db().close();

    frmMain w(ours.folder());
    QVERIFY(w.startUp());
    QProcess other;
    other.start(QStringLiteral(TARVO_WINDOW_CHECK_HELPER),
                {theirs.folder(), QString::number(rounds)});
    // The helper prints "checking" once it has started, before it runs its rounds.
    QVERIFY(other.waitForReadyRead(30000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("checking"));
    // The first round stores the day; later ones find it stored and show "*".
    const auto shown = [](int bytes, int round) {
        return SetBytes(bytes) + (round > 0 ? QStringLiteral("*") : QString());
    };
    for (int round = 0; round < rounds; ++round) {
        // Each click runs one complete check of all sites before the rows are compared.
        control<QToolButton>(w, "cmdCheck")->click();
        for (int n = 1; n <= count; ++n)
            QCOMPARE(
                control<SiteListView>(w, "ListView1")->row(n)->text(SiteListView::ColTransferred),
                shown(1000 + n, round));
    }
    QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(60000));
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    QCOMPARE(other.exitCode(), 0);
    const QStringList theirRows =
        QString::fromUtf8(other.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The helper prints one line per site for each round and no total: 80 × 6 = 480 lines, with
    // site n of round r at index r × 80 + n − 1.
    QCOMPARE(theirRows.size(), count * rounds);
    for (int round = 0; round < rounds; ++round) {
        for (int n = 1; n <= count; ++n)
            QCOMPARE(theirRows.at(round * count + n - 1), shown(5000 + n, round));
    }

    ours.reopen();
    theirs.reopen();
    for (int n = 1; n <= count; ++n) {
        QCOMPARE(storedDays(ours, n), QStringList{QStringLiteral("2026-12-12=%1").arg(1000 + n)});
        QCOMPARE(storedDays(theirs, n), QStringList{QStringLiteral("2026-12-12=%1").arg(5000 + n)});
    }
}

// Killed at any moment, the check leaves every site it reported stored, nothing stored twice
// or half, and a database that opens and passes the engine's check.
void tst_CheckCommand::survivesKillAtAnyMoment()
{
    const int count = 30;
    NginxServer web;
    addPages(web, count);
    TARVO_START_NGINX(web);
    TempDb t;
    addSites(t, web, count);
    t.db().close();
    // A pristine copy lets every kill start from the same database.
    const QString original = t.folder() + "/original.mdb";
    QVERIFY(QFile::copy(t.path(), original));

    const auto fresh = [&]() {
        QFile::remove(t.path());
        // The journal a killed run leaves is removed too, so it cannot be applied to the fresh
        // copy.
        QFile::remove(t.path() + "-journal");
        QVERIFY(QFile::copy(original, t.path()));
    };
    CheckProcess tarvo(t.folder());
    QElapsedTimer timer;
    timer.start();
    // One full run is timed; the kill delays are fractions and multiples of it.
    QCOMPARE(tarvo.run().exitCode, 0);
    const qint64 duration = timer.elapsed();

    // Kills the check after the delay, or once it has reported its first site when the delay
    // is negative; then looks at what it left.
    int partial = 0;
    const auto killAndCheck = [&](qint64 delay) {
        fresh();
        tarvo.start();
        QVERIFY(tarvo.process().waitForStarted());
        // A negative delay waits instead for the first output line, so the kill falls after at
        // least one site was reported.
        if (delay >= 0)
            QTest::qSleep(int(delay));
        else
            QVERIFY(tarvo.process().waitForReadyRead(30000));
        // QProcess::kill sends SIGKILL on Unix, so the program gets no chance to tidy up.
        tarvo.process().kill();
        QVERIFY(tarvo.process().waitForFinished(10000));
        const QStringList reported = QString::fromUtf8(tarvo.process().readAllStandardOutput())
                                         .split('\n', Qt::SkipEmptyParts);

        // The engine's check runs on the file exactly as the killed run left it, before anything
        // reopens it.
        QCOMPARE(integrity(t.path()), QStringList{"ok"});
        t.reopen();
        int stored = 0;
        for (int n = 1; n <= count; ++n) {
            const QStringList days = storedDays(t, n);
            // Each site holds either nothing or exactly its one day with its own bytes: never
            // twice, never a wrong count.
            QVERIFY(days.isEmpty() ||
                    days == QStringList{QStringLiteral("2026-12-12=%1").arg(1000 + n)});
            stored += days.size();
            const bool wasReported =
                reported.contains(QStringLiteral("site%1\t").arg(n) + SetBytes(1000 + n));
            // A site printed on the output must already be stored.
            QVERIFY2(!wasReported || !days.isEmpty(), qPrintable(QString::number(n)));
        }
        // The minus one allows for the Total line: 30 site lines plus Total make 31 lines, which
        // need 30 stored days.
        QVERIFY(stored >= reported.size() - 1);
        // Counts kills that left some, but not all, sites stored.
        partial += stored > 0 && stored < count ? 1 : 0;
        t.db().close();
    };

    // Kills spread over the run and past its end.
    const int runs = 15;
    for (int i = 1; i <= runs; ++i) {
        // Delays of duration × i / 12 for i = 1 to 15 run from a twelfth of the run to 15/12 of
        // it, so the last three fall after the end.
        killAndCheck(duration * i / (runs - 3));
        if (QTest::currentTestFailed())
            return;
    }
    // A loaded machine can make every later run slower than the first, so that no kill above
    // landed amid the storing: then the check is killed as it reports its first site.
    const int spread = partial;
    // Up to three more kills, made only while no kill so far landed amid the storing.
    for (int i = 0; i < 3 && partial == 0; ++i) {
        killAndCheck(-1);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d kills over a run of %lld ms, %d amid the storing (%d of the spread)", runs, duration,
          partial, spread);
    // At least one kill must have hit the storing itself, or the checks above proved little.
    QVERIFY(partial > 0);
}

void tst_CheckCommand::pageWithoutByteCountFails()
{
    NginxServer web;
    // The page has the period but no "Bytes Transferred" cell.
    web.addPage("/a",
                "<html><body><table><tr>\n<td>Period Covered</td>\n"
                "<td>2026/12/12 00:00 - 2026/12/12 23:59</td>\n</tr></table></body></html>\n",
                "login1", "pass1");
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    t.db().close();
    const Outcome outcome = CheckProcess(t.folder()).run();
    QVERIFY2(outcome.exitCode == 1, qPrintable(outcome.errors));
    // The failure gives status 1, and the Total line shows nothing stored.
    QCOMPARE(outcome.lines,
             (QStringList{"alpha\tError: the page holds no byte count", "Total\t" + SetBytes(0)}));
}

void tst_CheckCommand::limitAlertsAfterTheRun_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("notification service") << true;
    QTest::newRow("no notification service") << false;
}

// The program runs on the real clock: the page reports today, whose month the limit counts.
void tst_CheckCommand::limitAlertsAfterTheRun()
{
    QFETCH(bool, service);
    // The real date, since the started program does not use the clock set in init.
    const QDate today = QDate::currentDate();
    NginxServer web;
    web.addPage("/a", statsPage(today.toString("yyyy/MM/dd"), "2048"), "login1", "pass1");
    web.addPage("/b", statsPage(today.toString("yyyy/MM/dd"), "100"), "login2", "pass2");
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "alpha\nnew line", web.url("/a"), true, true);
    t.addSite(2, "bravo", web.url("/b"), true, true);
    t.db().close();
    // Limits for "gone" (no such site), for alpha under its name with the newline and space
    // encoded as %0A and %20, and for bravo, each 1 KB.
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\n[Limits]\ngone=1 KB\n"
                        "alpha%0Anew%20line=1 KB\nbravo=1 KB\n");
    const QString memory = m_sandbox->folder() + "/home/Tarvo/Tarvo Cobalt Monitor.conf";
    // With no memory of earlier alerts, every alert counts as new.
    QFile::remove(memory);
    NotificationDaemon daemon(m_sandbox->folder() + "/notifications.log");
    if (service)
        TARVO_START_NOTIFICATION_DAEMON(daemon);

    // On the error stream the newline in alpha's name appears as a space; 2048 bytes are 200 % of
    // 1 KB.
    const QString alert = QStringLiteral("tarvo: Monthly transfer limit reached: \"alpha new "
                                         "line\" has transferred 2.00 KB in %1 %2: 200 % of "
                                         "1.00 KB.")
                              .arg(QLocale::c().standaloneMonthName(today.month()))
                              .arg(today.year());
    CheckProcess tarvo(t.folder());
    Outcome outcome = tarvo.run({"--quiet"});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    QStringList errors = outcome.errors.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(errors.contains(alert), qPrintable(outcome.errors));
    // Unreadable limits are told as the window tells them.
    QVERIFY2(errors.filter("tarvo: The monthly transfer limit of \"gone\" names no site").size() ==
                 1,
             qPrintable(outcome.errors));
    // Only alpha has reached its limit; bravo's 100 bytes have not.
    QCOMPARE(errors.filter("has transferred").size(), 1);
    // 100 bytes a day heads past bravo's 1 KB, which it reaches on the 11th at this pace.
    const QString ahead =
        QStringLiteral("bravo will pass its monthly limit around %1 at this pace")
            .arg(
                QDate(today.year(), today.month(), std::max(11, today.day())).toString("M/d/yyyy"));
    QVERIFY2(errors.contains("tarvo: Monthly transfer limit ahead: " + ahead),
             qPrintable(outcome.errors));
    // The notification keeps the newline in the name and adds the forecast after a newline.
    if (service)
        QCOMPARE(daemon.notifications().filter("transferred"),
                 QStringList{"\"Monthly transfer limit reached\" \"\"alpha\nnew line\" has "
                             "transferred 2.00 KB in " +
                             QLocale::c().standaloneMonthName(today.month()) + ' ' +
                             QString::number(today.year()) + ": 200 % of 1.00 KB.\n" + ahead +
                             "\""});

    // Once shown, an alert is not raised again this month; one nobody saw comes again.
    outcome = tarvo.run({"--quiet"});
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.errors));
    // The alert comes again only when no notification service showed it.
    QCOMPARE(outcome.errors.split('\n', Qt::SkipEmptyParts).contains(alert), !service);
    // The alert memory stays empty when there was no service.
    QCOMPARE(QSettings(memory, QSettings::IniFormat).value("Limit Alerts").toStringList().size(),
             service ? 3 : 0);
    // Restores the settings that writeIni replaced.
    m_sandbox->setInstallType("User");
}

void tst_CheckCommand::everySiteFailedOffLine_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<bool>("oneStored");
    QTest::addColumn<int>("exitCode");
    // An empty network means off line to the mock, and "802-3-ethernet" means a LAN; only a run
    // off line in which every site failed ends with 75.
    QTest::newRow("off line") << "" << false << 75;
    QTest::newRow("on a LAN") << "802-3-ethernet" << false << 1;
    QTest::newRow("off line, one site stored") << "" << true << 1;
}

void tst_CheckCommand::everySiteFailedOffLine()
{
    QFETCH(QString, network);
    QFETCH(bool, oneStored);
    QFETCH(int, exitCode);
    NetworkManagerMock nm;
    TARVO_START_NM_MOCK(nm);
    nm.setOnline(network);
    NginxServer web;
    web.addPage("/a", statsPage("2026/12/12", "1024"), "login1", "pass1");
    TARVO_START_NGINX(web);
    TempDb t;
    // Nothing listens on the discard port.
    t.addSite(1, "alpha", oneStored ? web.url("/a") : QStringLiteral("http://127.0.0.1:9/a"), true,
              true);
    t.addSite(2, "bravo", "http://127.0.0.1:9/b", true, true);
    t.db().close();
    const Outcome outcome = CheckProcess(t.folder()).run({"--quiet"});
    QVERIFY2(outcome.exitCode == exitCode, qPrintable(outcome.errors));
    // The off-line message appears exactly when the exit status is 75.
    QCOMPARE(outcome.errors.contains("every site failed while the computer is off line"),
             exitCode == 75);
}

QTEST_MAIN(tst_CheckCommand)
#include "tst_CheckCommand.moc"
