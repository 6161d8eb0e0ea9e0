// Times the check run over 200 sites served by nginx on 127.0.0.1 against two baselines in the
// same run: curl fetching the same pages and the sqlcipher shell storing the same day records.
#include "BenchSupport.h"
#include "CheckRunBench.h"
#include "NginxServer.h"
#include "SlowLink.h"
#include "TestSupport.h"

#include "app/SiteStore.h"
#include "app/frmMain.h"
#include "collect/CheckRun.h"
#include "collect/DayRecord.h"
#include "collect/PageFile.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"
#include "net/ickHTTP.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <stdexcept>
#include <sys/resource.h>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;
using TestSupport::control;

const int Runs = Bench::size(5, 1);
const int Sites = Bench::size(200, 8);
const int Days = Bench::size(1095, 40);

using CheckRunBench::checkedDay;
using CheckRunBench::freshFolder;
using CheckRunBench::Login;
using CheckRunBench::Password;
using CheckRunBench::siteBytes;

QString pagePath(int n)
{
    return QStringLiteral("/stats/site%1").arg(n);
}

QByteArray statsPage(int n)
{
    const QString day = checkedDay().toString(QStringLiteral("yyyy/MM/dd"));
    return QStringLiteral("<html><body><table><tr>\n"
                          "<td>Period Covered</td>\n"
                          "<td>%1 00:00 - %1 23:59</td>\n"
                          "</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n"
                          "<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(day)
        .arg(qint64(siteBytes(n)))
        .toLatin1();
}

// A long-used installation whose check of yesterday is still to come, each site's address on
// the private server.
void makeTemplate(const QString& file, const NginxServer& web)
{
    CheckRunBench::makeTemplate(file, Sites, Days, [&web](int n) { return web.url(pagePath(n)); });
}

int recordsStored(const QString& folder)
{
    return CheckRunBench::recordsStored(folder, Sites);
}

// Processor time of this process, user and system: unlike the clock it does not count the
// waits for the disk, which make most of a run and vary a lot from run to run.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Where the run's time goes, from the run's own reports: waiting for each page (from the row's
// start until its page is there to read, events and repaints included; with the next page
// fetched ahead this is what is left of the wait), the steps between pages (page file,
// parsing, storing, the row), and the end of the run after the last page (the month total).
struct RunTimes
{
    double seconds = 0;
    double cpu = 0;
    double fetching = 0;
    double between = 0;
    double end = 0;
};

RunTimes timeCheckRun(const QString& folder)
{
    frmMain w(folder);
    if (!w.startUp())
        die(QStringLiteral("the start-up failed"));
    w.showAfterStartUp();
    RunTimes run;
    QElapsedTimer timer;
    qint64 started = 0;
    qint64 parsed = 0;
    auto* checkRun = control<CheckRun>(w, "CheckRun1");
    QObject::connect(checkRun, &CheckRun::siteStarted, [&](int) {
        started = timer.nsecsElapsed();
        if (parsed > 0)
            run.between += (started - parsed) / 1e9;
    });
    QObject::connect(checkRun, &CheckRun::parsing, [&](int) {
        parsed = timer.nsecsElapsed();
        run.fetching += (parsed - started) / 1e9;
    });
    const double cpu = cpuSeconds();
    timer.start();
    control<QToolButton>(w, "cmdCheck")->click();
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds() - cpu;
    run.end = run.seconds - parsed / 1e9;

    CheckRunBench::verifyWindowRun(w, Sites);
    return run;
}

// The same run without the window, on a fresh copy: the engine over the HTTP component, with
// nothing painted.
RunTimes timeEngine(const QString& folder, const NginxServer& web)
{
    SiteStore store(folder + QStringLiteral("/Tarvo.mdb"));
    store.open();
    const QTemporaryDir pages;
    PageFile pageFile(pages.path() + QLatin1Char('/'));
    ickHTTP http;
    CheckRun run(store.data(), pageFile, http);
    // As the window makes it: the next page is fetched while the current one is stored.
    run.setParallelDownloads(1, []() { return std::make_unique<ickHTTP>(); });
    run.setInstallType(QStringLiteral("Admin"));
    run.setAdminLogin(QLatin1String(Login), QLatin1String(Password));
    QList<CheckRun::Site> sites;
    for (int n = 1; n <= Sites; ++n)
        sites.append({SiteDatabase::siteTableName(n), web.url(pagePath(n)), true});
    QObject::connect(&run, &CheckRun::siteFailed, [](int row, const QString& description) {
        die(QStringLiteral("engine, site %1: %2").arg(row).arg(description));
    });
    RunTimes times;
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    run.start(sites);
    times.seconds = timer.nsecsElapsed() / 1e9;
    times.cpu = cpuSeconds() - cpu;
    return times;
}

// The run's storing step alone, on a fresh copy: the same records through the same call.
RunTimes timeStoring(const QString& folder)
{
    Database db;
    db.open(folder + QStringLiteral("/Tarvo.mdb"), AppSettings::connectString());
    DataControl data(db);
    const QString day = DataControl::dayText(checkedDay());
    RunTimes times;
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= Sites; ++n)
        DayRecord::store(data, SiteDatabase::siteTableName(n), day, siteBytes(n));
    times.seconds = timer.nsecsElapsed() / 1e9;
    times.cpu = cpuSeconds() - cpu;
    return times;
}

// Makes the database and times the three, run by run.
void measure(const NginxServer& web, const QString& work)
{
    const QString source = work + QStringLiteral("/template.mdb");
    makeTemplate(source, web);
    out() << Sites << " checked sites with " << Days - 1 << " days each, checking "
          << checkedDay().toString(Qt::ISODate) << " (not stored yet)" << Qt::endl;

    QList<double> ours;
    QList<double> fetching;
    QList<double> between;
    QList<double> end;
    QList<double> storing;
    QList<double> engine;
    QList<double> oursCpu;
    QList<double> engineCpu;
    QList<double> storingCpu;
    QList<double> curl;
    QList<double> shell;
    for (int run = 0; run < Runs; ++run) {
        const QString folder = freshFolder(work, QStringLiteral("ours"), source);
        const RunTimes r = timeCheckRun(folder);
        ours << r.seconds;
        oursCpu << r.cpu;
        fetching << r.fetching;
        between << r.between;
        end << r.end;
        const int stored = recordsStored(folder);
        const QString storingFolder = freshFolder(work, QStringLiteral("storing"), source);
        const RunTimes s = timeStoring(storingFolder);
        storing << s.seconds;
        storingCpu << s.cpu;
        if (recordsStored(storingFolder) != Sites)
            die(QStringLiteral("records stored alone are missing"));
        const QString engineFolder = freshFolder(work, QStringLiteral("engine"), source);
        const RunTimes e = timeEngine(engineFolder, web);
        engine << e.seconds;
        engineCpu << e.cpu;
        if (recordsStored(engineFolder) != Sites)
            die(QStringLiteral("records stored by the engine alone are missing"));
        curl << CheckRunBench::timeCurl(Sites, 1, [&web](int n) { return web.url(pagePath(n)); });
        const QString shellFolder = freshFolder(work, QStringLiteral("shell"), source);
        shell << CheckRunBench::timeShell(shellFolder, Sites);
        const int shellStored = recordsStored(shellFolder);
        out() << "run " << run + 1 << ": check run " << ours.last() << " s, " << stored << " of "
              << Sites << " records stored; curl " << curl.last() << " s; sqlcipher shell "
              << shell.last() << " s, " << shellStored << " of " << Sites << " stored" << Qt::endl;
        if (stored != Sites || shellStored != Sites)
            die(QStringLiteral("records are missing"));
    }

    out() << "medians of the check run's parts: waiting for the pages " << median(fetching)
          << " s, between the pages " << median(between) << " s, after the last page "
          << median(end) << " s; the same records stored alone (DayRecord::store) "
          << median(storing) << " s; the run without the window " << median(engine) << " s"
          << Qt::endl;
    out() << "medians of processor time: check run " << median(oursCpu) << " s, without the window "
          << median(engineCpu) << " s, storing alone " << median(storingCpu) << " s" << Qt::endl;
    const double baselines = median(curl) + median(shell);
    out() << "median: check run " << median(ours) << " s, curl " << median(curl)
          << " s, sqlcipher shell " << median(shell) << " s; ratio " << median(ours) / baselines
          << " to both added (goal: at most 1.2)" << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("Admin"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Temporary folders are named after the application; nginx's configuration takes no
    // spaces in paths, so they are made before the program's name is set.
    NginxServer web;
    const QTemporaryDir work;
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setQuitOnLastWindowClosed(false);
    // A message box would wait for a user who is not there.
    Dialogs::setStrict(true);
    // --slow-link measures only the slow-link case, which takes minutes; --loopback only the
    // other one.
    const bool slowOnly = argc == 2 && QByteArray(argv[1]) == "--slow-link";
    const bool loopbackOnly = argc == 2 && QByteArray(argv[1]) == "--loopback";
    if (argc > 1 && !slowOnly && !loopbackOnly) {
        QTextStream(stderr) << "Usage: check-run [--slow-link | --loopback]\n";
        return 2;
    }

    for (int n = 1; n <= Sites; ++n)
        web.addPage(pagePath(n), statsPage(n), QLatin1String(Login), QLatin1String(Password));
    try {
        if (!web.start())
            die(QStringLiteral("nginx: %1").arg(web.errorString()));
        if (!work.isValid())
            die(QStringLiteral("no temporary folder"));
        if (!slowOnly)
            measure(web, work.path());
        if (!loopbackOnly)
            SlowLink::measure(work.path());
    } catch (const Bench::Failure& e) {
        QTextStream(stderr) << "check-run: " << e.what() << "\n";
        return 1;
    } catch (const EngineError& e) {
        QTextStream(stderr) << "check-run: database: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
