// Times the day report, the month graph and one site's history on the database of a long-used
// installation, against the sqlcipher shell computing the same sums in the same run.
#include "BenchSupport.h"
#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"
#include "history/DayReport.h"
#include "history/HistoryCommands.h"
#include "history/MonthChart.h"
#include "history/SiteHistoryWindows.h"
#include "history/frmCalendar.h"
#include "history/frmDate.h"
#include "history/frmGraph.h"
#include "history/frmSiteHistory.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

using Bench::die;
using Bench::median;
using Bench::out;

const int Runs = Bench::size(5, 1);
const int Sites = Bench::size(1000, 6);
const int Days = Bench::size(1095, 40);

QStringList siteTables()
{
    QStringList tables;
    for (int n = 1; n <= Sites; ++n)
        tables << SiteDatabase::siteTableName(n);
    return tables;
}

QString monthRange(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return QStringLiteral("BETWEEN %1 AND %2")
        .arg(Bench::sqlText(first.toString(Qt::ISODate)),
             Bench::sqlText(first.addMonths(1).addDays(-1).toString(Qt::ISODate)));
}

// The records of every site table that `where` picks, in one SELECT; a compound SELECT
// takes at most 500 terms in this shell, so the tables go in groups.
QString allSites(const QString& where)
{
    constexpr int Group = 500;
    QStringList groups;
    for (int from = 1; from <= Sites; from += Group) {
        QStringList terms;
        for (int n = from; n < std::min(Sites + 1, from + Group); ++n)
            terms << QStringLiteral("SELECT Date, Bytes FROM Site%1 WHERE %2").arg(n).arg(where);
        groups << QStringLiteral("SELECT * FROM (%1)").arg(terms.join(" UNION ALL "));
    }
    return groups.join(" UNION ALL ");
}

// The report's sums: the day's total, the month's total and its number of records, and the
// number of sites with a record for the day.
QString reportQuery(const QDate& date)
{
    const QString day = Bench::sqlText(date.toString(Qt::ISODate));
    const QString month = monthRange(date);
    return QStringLiteral("SELECT total(CASE WHEN Date = %1 THEN Bytes END), "
                          "total(CASE WHEN Date %2 THEN Bytes END), "
                          "count(CASE WHEN Date %2 THEN 1 END), "
                          "count(CASE WHEN Date = %1 THEN 1 END) FROM (%3);\n")
        .arg(day, month, allSites(QStringLiteral("Date = %1 OR Date %2").arg(day, month)));
}

// The graph's sum: this month over all sites.
QString graphQuery(const QDate& today)
{
    return QStringLiteral("SELECT total(Bytes) FROM (%1);\n")
        .arg(allSites(QStringLiteral("Date ") + monthRange(today)));
}

// The history's figures of one site's current month: its total and its days with a record.
QString siteHistoryQuery(const QDate& today)
{
    return QStringLiteral("SELECT total(Bytes), count(DISTINCT Date) FROM Site1 WHERE Date %1;\n")
        .arg(monthRange(today));
}

QStringList shellSums(const QString& file, const QString& query, double* seconds)
{
    const Bench::ShellRun run = Bench::runShell(QString(), file, Bench::keyStatement() + query);
    *seconds = run.seconds;
    return QString::fromUtf8(run.output).trimmed().split('|');
}

// Every site checked, as the main window gives them to the history commands.
SiteSelection allSitesChecked()
{
    return SiteSelection{Sites, siteTables()};
}

// The program holds its database open; each run opens it afresh all the same, as the shell
// must, so that both pay the key derivation. Timed from opening until the window is shown.
struct Timed
{
    double seconds = 0;
    QString check;
    // The figures alone, computed again on the database already open.
    double again = 0;
};

Timed timeReport(const QString& file, const QDate& date)
{
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.open(file, AppSettings::connectString());
    QWidget main;
    HistoryCommands commands(db, allSitesChecked, &main);
    commands.cmdCalendar_Click();
    commands.calendar()->MonthView1_DateClick(date);
    if (!commands.dateWindow() || !commands.dateWindow()->isVisible())
        die(QStringLiteral("no report for %1").arg(date.toString(Qt::ISODate)));
    QApplication::processEvents();
    Timed t{timer.nsecsElapsed() / 1e9, {}};
    timer.restart();
    DayReport::text(DayReport::collect(db, siteTables(), date));
    t.again = timer.nsecsElapsed() / 1e9;
    // The last three lines: day total and average, hyphens, month average and total.
    const QStringList lines = commands.dateWindow()->txtDate->toPlainText().split('\n');
    t.check = lines.mid(lines.size() - 5).join(QLatin1Char('\n'));
    return t;
}

Timed timeGraph(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.open(file, AppSettings::connectString());
    QWidget main;
    HistoryCommands commands(db, allSitesChecked, &main);
    commands.cmdGraph_Click();
    if (!commands.graph() || !commands.graph()->isVisible())
        die(QStringLiteral("the graph did not load"));
    QApplication::processEvents();
    Timed t{timer.nsecsElapsed() / 1e9, {}};
    timer.restart();
    MonthGraph::load(db, Sites, siteTables(), Clock::today());
    t.again = timer.nsecsElapsed() / 1e9;
    double sum = 0;
    for (const GraphBar& bar : commands.graph()->TChart1->bars())
        sum += bar.value;
    t.check = SetBytes(sum);
    return t;
}

// Where the graph's load goes, step by step on its own: opening the database, making the
// window, its figures and the chart's first page, and showing it up to its first paint.
QList<double> graphSteps(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    QList<double> steps;
    Database db;
    db.open(file, AppSettings::connectString());
    steps << timer.nsecsElapsed() / 1e9;
    QWidget main;
    timer.restart();
    auto* graph = new frmGraph(&main);
    steps << timer.nsecsElapsed() / 1e9;
    timer.restart();
    if (!graph->Form_Load(db, Sites, siteTables()))
        die(QStringLiteral("the graph did not load"));
    steps << timer.nsecsElapsed() / 1e9;
    timer.restart();
    graph->show();
    QApplication::processEvents();
    steps << timer.nsecsElapsed() / 1e9;
    delete graph;
    return steps;
}

Timed timeSiteHistory(const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    Database db;
    db.open(file, AppSettings::connectString());
    QWidget main;
    SiteHistoryWindows windows(db, {}, &main);
    const frmSiteHistory* window = windows.open(QStringLiteral("Site1"), QStringLiteral("site 1"));
    if (!window || !window->isVisible())
        die(QStringLiteral("the site's history did not open"));
    QApplication::processEvents();
    Timed t{timer.nsecsElapsed() / 1e9, {}};
    // What the user waits for: the program holds the database open already.
    timer.restart();
    SiteHistoryWindows others(db, {}, &main);
    if (!others.open(QStringLiteral("Site1"), QStringLiteral("site 1")))
        die(QStringLiteral("the site's history did not open again"));
    QApplication::processEvents();
    t.again = timer.nsecsElapsed() / 1e9;
    t.check = SetBytes(window->period().total()) + QLatin1Char('|') +
              QString::number(window->period().daysWithData());
    return t;
}

int run(int argc, char** argv)
{
    const QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("User"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) {
        QTextStream(stderr) << "Usage: history\n";
        return 2;
    }
    Dialogs::setStrict(true);
    const QString folder = QStringLiteral(TARVO_BUILD_DIR "/bench-data/startup");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/sites%1-days%2.mdb").arg(Sites).arg(Days);
    Bench::makeDatabaseEndingYesterday(file, Sites, Days);
    Bench::describeDatabase(file, Sites, Days);

    // A day in the middle of the stored years, and this month for the graph.
    const QDate today = Clock::today();
    const QDate date = today.addDays(-Days / 2);
    const QString report = reportQuery(date);
    const QString graph = graphQuery(today);
    const QString history = siteHistoryQuery(today);
    double unused = 0;
    timeReport(file, date);
    timeGraph(file);
    timeSiteHistory(file);
    shellSums(file, report, &unused);
    shellSums(file, graph, &unused);
    shellSums(file, history, &unused);

    QList<double> ours[3];
    QList<double> again[3];
    QList<QList<double>> steps(4);
    QList<double> shell[3];
    for (int r = 0; r < Runs; ++r) {
        const Timed rep = timeReport(file, date);
        double reportShell = 0;
        const QStringList sums = shellSums(file, report, &reportShell);
        if (sums.size() != 4)
            die(QStringLiteral("the shell gave no report sums: %1").arg(sums.join('|')));
        const double day = sums.at(0).toDouble();
        const double month = sums.at(1).toDouble();
        const qint64 records = sums.at(2).toLongLong();
        const qint64 withRecord = sums.at(3).toLongLong();
        const QString expected =
            QStringLiteral("Total For This Date Was:  %1\n"
                           "Average Data Transferred For This Date Was:  %2\n%3\n"
                           "Total Average For This Entire Month Was:  %4\n"
                           "Total Data Transferred For This Entire Month Was:  %5")
                .arg(SetBytes(day), SetBytes(day != 0 ? day / withRecord : day),
                     QString(98, QLatin1Char('-')), DayReport::MonthSummary({month, records}, 0),
                     SetBytes(month));
        if (rep.check != expected)
            die(QStringLiteral("the report differs from the shell's sums:\n%1\n--\n%2")
                    .arg(rep.check, expected));

        const Timed gr = timeGraph(file);
        double graphShell = 0;
        const QStringList graphSum = shellSums(file, graph, &graphShell);
        if (gr.check != SetBytes(graphSum.value(0).toDouble()))
            die(QStringLiteral("the graph's bars sum to %1, the shell's to %2")
                    .arg(gr.check, SetBytes(graphSum.value(0).toDouble())));
        const QList<double> graphed = graphSteps(file);
        for (qsizetype i = 0; i < steps.size(); ++i)
            steps[i] << graphed.at(i);
        const Timed site = timeSiteHistory(file);
        double siteShell = 0;
        const QStringList siteSums = shellSums(file, history, &siteShell);
        const QString siteExpected =
            SetBytes(siteSums.value(0).toDouble()) + QLatin1Char('|') + siteSums.value(1);
        if (site.check != siteExpected)
            die(QStringLiteral("the site's history shows %1, the shell's sums are %2")
                    .arg(site.check, siteExpected));
        again[2] << site.again;
        ours[2] << site.seconds;
        shell[2] << siteShell;
        again[0] << rep.again;
        again[1] << gr.again;
        ours[0] << rep.seconds;
        shell[0] << reportShell;
        ours[1] << gr.seconds;
        shell[1] << graphShell;
        out() << "run " << r + 1 << ": report " << rep.seconds << " s, shell " << reportShell
              << " s; graph " << gr.seconds << " s, shell " << graphShell << " s; site history "
              << site.seconds << " s, shell " << siteShell << " s" << Qt::endl;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const char* names[] = {"report for a date", "graph load", "site history"};
    const char* goals[] = {"0.3", "0.3", "0.1"};
    for (int i = 0; i < 3; ++i)
        out() << "median: " << names[i] << " " << median(ours[i]) << " s (goal: under " << goals[i]
              << " s), sqlcipher shell " << median(shell[i]) << " s, ratio "
              << median(ours[i]) / median(shell[i]) << " (goal: at most 2); "
              << (i == 2 ? "the window on the open database " : "the figures alone ")
              << median(again[i]) << " s" << Qt::endl;
    out() << "the graph's steps on their own (medians): opening the database " << median(steps[0])
          << " s, making the window " << median(steps[1])
          << " s, the figures and the chart's first page " << median(steps[2])
          << " s, showing it to its first paint " << median(steps[3]) << " s" << Qt::endl;
    out() << "peak memory: " << Bench::megabytes(usage.ru_maxrss) << " MB (goal: under 200 MB)"
          << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::guarded("history", [&]() { return run(argc, argv); });
}
