/*
 * Measures the check run when every page is slow to come back. SlowServer starts a Python asyncio
 * server on loopback that holds each answer for DelayMs and serves pages whose byte counts match
 * siteBytes. measure builds a template that points every site at that server and keeps the server
 * alive until it returns. Each timed case works in its own fresh copy of the template: the
 * window's run with one download, the run with Parallel downloads, curl over the same pages, and
 * the shell storing the same records. After the window and shell cases, recordsStored must find
 * every site's record.
 */
#include "SlowLink.h"

#include "BenchSupport.h"
#include "CheckRunBench.h"

#include "app/frmMain.h"
#include "base/SettingsKeys.h"
#include "db/AppSettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QToolButton>

namespace SlowLink {
namespace {

using Bench::die;
using Bench::out;

// Full sizes are 1000 sites, 30 days and 100 ms; smoke sizes are 16 sites, 5 days and 10 ms.
const int Sites = Bench::size(1000, 16);
const int Days = Bench::size(30, 5);
const int DelayMs = Bench::size(100, 10);
// At full size, 1000 pages at 100 ms each take at least 100 s one after another and about 12.5 s
// eight at a time.
constexpr int Parallel = 8;
using CheckRunBench::checkedDay;
using CheckRunBench::freshFolder;
using CheckRunBench::Login;
using CheckRunBench::Password;
using CheckRunBench::siteBytes;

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

class SlowServer
{
public:
    SlowServer()
    {
        // The arguments come in the order the script reads sys.argv. First is the delay in seconds
        // (100 ms gives 0.1). Next is login:password, which the script base64-encodes to compare
        // with the Authorization header. Last is the day in yyyy/MM/dd, as the page's period shows
        // it.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QLatin1String(ServerScript),
                         QString::number(DelayMs / 1000.0),
                         QStringLiteral("%1:%2").arg(QLatin1String(Login), QLatin1String(Password)),
                         checkedDay().toString(QStringLiteral("yyyy/MM/dd"))});
        // The script binds port 0, so the system picks the port, and prints it once bound; this
        // waits up to 20 seconds for that line.
        if (!m_process.waitForReadyRead(20000))
            die(QStringLiteral("the slow server did not start: %1")
                    .arg(QString::fromLocal8Bit(m_process.readAllStandardError())));
        // toInt gives 0 for an empty or non-numeric line, which the check below catches.
        m_port = m_process.readLine().trimmed().toInt();
        if (m_port <= 0)
            die(QStringLiteral("the slow server gave no port"));
    }
    ~SlowServer()
    {
        // Killed and then waited for, so the server stops when measure ends, including when die
        // unwinds out of it.
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url(int n) const
    {
        // The script takes the number after the last "site" in the path. Site 12 therefore gets
        // 1,000,000 + 12 × 7,919 = 1,095,028 bytes, as siteBytes gives.
        return QStringLiteral("http://127.0.0.1:%1/stats/site%2").arg(m_port).arg(n);
    }

private:
    QProcess m_process;
    int m_port = 0;
};

void makeTemplate(const QString& file, const SlowServer& server)
{
    CheckRunBench::makeTemplate(file, Sites, Days, [&server](int n) { return server.url(n); });
}

int recordsStored(const QString& folder)
{
    return CheckRunBench::recordsStored(folder, Sites);
}

// The window's check run with the given "Parallel Downloads", from the click to its end.
double timeCheckRun(const QString& folder, int parallel)
{
    // Written before the window is made, into the system-scope file of the settings sandbox.
    if (!AppSettings::setSystemValue(QLatin1String(SettingsKeys::ParallelDownloads), parallel))
        die(QStringLiteral("cannot write the setting"));
    double seconds = 0;
    {
        // Kept inside the block so the window is destroyed before recordsStored opens the database
        // again.
        frmMain w(folder);
        if (!w.startUp())
            die(QStringLiteral("the start-up failed"));
        w.showAfterStartUp();
        QElapsedTimer timer;
        timer.start();
        // The time is read right after click() returns, so it counts the whole run only because
        // the run ends inside the click.
        w.findChild<QToolButton*>(QStringLiteral("cmdCheck"))->click();
        seconds = timer.nsecsElapsed() / 1e9;
        CheckRunBench::verifyWindowRun(w, Sites);
    }
    // Put back to 1; whether that write succeeds is not checked.
    AppSettings::setSystemValue(QLatin1String(SettingsKeys::ParallelDownloads), 1);
    // The folder is fresh, so exactly Sites records means this run stored each site's record once.
    if (recordsStored(folder) != Sites)
        die(QStringLiteral("records are missing after the run with %1").arg(parallel));
    return seconds;
}

double timeShell(const QString& folder)
{
    const double seconds = CheckRunBench::timeShell(folder, Sites);
    if (recordsStored(folder) != Sites)
        die(QStringLiteral("the shell's records are missing"));
    return seconds;
}

} // namespace

void measure(const QString& work)
{
    // Made first, and alive for the whole function, so every case uses the same server and port;
    // its destructor stops it when measure returns or die throws.
    const SlowServer server;
    const QString source = work + QStringLiteral("/slow-template.mdb");
    makeTemplate(source, server);
    out() << "slow link: " << Sites << " sites, each page answered after " << DelayMs
          << " ms on 127.0.0.1" << Qt::endl;

    const double one = timeCheckRun(freshFolder(work, QStringLiteral("slow1"), source), 1);
    out() << "check run with 1 download: " << one << " s" << Qt::endl;
    // Each case gets a differently named fresh folder copied from the same template.
    const double eight = timeCheckRun(freshFolder(work, QStringLiteral("slow8"), source), Parallel);
    out() << "check run with " << Parallel << " downloads: " << eight << " s" << Qt::endl;
    // curl fetches the same pages Parallel at a time but stores nothing; the shell case adds the
    // storing.
    const double curl =
        CheckRunBench::timeCurl(Sites, Parallel, [&server](int n) { return server.url(n); });
    out() << "curl --parallel --parallel-max " << Parallel << ": " << curl << " s" << Qt::endl;
    const double shell = timeShell(freshFolder(work, QStringLiteral("slowshell"), source));
    out() << "sqlcipher shell storing " << Sites << " records: " << shell << " s" << Qt::endl;
    // For example, eight 12 s, curl 10.5 s and shell 0.5 s give 12 / 11 ≈ 1.09, within 1.2; one
    // 105 s gives 105 / 12 = 8.75 times.
    out() << "ratio with " << Parallel << " to curl and shell added: " << eight / (curl + shell)
          << " (goal: at most 1.2); 1 download to " << Parallel << ": " << one / eight
          << " times (goal: at least 6)" << Qt::endl;
}

} // namespace SlowLink
