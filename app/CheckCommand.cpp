#include "app/CheckCommand.h"

#include "app/LimitAlerts.h"
#include "app/RunMetrics.h"
#include "app/SiteStore.h"
#include "app/TempFolder.h"
#include "base/Clock.h"
#include "collect/CheckRun.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/SiteDatabase.h"
#include "net/ickHTTP.h"
#include "net/modDUN.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace CheckCommand {
namespace {

struct SiteLine
{
    QString name;
    QString bytes;
};

void say(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarvo: ") + message + QLatin1Char('\n')), stderr);
}

QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

// One line of output, name and text split by a tab; a name from the database or a server's
// description cannot break it.
void print(const QString& name, const QString& text)
{
    const QString line = oneLine(name) + QLatin1Char('\t') + oneLine(text) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    // A run killed half-way still shows every site it finished.
    std::fflush(stdout);
}

// Raises the limit alerts due after the run, and waits for the desktop's answer, so that
// they are remembered only when shown.
void raiseLimitAlerts(Database& db, const QList<CheckRun::Site>& sites,
                      const QList<SiteLine>& lines)
{
    LimitAlerts alerts;
    QList<std::pair<QString, QString>> named;
    QStringList names;
    for (qsizetype i = 0; i < sites.size(); ++i) {
        named.append({lines.at(i).name, sites.at(i).table});
        names << lines.at(i).name;
    }
    for (const QString& report : alerts.readLimits(names))
        say(oneLine(report));
    const QDate today = Clock::today();
    const QList<std::optional<double>> totals = alerts.monthTotals(db, named, today);
    QList<std::pair<QString, double>> limited;
    for (qsizetype i = 0; i < named.size(); ++i)
        if (totals.at(i))
            limited.append({named.at(i).first, *totals.at(i)});
    const QList<TransferLimits::Alert> due =
        alerts.raise(limited, today, alerts.paces(db, named, today));
    for (const TransferLimits::Alert& alert : due)
        say(alert.title + QStringLiteral(": ") + oneLine(alert.text));
    if (alerts.isSending()) {
        QEventLoop answer;
        QObject::connect(&alerts, &LimitAlerts::answered, &answer, &QEventLoop::quit);
        // D-Bus gives up on a call after 25 seconds.
        QTimer::singleShot(30000, &answer, &QEventLoop::quit);
        answer.exec();
    }
}

// The sites in list order, as the window lists them; a table without its site record names
// no site and is left out.
QList<CheckRun::Site> readSites(SiteStore& store, QList<SiteLine>& lines)
{
    QList<CheckRun::Site> sites;
    DataControl& data = store.data();
    for (const int number : SiteDatabase::siteNumbers(store.db())) {
        const QString table = SiteDatabase::siteTableName(number);
        data.selectTable(table);
        if (data.eof())
            continue;
        const QVariant checked = data.field(QStringLiteral("Checked"));
        sites.append({table, data.field(QStringLiteral("URL")).toString(),
                      checked.isValid() && checked.toBool()});
        lines.append({data.field(QStringLiteral("SiteName")).toString(), QString()});
    }
    return sites;
}

} // namespace

bool wanted(const QStringList& arguments)
{
    return arguments.mid(1).contains(QLatin1String("--check"));
}

int run(const QStringList& arguments, const QString& databasePath)
{
    QCommandLineParser parser;
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption metrics(QStringLiteral("metrics"), QString(), QStringLiteral("FILE"));
    parser.addOptions({check, quiet, metrics});
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        return CannotStart;
    }
    if (!parser.positionalArguments().isEmpty()) {
        say(QStringLiteral("--check takes no other arguments than --quiet and --metrics FILE"));
        return CannotStart;
    }
    const bool onlyFailures = parser.isSet(quiet);
    // The command line's file replaces the setting's.
    std::optional<QString> metricsPath;
    if (parser.isSet(metrics)) {
        if (parser.values(metrics).size() > 1 || parser.value(metrics).isEmpty()) {
            say(QStringLiteral("--metrics needs one file name"));
            return CannotStart;
        }
        metricsPath = QFileInfo(parser.value(metrics)).absoluteFilePath();
    }

    SiteStore store(databasePath);
    QList<SiteLine> lines;
    QList<CheckRun::Site> sites;
    try {
        store.open();
        sites = readSites(store, lines);
    } catch (const EngineError& e) {
        say(QStringLiteral("cannot open the site database %1: %2")
                .arg(QDir::toNativeSeparators(store.path()), e.description()));
        return CannotStart;
    }

    const QString tempDir = TempFolder::create();
    if (tempDir.isEmpty()) {
        say(QStringLiteral("no private temporary folder can be made for the pages"));
        return 1;
    }
    // The window may be checking at the same time, with the page file of its own process.
    PageFile pageFile(tempDir);
    ickHTTP http;
    CheckRun run(store.data(), pageFile, http);
    run.setInstallType(AppSettings::installType());
    run.setParallelDownloads(AppSettings::parallelDownloads(),
                             []() { return std::make_unique<ickHTTP>(); });

    RunMetrics runMetrics(run);
    int failures = 0;
    QObject::connect(&run, &CheckRun::siteBytes,
                     [&lines](int row, const QString& text) { lines[row - 1].bytes = text; });
    QObject::connect(&run, &CheckRun::siteDone, [&](int row) {
        const SiteLine& line = lines.at(row - 1);
        // A page without a byte count stores nothing.
        if (line.bytes.isEmpty()) {
            ++failures;
            print(line.name, QStringLiteral("Error: the page holds no byte count"));
        } else if (!onlyFailures) {
            print(line.name, line.bytes);
        }
    });
    QObject::connect(&run, &CheckRun::siteFailed, [&](int row, const QString& description) {
        ++failures;
        print(lines.at(row - 1).name, QStringLiteral("Error: ") + description);
    });
    QObject::connect(&run, &CheckRun::runFailed,
                     [](const QString& description) { say(description); });
    QObject::connect(&run, &CheckRun::finished, [onlyFailures](double total) {
        if (!onlyFailures)
            print(QStringLiteral("Total"), SetBytes(total));
    });
    runMetrics.begin(sites);
    if (!run.start(sites) && !onlyFailures)
        print(QStringLiteral("Total"), SetBytes(0));
    const qsizetype checked =
        std::count_if(sites.cbegin(), sites.cend(), [](const auto& site) { return site.checked; });
    // Asked right after the run: a run at boot may have come before the network.
    const bool offLine = failures > 0 && failures == checked && modDUN::ConnectionKind().isEmpty();

    // The days are stored whatever becomes of the metrics file.
    const QString metricsFailure = runMetrics.writeFile(store.db(), store.path(), metricsPath);
    if (!metricsFailure.isEmpty())
        say(metricsFailure);

    raiseLimitAlerts(store.db(), sites, lines);
    if (offLine) {
        say(QStringLiteral("every site failed while the computer is off line; try again once "
                           "it is connected"));
        return OffLine;
    }
    return failures > 0 || !metricsFailure.isEmpty() ? 1 : 0;
}

} // namespace CheckCommand
