#include "SlowLink.h"

#include "BenchSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/SettingsKeys.h"
#include "collect/SetBytes.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "db/SiteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <sqlite3.h>

namespace SlowLink {
namespace {

using Bench::die;
using Bench::out;

constexpr int Sites = 1000;
constexpr int Days = 30;
constexpr int DelayMs = 100;
constexpr int Parallel = 8;
const char* Login = "raqadmin";
const char* Password = "bench-Secret-7";

// Answers every request on a kept-alive connection after the delay, with a statistics page
// whose byte count is the site's own; a request without the login gets 401.
const char* ServerScript = R"PY(
import asyncio, base64, sys
delay = float(sys.argv[1])
expected = 'Basic ' + base64.b64encode(sys.argv[2].encode()).decode()
day = sys.argv[3]
page = ('<html><body><table><tr>\n<td>Period Covered</td>\n<td>%s 00:00 - %s 23:59</td>\n'
        '</tr><tr>\n<td>Bytes Transferred</td>\n<td>%d</td>\n</tr></table></body></html>\n')

async def handle(reader, writer):
    try:
        while True:
            line = await reader.readline()
            if not line:
                break
            path = line.split()[1].decode('latin-1')
            authorised = False
            while True:
                header = await reader.readline()
                if header in (b'\r\n', b'\n', b''):
                    break
                name, _, value = header.decode('latin-1').partition(':')
                if name.strip().lower() == 'authorization' and value.strip() == expected:
                    authorised = True
            await asyncio.sleep(delay)
            if authorised:
                n = int(path.rsplit('site', 1)[1])
                body = (page % (day, day, 1000000 + n * 7919)).encode()
                head = b'HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n'
            else:
                body = b'no'
                head = b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="raq"\r\n'
            writer.write(head + b'Content-Length: %d\r\n\r\n' % len(body) + body)
            await writer.drain()
    except (ConnectionError, IndexError, ValueError):
        pass
    finally:
        writer.close()

async def main():
    server = await asyncio.start_server(handle, '127.0.0.1', 0, backlog=1024)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

QDate checkedDay()
{
    return Clock::today().addDays(-1);
}

double siteBytes(int n)
{
    return 1'000'000.0 + n * 7'919.0;
}

class SlowServer
{
public:
    SlowServer()
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QLatin1String(ServerScript),
                         QString::number(DelayMs / 1000.0),
                         QStringLiteral("%1:%2").arg(QLatin1String(Login), QLatin1String(Password)),
                         checkedDay().toString(QStringLiteral("yyyy/MM/dd"))});
        if (!m_process.waitForReadyRead(20000))
            die(QStringLiteral("the slow server did not start: %1")
                    .arg(QString::fromLocal8Bit(m_process.readAllStandardError())));
        m_port = m_process.readLine().trimmed().toInt();
        if (m_port <= 0)
            die(QStringLiteral("the slow server gave no port"));
    }
    ~SlowServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url(int n) const
    {
        return QStringLiteral("http://127.0.0.1:%1/stats/site%2").arg(m_port).arg(n);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray t = text.toUtf8();
    sqlite3_bind_text(st, i, t.constData(), t.size(), SQLITE_TRANSIENT);
}

void step(Database& db, sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        db.failFromEngine(rc);
}

void makeTemplate(const QString& file, const SlowServer& server)
{
    Bench::makeDatabase(file, Sites, Days);
    Database db;
    db.open(file, AppSettings::connectString());
    db.exec(QStringLiteral("BEGIN"));
    for (int n = 1; n <= Sites; ++n) {
        const QString table = quoteIdentifier(SiteDatabase::siteTableName(n));
        sqlite3_stmt* st =
            db.statement(QStringLiteral("DELETE FROM %1 WHERE \"Date\" = ?1").arg(table));
        bindText(st, 1, checkedDay().toString(Qt::ISODate));
        step(db, st);
        st = db.statement(
            QStringLiteral("UPDATE %1 SET \"URL\" = ?1 WHERE rowid = (SELECT min(rowid) FROM %1)")
                .arg(table));
        bindText(st, 1, server.url(n));
        step(db, st);
    }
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
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!QFile::copy(source, folder + QStringLiteral("/Tarvo.mdb")))
        die(QStringLiteral("cannot copy %1").arg(source));
    return folder;
}

int recordsStored(const QString& folder)
{
    Database db;
    db.open(folder + QStringLiteral("/Tarvo.mdb"), AppSettings::connectString());
    int stored = 0;
    for (int n = 1; n <= Sites; ++n) {
        sqlite3_stmt* st = db.statement(
            QStringLiteral("SELECT count(*), total(\"Bytes\") FROM %1 WHERE \"Date\" = ?1")
                .arg(quoteIdentifier(SiteDatabase::siteTableName(n))));
        bindText(st, 1, checkedDay().toString(Qt::ISODate));
        if (sqlite3_step(st) != SQLITE_ROW)
            db.failFromEngine(sqlite3_errcode(db.handle()));
        if (sqlite3_column_int(st, 0) == 1 && sqlite3_column_double(st, 1) == siteBytes(n))
            ++stored;
        sqlite3_reset(st);
    }
    return stored;
}

// The window's check run with the given "Parallel Downloads", from the click to its end.
double timeCheckRun(const QString& folder, int parallel)
{
    if (!AppSettings::setSystemValue(QLatin1String(SettingsKeys::ParallelDownloads), parallel))
        die(QStringLiteral("cannot write the setting"));
    double seconds = 0;
    {
        frmMain w(folder);
        if (!w.startUp())
            die(QStringLiteral("the start-up failed"));
        w.showAfterStartUp();
        QElapsedTimer timer;
        timer.start();
        w.findChild<QToolButton*>(QStringLiteral("cmdCheck"))->click();
        seconds = timer.nsecsElapsed() / 1e9;
        double total = 0;
        for (int n = 1; n <= Sites; ++n) {
            const QString result = w.findChild<SiteListView*>(QStringLiteral("ListView1"))
                                       ->row(n)
                                       ->text(SiteListView::ColTransferred);
            if (result.startsWith(QLatin1String("Error")))
                die(QStringLiteral("site %1: %2").arg(n).arg(result));
            total += siteBytes(n);
        }
        if (w.findChild<QLabel*>(QStringLiteral("lblToday"))->text() != SetBytes(total))
            die(QStringLiteral("the run's total is %1, not %2")
                    .arg(w.findChild<QLabel*>(QStringLiteral("lblToday"))->text(),
                         SetBytes(total)));
    }
    AppSettings::setSystemValue(QLatin1String(SettingsKeys::ParallelDownloads), 1);
    if (recordsStored(folder) != Sites)
        die(QStringLiteral("records are missing after the run with %1").arg(parallel));
    return seconds;
}

double timeCurl(const SlowServer& server)
{
    QStringList args{QStringLiteral("--silent"),
                     QStringLiteral("--parallel"),
                     QStringLiteral("--parallel-max"),
                     QString::number(Parallel),
                     QStringLiteral("--user"),
                     QStringLiteral("%1:%2").arg(QLatin1String(Login), QLatin1String(Password)),
                     QStringLiteral("--write-out"),
                     QStringLiteral("%{http_code}\\n")};
    for (int n = 1; n <= Sites; ++n)
        args << QStringLiteral("--output") << QStringLiteral("/dev/null") << server.url(n);
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(600000))
        die(QStringLiteral("curl did not finish"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QStringList codes = QString::fromLatin1(curl.readAllStandardOutput()).split('\n');
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0 ||
        codes.count(QStringLiteral("200")) != Sites)
        die(QStringLiteral("curl failed: %1")
                .arg(QString::fromLocal8Bit(curl.readAllStandardError())));
    return seconds;
}

double timeShell(const QString& folder)
{
    QString script = Bench::keyStatement();
    const QString day = checkedDay().toString(Qt::ISODate);
    for (int n = 1; n <= Sites; ++n)
        script += QStringLiteral("INSERT INTO Site%1 (Date, Bytes) VALUES ('%2', %3);\n")
                      .arg(n)
                      .arg(day)
                      .arg(qint64(siteBytes(n)));
    const double seconds = Bench::runShell(folder, QStringLiteral("Tarvo.mdb"), script).seconds;
    if (recordsStored(folder) != Sites)
        die(QStringLiteral("the shell's records are missing"));
    return seconds;
}

} // namespace

void measure(const QString& work)
{
    const SlowServer server;
    const QString source = work + QStringLiteral("/slow-template.mdb");
    makeTemplate(source, server);
    out() << "slow link: " << Sites << " sites, each page answered after " << DelayMs
          << " ms on 127.0.0.1" << Qt::endl;

    const double one = timeCheckRun(freshFolder(work, QStringLiteral("slow1"), source), 1);
    out() << "check run with 1 download: " << one << " s" << Qt::endl;
    const double eight = timeCheckRun(freshFolder(work, QStringLiteral("slow8"), source), Parallel);
    out() << "check run with " << Parallel << " downloads: " << eight << " s" << Qt::endl;
    const double curl = timeCurl(server);
    out() << "curl --parallel --parallel-max " << Parallel << ": " << curl << " s" << Qt::endl;
    const double shell = timeShell(freshFolder(work, QStringLiteral("slowshell"), source));
    out() << "sqlcipher shell storing " << Sites << " records: " << shell << " s" << Qt::endl;
    out() << "ratio with " << Parallel << " to curl and shell added: " << eight / (curl + shell)
          << " (goal: at most 1.2); 1 download to " << Parallel << ": " << one / eight
          << " times (goal: at least 6)" << Qt::endl;
}

} // namespace SlowLink
