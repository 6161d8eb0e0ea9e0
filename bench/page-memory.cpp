// Peak memory of a check run whose pages are large: every site's page, 16 MiB each, fetched
// from nginx on 127.0.0.1 with one download at a time and with 16 at once. Each run is a fresh
// process of its own (this program with --child), whose peak memory (ru_maxrss) is read.
#include "BenchSupport.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "collect/CheckRun.h"
#include "collect/PageFile.h"
#include "db/SiteDatabase.h"
#include "net/ickHTTP.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>

namespace {

using Bench::die;
using Bench::out;

const int Runs = Bench::size(3, 1);
const int Slots = Bench::size(16, 4);
const qsizetype PageBytes = Bench::size(16, 1) * 1024 * 1024;
const char* Login = "admin";
const char* Password = "bench-secret";
const QDate Day(2026, 12, 1);

// A statistics page of exactly PageBytes whose figures come last, so that reading it goes
// through the whole page.
QByteArray largePage()
{
    const QByteArray tail = QStringLiteral("<td>Period Covered</td>\n<td>%1 00:00 - %1 23:59</td>\n"
                                           "<td>Bytes Transferred</td>\n<td>123456</td>\n")
                                .arg(Day.toString(QStringLiteral("yyyy/MM/dd")))
                                .toLatin1();
    const QByteArray line = "<tr><td>filler of a large page</td><td>0</td></tr>\n";
    QByteArray page;
    page.reserve(PageBytes);
    while (page.size() + line.size() + tail.size() <= PageBytes)
        page += line;
    page += QByteArray(PageBytes - page.size() - tail.size(), ' ');
    return page + tail;
}

// The child: one check run over `sites` sites with `downloads` downloads at once. Prints the
// sites stored and the peak memory in KiB.
int child(int downloads, int sites, const QString& address)
{
    TestSupport::TempDb t;
    for (int n = 1; n <= sites; ++n)
        t.addSite(n, QStringLiteral("site%1").arg(n), address, true);
    const QTemporaryDir pages;
    PageFile pageFile(pages.path() + QLatin1Char('/'));
    ickHTTP http;
    CheckRun run(t.data(), pageFile, http);
    run.setInstallType(QStringLiteral("Admin"));
    run.setAdminLogin(QLatin1String(Login), QLatin1String(Password));
    if (downloads > 1)
        run.setParallelDownloads(downloads, []() { return std::make_unique<ickHTTP>(); });
    QList<CheckRun::Site> list;
    for (int n = 1; n <= sites; ++n)
        list.append({SiteDatabase::siteTableName(n), address, true});
    int stored = 0;
    QObject::connect(&run, &CheckRun::siteFailed, [](int row, const QString& description) {
        QTextStream(stderr) << "site " << row << ": " << description << "\n";
    });
    QObject::connect(&run, &CheckRun::siteDone, [&stored]() { ++stored; });
    run.start(list);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QTextStream(stdout) << stored << " " << usage.ru_maxrss << "\n";
    return 0;
}

// Peak memory in MB of one run in a fresh process.
double measure(int downloads, const QString& address)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child"), QString::number(downloads), QString::number(Slots), address});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        die(QStringLiteral("the run with %1 downloads failed").arg(downloads));
    const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2 || figures[0].toInt() != Slots)
        die(QStringLiteral("the run with %1 downloads did not store every site").arg(downloads));
    return Bench::megabytes(figures[1].toLongLong());
}

int parent()
{
    // nginx's configuration takes no spaces in paths: it is made before the settings.
    NginxServer web;
    const QTemporaryDir settings;
    Bench::useSettingsSandbox(settings, QStringLiteral("Admin"));
    web.addPage(QStringLiteral("/stats/large"), largePage(), QLatin1String(Login),
                QLatin1String(Password));
    if (!web.start())
        die(QStringLiteral("nginx: %1").arg(web.errorString()));
    const QString address = web.url(QStringLiteral("/stats/large"));
    out() << Slots << " sites, each page " << PageBytes / (1024 * 1024) << " MiB" << Qt::endl;
    QList<double> one;
    QList<double> many;
    for (int run = 0; run < Runs; ++run) {
        one << measure(1, address);
        many << measure(Slots, address);
        out() << "run " << run + 1 << ": peak memory with 1 download at a time " << one.last()
              << " MB, with " << Slots << " at once " << many.last() << " MB" << Qt::endl;
    }
    out() << "median peak memory: 1 download " << Bench::median(one) << " MB, " << Slots
          << " downloads " << Bench::median(many) << " MB (goal: under 200 MB with 16)" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    return Bench::guarded("page-memory", [&arguments]() {
        if (arguments.size() == 5 && arguments[1] == QLatin1String("--child"))
            return child(arguments[2].toInt(), arguments[3].toInt(), arguments[4]);
        if (arguments.size() != 1) {
            QTextStream(stderr) << "Usage: page-memory\n";
            return 2;
        }
        return parent();
    });
}
