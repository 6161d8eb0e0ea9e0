/*
 * Prepares and checks what the check-run benchmarks share. makeTemplate turns make-bench-db's file
 * into one whose checked day is still missing, with each site's address and the login set.
 * freshFolder then gives every timed case its own copy of that template, so one run's records
 * never reach another, and recordsStored counts afterwards what that case wrote. timeCurl and
 * timeShell time the fetching alone and the storing alone, and verifyWindowRun reads the main
 * window after a run. All of them go through checkedDay and siteBytes, so the template, the served
 * pages, the shell's script and the counts agree on the day and on each site's bytes.
 */
#include "CheckRunBench.h"

#include "BenchSupport.h"

#include "app/SiteListView.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTreeWidgetItem>
#include <sqlite3.h>

namespace CheckRunBench {
namespace {

// Only SQLITE_DONE passes: a statement that returns a row fails here just as an engine error does,
// through the database's own failure path.
void step(Database& db, sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        db.failFromEngine(rc);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once; that copy is needed because t is gone when
// this function returns, before the statement is stepped.
void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray t = text.toUtf8();
    sqlite3_bind_text(st, i, t.constData(), t.size(), SQLITE_TRANSIENT);
}

} // namespace

QDate checkedDay()
{
    return Clock::today().addDays(-1);
}

// Whole numbers, different for every site and exact in a double: site 1 gives 1,007,919 and site 2
// gives 1,015,838. recordsStored compares them with ==.
double siteBytes(int n)
{
    return 1'000'000.0 + n * 7'919.0;
}

void makeTemplate(const QString& file, int sites, int days, const std::function<QString(int)>& url)
{
    Bench::makeDatabase(file, sites, days);
    Database db;
    db.open(file, AppSettings::connectString());
    // One transaction around all sites' deletes and updates, so they are committed together and
    // not statement by statement.
    db.exec(QStringLiteral("BEGIN"));
    const QString day = checkedDay().toString(Qt::ISODate);
    for (int n = 1; n <= sites; ++n) {
        // Deleting the checked day's records leaves each site as if yesterday's check had not run;
        // only the row with the smallest rowid gets the address.
        const QString table = quoteIdentifier(SiteDatabase::siteTableName(n));
        sqlite3_stmt* st =
            db.statement(QStringLiteral("DELETE FROM %1 WHERE \"Date\" = ?1").arg(table));
        bindText(st, 1, day);
        step(db, st);
        st = db.statement(
            QStringLiteral("UPDATE %1 SET \"URL\" = ?1 WHERE rowid = (SELECT min(rowid) FROM %1)")
                .arg(table));
        bindText(st, 1, url(n));
        step(db, st);
    }
    // There is no WHERE, so every row of System gets the login and the password.
    sqlite3_stmt* st =
        db.statement(QStringLiteral("UPDATE \"System\" SET \"Login\" = ?1, \"Password\" = ?2"));
    bindText(st, 1, QLatin1String(Login));
    bindText(st, 2, QLatin1String(Password));
    step(db, st);
    db.exec(QStringLiteral("COMMIT"));
}

QString freshFolder(const QString& work, const QString& name, const QString& source)
{
    const QString folder = work + QLatin1Char('/') + name;
    // Any earlier folder of the same name goes first, since QFile::copy does not overwrite an
    // existing file.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!QFile::copy(source, folder + QStringLiteral("/Tarvo.mdb")))
        Bench::die(QStringLiteral("cannot copy %1").arg(source));
    return folder;
}

int recordsStored(const QString& folder, int sites)
{
    Database db;
    db.open(folder + QStringLiteral("/Tarvo.mdb"), AppSettings::connectString());
    int stored = 0;
    for (int n = 1; n <= sites; ++n) {
        sqlite3_stmt* st = db.statement(
            QStringLiteral("SELECT count(*), total(\"Bytes\") FROM %1 WHERE \"Date\" = ?1")
                .arg(quoteIdentifier(SiteDatabase::siteTableName(n))));
        bindText(st, 1, checkedDay().toString(Qt::ISODate));
        // An aggregate query always yields one row, so anything but SQLITE_ROW is an engine error.
        if (sqlite3_step(st) != SQLITE_ROW)
            db.failFromEngine(sqlite3_errcode(db.handle()));
        // A site counts only with exactly one record of the day that holds its own bytes. A
        // missing or doubled record, or one stored in another site's table, leaves it out; total()
        // gives 0.0 when no row matches.
        if (sqlite3_column_int(st, 0) == 1 && sqlite3_column_double(st, 1) == siteBytes(n))
            ++stored;
        sqlite3_reset(st);
    }
    return stored;
}

double timeCurl(int sites, int parallel, const std::function<QString(int)>& url)
{
    QStringList args{QStringLiteral("--silent"), QStringLiteral("--user"),
                     QStringLiteral("%1:%2").arg(QLatin1String(Login), QLatin1String(Password)),
                     QStringLiteral("--write-out"), QStringLiteral("%{http_code}\\n")};
    // Without --parallel, curl fetches one URL after another.
    if (parallel > 1)
        args << QStringLiteral("--parallel") << QStringLiteral("--parallel-max")
             << QString::number(parallel);
    // Each URL needs its own --output; without it, curl would write the page to its standard
    // output among the status codes.
    for (int n = 1; n <= sites; ++n)
        args << QStringLiteral("--output") << QStringLiteral("/dev/null") << url(n);
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), args);
    // Waits at most ten minutes.
    if (!curl.waitForFinished(600000))
        Bench::die(QStringLiteral("curl did not finish"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QStringList codes = QString::fromLatin1(curl.readAllStandardOutput()).split('\n');
    // --write-out prints one status line per transfer, and exactly `sites` of them must read 200.
    // With 8 sites, that is eight "200" lines; the empty piece after the last newline is not
    // counted.
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0 ||
        codes.count(QStringLiteral("200")) != sites)
        Bench::die(QStringLiteral("curl failed: %1 %2")
                       .arg(codes.join(' ').left(200),
                            QString::fromLocal8Bit(curl.readAllStandardError())));
    return seconds;
}

double timeShell(const QString& folder, int sites)
{
    QString script = Bench::keyStatement();
    const QString day = checkedDay().toString(Qt::ISODate);
    // The key comes first, then one INSERT per site with no BEGIN, so each INSERT is committed on
    // its own. Site 3, for example, gets 1,023,757, written as an integer through qint64.
    for (int n = 1; n <= sites; ++n)
        script += QStringLiteral("INSERT INTO Site%1 (Date, Bytes) VALUES ('%2', %3);\n")
                      .arg(n)
                      .arg(day)
                      .arg(qint64(siteBytes(n)));
    return Bench::runShell(folder, QStringLiteral("Tarvo.mdb"), script).seconds;
}

void verifyWindowRun(const QWidget& window, int sites)
{
    // Both widgets are found by object name; if either is missing, the benchmark dies.
    const auto* list = window.findChild<SiteListView*>(QStringLiteral("ListView1"));
    const auto* today = window.findChild<QLabel*>(QStringLiteral("lblToday"));
    if (!list || !today)
        Bench::die(QStringLiteral("the window has no site list or no total"));
    double total = 0;
    for (int n = 1; n <= sites; ++n) {
        // Rows are taken by site number from 1, and only a transferred column beginning with
        // "Error" stops the run. The expected total is summed from siteBytes, not read from the
        // rows.
        const QString result = list->row(n)->text(SiteListView::ColTransferred);
        if (result.startsWith(QLatin1String("Error")))
            Bench::die(QStringLiteral("site %1: %2").arg(n).arg(result));
        total += siteBytes(n);
    }
    // The label is compared as text with SetBytes of the sum; for two sites the sum is 2,023,757.
    if (today->text() != SetBytes(total))
        Bench::die(
            QStringLiteral("the run's total is %1, not %2").arg(today->text(), SetBytes(total)));
}

} // namespace CheckRunBench
