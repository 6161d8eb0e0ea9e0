// Times the program's start-up on the database of a long-used installation, each start in a
// fresh process, against the sqlcipher shell computing the same two totals in the same run.
#include "BenchSupport.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "collect/SiteScan.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;

const int Runs = Bench::size(5, 1);
// The database's size: a long-used installation unless the command line says otherwise.
int Sites = Bench::size(1000, 6);
int Days = Bench::size(1095, 40);
const char* ChildFlag = "--child";

// Nanoseconds of the system-wide monotonic clock, comparable between processes.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the children waited for so far: the shell's, which the clock on a loaded
// machine does not show apart from the waits for a core.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return cpuSeconds(usage);
}

// The phases of a start-up, measured from process start, and some of its steps timed again
// afterwards on their own: where the time goes.
const QStringList PhaseNames{QStringLiteral("to main()"),
                             QStringLiteral("QApplication made"),
                             QStringLiteral("window built"),
                             QStringLiteral("startUp() done"),
                             QStringLiteral("window shown"),
                             QStringLiteral("[again: opening the database]"),
                             QStringLiteral("[again: both totals]"),
                             QStringLiteral("[again: reading every site table once]"),
                             QStringLiteral("[again: looking every site table up]")};

// The measured start-up: the program's own steps from process start until the window is
// shown with both totals, then the figures on standard output.
int runChild(int argc, char** argv)
{
    const qint64 startNs = std::strtoll(argv[3], nullptr, 10);
    QList<qint64> phases{monotonicNs() - startNs};
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    // A message box would wait for a user who is not there.
    Dialogs::setStrict(true);
    phases << monotonicNs() - startNs;

    frmMain w(folder);
    phases << monotonicNs() - startNs;
    if (!w.startUp())
        return 1;
    phases << monotonicNs() - startNs;
    w.showAfterStartUp();
    phases << monotonicNs() - startNs;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!w.isVisible())
        return 1;

    qint64 t = monotonicNs();
    {
        Database second;
        second.open(w.databasePath(), AppSettings::connectString());
    }
    phases << monotonicNs() - t;
    t = monotonicNs();
    w.CalcMonthTotal();
    w.CalcYesterdayTotal();
    phases << monotonicNs() - t;
    const QList<int> sites = SiteDatabase::siteNumbers(w.database());
    t = monotonicNs();
    SiteScan scan(w.database(), Clock::today());
    for (const int n : sites)
        scan.read(SiteDatabase::siteTableName(n));
    phases << monotonicNs() - t;
    t = monotonicNs();
    for (const int n : sites)
        w.database().findTable(SiteDatabase::siteTableName(n));
    phases << monotonicNs() - t;

    QTextStream line(stdout);
    line << usage.ru_maxrss << " " << qint64(cpuSeconds(usage) * 1e9);
    for (const qint64 ns : phases)
        line << " " << ns;
    line << "\n"
         << w.findChild<QLabel*>(QStringLiteral("lblToday"))->text() << "\n"
         << w.findChild<QLabel*>(QStringLiteral("lblTotal"))->text() << "\n";
    return 0;
}

struct StartUp
{
    qint64 maxRssKb = 0;
    // Processor time, user and system, until the window was shown.
    double cpu = 0;
    // Seconds, as the phase names say; the fifth is the start-up's own time.
    QList<double> phases;
    QString today;
    QString total;

    double seconds() const { return phases.at(4); }
};

StartUp timeStartUp(const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(ChildFlag), folder, QString::number(monotonicNs())});
    // The platform's warnings would drown the figures; they are shown when the start-up fails.
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        die(QStringLiteral("the start-up failed: %1")
                .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    const QStringList figures = lines.value(0).split(' ');
    if (lines.size() < 3 || figures.size() != PhaseNames.size() + 2)
        die(QStringLiteral("unexpected start-up output: %1").arg(lines.join('|')));
    StartUp s{
        figures.at(0).toLongLong(), figures.at(1).toLongLong() / 1e9, {}, lines.at(1), lines.at(2)};
    for (qsizetype i = 2; i < figures.size(); ++i)
        s.phases << figures.at(i).toLongLong() / 1e9;
    return s;
}

// One SELECT over all site tables; a compound SELECT takes at most 500 terms in this shell,
// so the tables go in groups.
QString totalsQuery()
{
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    const QString yesterday = Bench::sqlText(today.addDays(-1).toString(Qt::ISODate));
    const QString month =
        QStringLiteral("BETWEEN %1 AND %2")
            .arg(Bench::sqlText(first.toString(Qt::ISODate)),
                 Bench::sqlText(first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
    constexpr int Group = 500;
    QStringList groups;
    for (int from = 1; from <= Sites; from += Group) {
        QStringList terms;
        for (int n = from; n < std::min(Sites + 1, from + Group); ++n)
            terms << QStringLiteral("SELECT Date, Bytes FROM Site%1 WHERE Date = %2 OR Date %3")
                         .arg(n)
                         .arg(yesterday, month);
        groups << QStringLiteral("SELECT * FROM (%1)").arg(terms.join(" UNION ALL "));
    }
    return QStringLiteral("SELECT total(CASE WHEN Date = %1 THEN Bytes END), "
                          "total(CASE WHEN Date %2 THEN Bytes END) FROM (%3);\n")
        .arg(yesterday, month, groups.join(" UNION ALL "));
}

struct ShellTotals
{
    double seconds = 0;
    double cpu = 0;
    double yesterday = 0;
    double month = 0;
};

// The shell as a user would run it, the key typed first on standard input.
ShellTotals timeShell(const QString& file, const QString& query)
{
    const double cpu = childrenCpuSeconds();
    const Bench::ShellRun run = Bench::runShell(QString(), file, Bench::keyStatement() + query);
    const QStringList sums = QString::fromUtf8(run.output).trimmed().split('|');
    if (sums.size() != 2)
        die(QStringLiteral("the sqlcipher shell gave no sums: %1")
                .arg(QString::fromUtf8(run.output)));
    return {run.seconds, childrenCpuSeconds() - cpu, sums.at(0).toDouble(), sums.at(1).toDouble()};
}

int runParent(int argc, char** argv)
{
    // Both the parent and its children read the sandbox, so it is set before anything else.
    const QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("User"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    bool sitesOk = true;
    bool daysOk = true;
    if (argc > 1)
        Sites = QString::fromLocal8Bit(argv[1]).toInt(&sitesOk);
    if (argc > 2)
        Days = QString::fromLocal8Bit(argv[2]).toInt(&daysOk);
    if (argc > 3 || !sitesOk || !daysOk || Sites < 1 || Sites > 100000 || Days < 2 ||
        Days > 10000) {
        QTextStream(stderr) << "Usage: startup [SITES=1000] [DAYS=1095]\n";
        return 2;
    }

    const QString folder = QStringLiteral(TARVO_BUILD_DIR "/bench-data/startup");
    QDir().mkpath(folder);
    const QString made = folder + QStringLiteral("/sites%1-days%2.mdb").arg(Sites).arg(Days);
    Bench::makeDatabaseEndingYesterday(made, Sites, Days);
    // Start-up writes preferences into its database: every run of the bench starts from the
    // file as it was made.
    const QString file = folder + QStringLiteral("/Tarvo.mdb");
    QFile::remove(file);
    if (!QFile::copy(made, file))
        die(QStringLiteral("cannot copy %1").arg(made));
    Bench::describeDatabase(file, Sites, Days);

    const QString query = totalsQuery();
    // One untimed round, so that every run meets the file in the page cache.
    timeStartUp(folder);
    timeShell(file, query);

    QList<QList<double>> phases(PhaseNames.size());
    QList<double> shell;
    QList<double> cpu;
    QList<double> shellCpu;
    qint64 peakKb = 0;
    for (int run = 0; run < Runs; ++run) {
        const StartUp s = timeStartUp(folder);
        const ShellTotals t = timeShell(file, query);
        if (s.today != SetBytes(t.yesterday) || s.total != SetBytes(t.month))
            die(QStringLiteral("the totals differ: program %1 / %2, shell %3 / %4")
                    .arg(s.today, s.total, SetBytes(t.yesterday), SetBytes(t.month)));
        for (qsizetype i = 0; i < PhaseNames.size(); ++i)
            phases[i] << s.phases.at(i);
        shell << t.seconds;
        cpu << s.cpu;
        shellCpu << t.cpu;
        peakKb = std::max(peakKb, s.maxRssKb);
        out() << "run " << run + 1 << ": start-up " << s.seconds() << " s, peak memory "
              << Bench::megabytes(s.maxRssKb) << " MB (yesterday " << s.today << ", this month "
              << s.total << "); sqlcipher shell " << t.seconds << " s" << Qt::endl;
    }

    out() << "medians of the phases (seconds from process start; in brackets, timed on their "
             "own afterwards):"
          << Qt::endl;
    for (qsizetype i = 0; i < PhaseNames.size(); ++i)
        out() << "  " << PhaseNames.at(i) << ": " << median(phases.at(i)) << Qt::endl;
    const double ours = median(phases.at(4));
    // Many sites with few days each make the shell's work grow faster than ours.
    const bool many = Sites >= 10000;
    out() << "median: start-up " << ours << " s (goal: under " << (many ? "1.0" : "1.5")
          << " s), sqlcipher shell " << median(shell) << " s, ratio " << ours / median(shell)
          << " (goal: at most " << (many ? "0.5" : "1.5") << ")" << Qt::endl;
    out() << "median processor time (user and system): start-up " << median(cpu)
          << " s, sqlcipher shell " << median(shellCpu) << " s, ratio "
          << median(cpu) / median(shellCpu) << Qt::endl;
    out() << "peak memory: " << Bench::megabytes(peakKb) << " MB (goal: under "
          << (many ? "150" : "200") << " MB)" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::guarded("startup", [&]() {
        if (argc == 4 && std::strcmp(argv[1], ChildFlag) == 0)
            return runChild(argc, argv);
        return runParent(argc, argv);
    });
}
