// Times "tarvo --export" of three years of days of 1,000 sites (about 1.1 million lines of
// CSV) against the sqlcipher shell's ".mode csv" of the same rows, in the same run, and the
// export's peak memory; and the same days as OpenMetrics against the CSV export.
#include "BenchSupport.h"
#include "base/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;
using Bench::runProgram;
using Bench::Timed;

const int Runs = Bench::size(3, 1);
const int Sites = Bench::size(1000, 6);
const int Days = Bench::size(1095, 40);

qint64 lineCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("no output in %1").arg(path));
    qint64 lines = 0;
    char buffer[1 << 16];
    qint64 n;
    while ((n = f.read(buffer, sizeof buffer)) > 0)
        lines += std::count(buffer, buffer + n, '\n');
    return lines;
}

// The same rows as the export: site name, address, day and whole bytes, one site after the
// other in number order, the day records of the range in date order.
QString shellScript(const QString& output, const QString& from, const QString& to)
{
    QString script =
        Bench::keyStatement() + QStringLiteral(".mode csv\n.headers off\n.output %1\n"
                                               "SELECT 'site','address','date','bytes';\n")
                                    .arg(output);
    for (int n = 1; n <= Sites; ++n)
        script += QStringLiteral("SELECT s.SiteName, s.URL, d.Date, CAST(round(total(d.Bytes)) AS "
                                 "INTEGER) FROM (SELECT SiteName, URL FROM Site%1 ORDER BY rowid "
                                 "LIMIT 1) AS s, Site%1 AS d WHERE d.Date BETWEEN %2 AND %3 GROUP "
                                 "BY d.Date ORDER BY d.Date;\n")
                      .arg(n)
                      .arg(Bench::sqlText(from), Bench::sqlText(to));
    return script;
}

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("User"));
    // A folder for each size, as the program reads the database beside itself.
    const QString folder =
        QStringLiteral(TARVO_BUILD_DIR "/bench-data/export-sites%1-days%2").arg(Sites).arg(Days);
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/Tarvo.mdb");
    if (!QFile::exists(database)) {
        out() << "making the database (" << Sites << " sites, " << Days << " days) ...\n";
        out().flush();
        Bench::makeDatabase(database, Sites, Days);
    }
    // The program reads the database beside itself.
    const QString program = folder + QStringLiteral("/tarvo");
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral(TARVO_BUILD_DIR "/tarvo"), program))
        die(QStringLiteral("cannot copy the program to %1").arg(program));

    // Every day that make-bench-db may have written, whenever it ran.
    const QString from = QStringLiteral("2000-01-01");
    const QString to = Clock::today().toString(Qt::ISODate);
    const QString ours = folder + QStringLiteral("/ours.csv");
    const QString shells = folder + QStringLiteral("/shell.csv");
    const QString openMetrics = folder + QStringLiteral("/ours.om");

    QList<double> oursSeconds;
    QList<double> shellSeconds;
    QList<double> openMetricsSeconds;
    long peakKb = 0;
    long openMetricsPeakKb = 0;
    // One untimed round puts the file in the page cache.
    for (int round = 0; round <= Runs; ++round) {
        const Timed t = runProgram({program, QStringLiteral("--export"), ours,
                                    QStringLiteral("--sites"), QStringLiteral("all"),
                                    QStringLiteral("--from"), from, QStringLiteral("--to"), to});
        const Bench::ShellRun s = Bench::runShell(folder, database, shellScript(shells, from, to));
        const Timed om = runProgram({program, QStringLiteral("--export"), openMetrics,
                                     QStringLiteral("--format"), QStringLiteral("openmetrics"),
                                     QStringLiteral("--sites"), QStringLiteral("all"),
                                     QStringLiteral("--from"), from, QStringLiteral("--to"), to});
        const qint64 oursLines = lineCount(ours);
        const qint64 shellLines = lineCount(shells);
        if (oursLines != shellLines)
            die(QStringLiteral("the export has %1 lines, the shell %2")
                    .arg(oursLines)
                    .arg(shellLines));
        // Two lines of HELP and TYPE and the closing "# EOF" where the CSV has its header.
        if (lineCount(openMetrics) != oursLines + 2)
            die(QStringLiteral("the OpenMetrics export has %1 lines, the CSV export %2")
                    .arg(lineCount(openMetrics))
                    .arg(oursLines));
        if (round == 0) {
            out() << "lines: " << oursLines << "\n";
            continue;
        }
        out() << "run " << round << ": export " << t.seconds << " s (" << t.maxRssKb / 1024
              << " MiB peak), shell " << s.seconds << " s, openmetrics " << om.seconds << " s ("
              << om.maxRssKb / 1024 << " MiB peak)\n";
        out().flush();
        oursSeconds << t.seconds;
        shellSeconds << s.seconds;
        openMetricsSeconds << om.seconds;
        peakKb = std::max(peakKb, t.maxRssKb);
        openMetricsPeakKb = std::max(openMetricsPeakKb, om.maxRssKb);
    }
    const double ratio = median(oursSeconds) / median(shellSeconds);
    out() << "median: export " << median(oursSeconds) << " s, shell " << median(shellSeconds)
          << " s, ratio " << ratio << " (goal at most 1.5); peak memory " << peakKb * 1024 / 1000000
          << " MB (goal under 200)\n";
    out() << "median: openmetrics " << median(openMetricsSeconds) << " s, ratio to the CSV export "
          << median(openMetricsSeconds) / median(oursSeconds) << " (goal at most 1.5); peak memory "
          << openMetricsPeakKb * 1024 / 1000000 << " MB\n";
    QFile::remove(ours);
    QFile::remove(openMetrics);
    QFile::remove(shells);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::guarded("export", [&]() { return run(argc, argv); });
}
