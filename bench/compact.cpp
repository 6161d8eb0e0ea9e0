// Times our compaction against the sqlcipher shell exporting the same file in the same run.
#include "BenchSupport.h"
#include "db/AppSettings.h"
#include "db/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;

const int Runs = Bench::size(3, 1);

// The database is made once and kept in build/bench-data/ for later runs.
QString benchDatabase(const QString& dataDir, int sites, int days)
{
    // The file name carries both sizes, so each sites and days pair keeps its own database; 1000
    // sites and 1095 days give sites1000-days1095.mdb.
    const QString file = QStringLiteral("%1/sites%2-days%3.mdb").arg(dataDir).arg(sites).arg(days);
    // An existing file is reused as it is, with no check that its contents match the sizes.
    if (!QFile::exists(file))
        Bench::makeDatabase(file, sites, days);
    return file;
}

// A fresh folder holding a copy of the database as "Tarvo.mdb".
QString freshFolder(const QString& dataDir, const QString& source)
{
    const QString folder = dataDir + QStringLiteral("/work");
    // Clearing the folder first drops the last run's Tarvo.mdb and Tarvo1.mdb, because QFile::copy
    // does not overwrite an existing file.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!QFile::copy(source, folder + QStringLiteral("/Tarvo.mdb")))
        die(QStringLiteral("cannot copy %1").arg(source));
    return folder;
}

// Only the compaction is timed; the copy is made by freshFolder while the argument is evaluated,
// before this body starts.
double timeOurs(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    try {
        Maintenance::compact(folder + QStringLiteral("/Tarvo.mdb"));
    } catch (const EngineError& e) {
        die(QStringLiteral("our compaction failed: %1 %2").arg(e.number()).arg(e.description()));
    }
    return timer.nsecsElapsed() / 1e9;
}

// The shell's own export, as a user would type it; the key goes through standard input.
double timeShell(const QString& folder)
{
    // The one quoted password fills both %1 places, so the attached copy gets the same key as the
    // source.
    const QString key = Bench::sqlText(AppSettings::databasePassword());
    const QString script = QStringLiteral("PRAGMA key = %1;\n"
                                          "ATTACH DATABASE 'Tarvo1.mdb' AS x KEY %1;\n"
                                          "SELECT sqlcipher_export('x');\n"
                                          "DETACH DATABASE x;\n")
                               .arg(key);
    // Only the elapsed time is kept; whatever the shell prints is ignored.
    const double seconds = Bench::runShell(folder, QStringLiteral("Tarvo.mdb"), script).seconds;
    // The shell run counts as done only if Tarvo1.mdb now exists in the folder.
    if (!QFile::exists(folder + QStringLiteral("/Tarvo1.mdb")))
        die(QStringLiteral("the sqlcipher shell wrote no copy"));
    return seconds;
}

void measure(int sites, int days)
{
    const QString dataDir = QStringLiteral(TARVO_BUILD_DIR "/bench-data");
    QDir().mkpath(dataDir);
    const QString source = benchDatabase(dataDir, sites, days);
    out() << "database: " << source << " (" << QFileInfo(source).size() / (1024 * 1024) << " MiB)"
          << Qt::endl;

    // Alternating runs, each on a fresh copy, so that both meet the same cache.
    QList<double> ours;
    QList<double> shell;
    for (int run = 0; run < Runs; ++run) {
        ours << timeOurs(freshFolder(dataDir, source));
        shell << timeShell(freshFolder(dataDir, source));
        out() << "run " << run + 1 << ": ours " << ours.last() << " s, sqlcipher shell "
              << shell.last() << " s" << Qt::endl;
    }
    QDir(dataDir + QStringLiteral("/work")).removeRecursively();

    // The ratio is over 1 when ours is slower; 2.4 s against 2.0 s gives 1.2, exactly at the goal.
    const double ratio = median(ours) / median(shell);
    out() << "median: ours " << median(ours) << " s, sqlcipher shell " << median(shell)
          << " s, ratio " << ratio << " (goal: at most 1.2)" << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool ok = true;
    // With no arguments this is 1000 sites and 1095 days; text that is not a number sets ok to
    // false.
    const int sites = args.size() > 0 ? args.at(0).toInt(&ok) : 1000;
    // The ok test keeps a failed first parse from being hidden when the second one succeeds.
    const int days = ok && args.size() > 1 ? args.at(1).toInt(&ok) : 1095;
    // A count below 1 or a third argument is also a usage error, which exits with 2; a bench
    // failure exits with 1.
    if (!ok || sites < 1 || days < 1 || args.size() > 2) {
        QTextStream(stderr) << "Usage: compact [SITES=1000] [DAYS=1095]\n";
        return 2;
    }

    try {
        measure(sites, days);
    } catch (const Bench::Failure& e) {
        QTextStream(stderr) << "compact: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
