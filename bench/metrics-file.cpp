// Times the metrics file after a check run over 10,000 ticked sites with two months of days
// each: reading every site's figures and replacing the file, as the end of every run does, and
// how much the process's peak memory grows with it; against the sqlcipher shell running the
// same figures' statement for each site, in the same run.
#include "BenchSupport.h"
#include "app/MetricsFile.h"
#include "base/Clock.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;

const int Runs = Bench::size(5, 1);
const int Sites = Bench::size(10000, 6);
const int Days = Bench::size(62, 40);

// The statement the file's figures come from, for each site, with the days written in.
QString shellScript(const QStringList& tables, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    const QString yesterday = Bench::sqlText(today.addDays(-1).toString(Qt::ISODate));
    const QString from = Bench::sqlText(first.toString(Qt::ISODate));
    const QString to = Bench::sqlText(first.addMonths(1).addDays(-1).toString(Qt::ISODate));
    QString script = Bench::keyStatement() + QStringLiteral(".output /dev/null\n");
    for (const QString& t : tables)
        script += QStringLiteral("SELECT (SELECT SiteName FROM %1 ORDER BY rowid LIMIT 1), "
                                 "(SELECT count(*) FROM %1 WHERE Date = %2), "
                                 "(SELECT total(Bytes) FROM %1 WHERE Date = %2), "
                                 "(SELECT total(Bytes) FROM %1 WHERE Date BETWEEN %3 AND %4);\n")
                      .arg(t, yesterday, from, to);
    return script;
}

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("User"));
    const QString folder =
        QStringLiteral(TARVO_BUILD_DIR "/bench-data/metrics-sites%1-days%2").arg(Sites).arg(Days);
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/Tarvo.mdb");
    // Yesterday's and this month's figures need days that end yesterday.
    Bench::makeDatabaseEndingYesterday(database, Sites, Days);
    Bench::describeDatabase(database, Sites, Days);

    Database db;
    db.open(database, AppSettings::connectString());
    MetricsFile::Run runFigures;
    for (const int number : SiteDatabase::siteNumbers(db))
        runFigures.sites.append({SiteDatabase::siteTableName(number), number % 7 != 0});
    if (runFigures.sites.size() != Sites)
        die(QStringLiteral("the database has %1 sites").arg(runFigures.sites.size()));
    runFigures.durationSeconds = 12.5;
    QTemporaryDir collector;
    const QString file = collector.filePath(QStringLiteral("tarvo.prom"));

    QStringList tables;
    for (const MetricsFile::SiteResult& site : runFigures.sites)
        tables << site.table;
    const QString script = shellScript(tables, Clock::today());

    QList<double> seconds;
    QList<double> shellSeconds;
    // The database open and its site list read: what the window and --check hold already.
    const long before = maxRssKb();
    // One untimed round puts the file in the page cache.
    for (int round = 0; round <= Runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        runFigures.ended = Clock::now();
        const QByteArray text =
            MetricsFile::text(db, runFigures, Clock::today(), MetricsFile::settingsLimits());
        MetricsFile::write(file, text, database);
        const double s = timer.nsecsElapsed() / 1e9;
        const double shell = Bench::runShell(folder, database, script).seconds;
        if (round == 0) {
            out() << "file: " << QFile(file).size() << " bytes\n";
            continue;
        }
        out() << "run " << round << ": " << s << " s, shell " << shell << " s\n";
        out().flush();
        seconds << s;
        shellSeconds << shell;
    }
    out() << "median: " << median(seconds) << " s (goal under 0.2), shell " << median(shellSeconds)
          << " s, ratio " << median(seconds) / median(shellSeconds) << "; peak memory grew "
          << Bench::megabytes(maxRssKb() - before) << " MB (goal under 50), "
          << Bench::megabytes(maxRssKb()) << " MB in all\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::guarded("metrics-file", [&]() { return run(argc, argv); });
}
