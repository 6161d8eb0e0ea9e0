// The metrics file for Prometheus: its text from the stored days, its replacement at once,
// and the window's run that writes it.
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/MetricsFile.h"
#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/Failure.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// An unreadable file yields '(missing)', so a comparison against expected content fails with a
// visible value rather than an empty one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The sample lines of the file, without its HELP and TYPE lines.
QList<QByteArray> samples(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << line;
    return lines;
}

// The end time has half a second and the duration is 2.25 s, so the run lines come out with three
// decimals, '.500' and '2.250'.
MetricsFile::Run runOf(const QList<MetricsFile::SiteResult>& sites)
{
    MetricsFile::Run run;
    run.sites = sites;
    run.ended = QDateTime(QDate(2026, 12, 13), QTime(6, 0, 1, 500), Qt::UTC);
    run.durationSeconds = 2.25;
    return run;
}

// Hidden and system entries are listed too, so a leftover temporary file of a failed write shows
// up.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Holds the two rows a check reads: the covered period, its day written twice, and the bytes
// transferred.
QByteArray statsPage(const QString& day, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n"
                          "<td>%1 00:00 - %1 23:59</td>\n</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n<td>%2</td>\n</tr></table></body></html>\n")
        .arg(day, bytes)
        .toLatin1();
}

} // namespace

class tst_MetricsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void siteNameAsLabel_data();
    void siteNameAsLabel();
    void figuresOfTheCheckedSites();
    void limitsFromTheSettings();
    void replacedAtOnceReadableByAll();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void settingMustBeFullPath();
    void windowRunWritesTheFile();
    void windowRunReportsUnwritableFile();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_MetricsFile::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

// Each test starts with install type User, no dialogs and the clock fixed at one morning, so
// 'yesterday' is always the same day.
void tst_MetricsFile::init()
{
    m_sandbox->setInstallType("User");
    Dialogs::clear();
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(6, 0)));
}

void tst_MetricsFile::cleanup()
{
    Clock::reset();
}

void tst_MetricsFile::siteNameAsLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("label");
    QTest::newRow("plain") << "alpha" << QByteArray(R"({site="alpha"})");
    QTest::newRow("quote") << R"(say "hi")" << QByteArray(R"({site="say \"hi\""})");
    QTest::newRow("backslash") << R"(C:\sites\)" << QByteArray(R"({site="C:\\sites\\"})");
    QTest::newRow("line feed") << "two\nlines" << QByteArray(R"({site="two\nlines"})");
    QTest::newRow("escape look-alike") << R"(a\nb\")" << QByteArray(R"({site="a\\nb\\\""})");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zürich ☃ 東京")
                               << QByteArray(R"({site="Zürich ☃ 東京"})");
    QTest::newRow("braces and hash") << "x} 1\n# EOF {" << QByteArray(R"({site="x} 1\n# EOF {"})");
}

void tst_MetricsFile::siteNameAsLabel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, label);
    TempDb t;
    t.addSite(1, name, "http://127.0.0.1/a", true, true);
    // A single day on the fixed clock's yesterday counts into both the yesterday and the month
    // figure, so both read 1234.
    t.addDay(1, QDate(2026, 12, 12), 1234);
    // Each SiteResult pairs a table name with whether its check succeeded; the last argument holds
    // the limits, none here.
    const QByteArray text = MetricsFile::text(t.db(), runOf({{"Site1", true}}), Clock::today(), {});
    const QList<QByteArray> lines = samples(text);
    QVERIFY2(lines.contains("tarvo_site_yesterday_bytes" + label + " 1234"), text.constData());
    QVERIFY2(lines.contains("tarvo_site_month_bytes" + label + " 1234"), text.constData());
    QVERIFY2(lines.contains("tarvo_site_check_success" + label + " 1"), text.constData());
    // Every line is a comment or a sample: no name can start a line of its own.
    for (const QByteArray& line : lines)
        QVERIFY2(line.startsWith("tarvo_"), line.constData());
}

void tst_MetricsFile::figuresOfTheCheckedSites()
{
    TempDb t;
    t.addSite(1, "stored", "http://127.0.0.1/a", true, true);
    t.addDay(1, QDate(2026, 11, 30), 500); // last month: in neither figure
    // Site 1's month is the first-of-month day plus yesterday, 1000 + 2500 = 3500; the previous
    // month's 500 counts in neither figure.
    t.addDay(1, QDate(2026, 12, 1), 1000);
    t.addDay(1, QDate(2026, 12, 12), 2500);
    t.addSite(2, "no yesterday", "http://127.0.0.1/b", true, true);
    // With no day on yesterday, site 2 gets only a month sample of 700, and its failed check shows
    // as 0.
    t.addDay(2, QDate(2026, 12, 11), 700);
    t.addSite(3, "stored", "http://127.0.0.1/c", true, true); // the same name again
    t.addDay(3, QDate(2026, 12, 12), 9);
    t.addSite(4, "not ticked", "http://127.0.0.1/d", false, true);
    t.addDay(4, QDate(2026, 12, 12), 8);
    // Site 3 shares site 1's name and none of its samples are expected, so only the first site of
    // a name is written; site 4 is not in the run and is left out. tarvo_sites_checked counts all
    // three run entries, the failed one included.
    const QByteArray text = MetricsFile::text(
        t.db(), runOf({{"Site1", true}, {"Site2", false}, {"Site3", true}}), Clock::today(), {});
    const QList<QByteArray> expected{
        R"(tarvo_site_yesterday_bytes{site="stored"} 2500)",
        R"(tarvo_site_month_bytes{site="stored"} 3500)",
        R"(tarvo_site_month_bytes{site="no yesterday"} 700)",
        R"(tarvo_site_check_success{site="stored"} 1)",
        R"(tarvo_site_check_success{site="no yesterday"} 0)",
        "tarvo_last_run_timestamp_seconds 1797141601.500",
        "tarvo_last_run_duration_seconds 2.250",
        "tarvo_sites_checked 3",
    };
    // Samples come grouped by metric with sites in table order, then the run's own figures; no
    // limits are passed, so tarvo_site_limit_bytes has none.
    QCOMPARE(samples(text), expected);
    for (const char* name :
         {"tarvo_site_yesterday_bytes", "tarvo_site_month_bytes", "tarvo_site_limit_bytes",
          "tarvo_site_check_success", "tarvo_last_run_timestamp_seconds",
          "tarvo_last_run_duration_seconds", "tarvo_sites_checked"}) {
        // Every metric, even one without samples, has a HELP line and a gauge TYPE line; HELP may
        // open the text, so the start is checked as well.
        QVERIFY2(text.contains("\n# TYPE " + QByteArray(name) + " gauge\n"), name);
        QVERIFY2(text.startsWith("# HELP " + QByteArray(name) + ' ') ||
                     text.contains("\n# HELP " + QByteArray(name) + ' '),
                 name);
    }
}

void tst_MetricsFile::limitsFromTheSettings()
{
    // Keys with spaces are percent-encoded in the ini. 1.5 KB reads as 1.5 * 1024 = 1536; 'lots'
    // cannot be read, and 'gone' names no site in the database.
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\n[Limits]\nalpha=1.5 KB\n"
                        "bravo=lots\ngone=1 GB\n");
    TempDb t;
    t.addSite(1, "alpha", "http://127.0.0.1/a", true, true);
    t.addSite(2, "bravo", "http://127.0.0.1/b", true, true);
    const QList<QByteArray> lines =
        samples(MetricsFile::text(t.db(), runOf({{"Site1", true}, {"Site2", true}}), Clock::today(),
                                  MetricsFile::settingsLimits()));
    QVERIFY(lines.contains(R"(tarvo_site_limit_bytes{site="alpha"} 1536)"));
    // A limit that cannot be read is none; a limit of no listed site shows nowhere.
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                           [](const QByteArray& l) { return l.startsWith("tarvo_site_limit"); }),
             1);
}

void tst_MetricsFile::replacedAtOnceReadableByAll()
{
    QTemporaryDir dir;
    TempDb t;
    const QString path = dir.filePath("tarvo.prom");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\n");
    old.close();
    // Owner-only permissions on the old file must not carry over to its replacement.
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Even a private umask leaves the file readable for the collector's user.
    const mode_t before = ::umask(077);
    // The third argument is the database path, which write refuses as a target; the umask is put
    // back at once.
    MetricsFile::write(path, "new\n", t.path());
    ::umask(before);
    QCOMPARE(read(path), QByteArray("new\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    // Only the target remains: no temporary file of the replacement is left behind.
    QCOMPARE(filesIn(dir.path()), QStringList{"tarvo.prom"});
}

void tst_MetricsFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fileSizeLimit");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing/tarvo.prom" << false << "could not be written";
    QTest::newRow("folder is a file") << "old.prom/tarvo.prom" << false << "cannot write";
    QTest::newRow("disk full") << "old.prom" << true << "could not be written";
    QTest::newRow("the database") << "Tarvo.mdb" << false << "it is the site database";
    QTest::newRow("a folder") << "." << false << "not a regular file";
}

void tst_MetricsFile::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(bool, fileSizeLimit);
    QFETCH(QString, message);
    TempDb t;
    const QString old = t.folder() + "/old.prom";
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("tarvo_sites_checked 1\n");
    f.close();
    const QStringList filesBefore = filesIn(t.folder());
    const QByteArray databaseBefore = read(t.path());

    // Past the limit a write fails with EFBIG, as on a full disk; root is held by it too.
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (fileSizeLimit) {
        struct rlimit small = saved;
        small.rlim_cur = 8;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // write reports failure by throwing Failure; if nothing is thrown the description stays empty
    // and the check below fails.
    QString failure;
    try {
        MetricsFile::write(t.folder() + '/' + name, QByteArray(4096, '#') + '\n', t.path());
    } catch (const Failure& e) {
        failure = e.description();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY2(failure.contains(message), qPrintable(failure));
    // In every row the old file, the database and the folder listing stay exactly as before.
    QCOMPARE(read(old), QByteArray("tarvo_sites_checked 1\n"));
    QCOMPARE(read(t.path()), databaseBefore);
    QCOMPARE(filesIn(t.folder()), filesBefore);
}

void tst_MetricsFile::settingMustBeFullPath()
{
    // A relative path is refused with a Failure, an absolute one is returned as written, and no
    // setting gives an empty string.
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\nMetrics%20File=metrics/tarvo.prom\n");
    QVERIFY_THROWS_EXCEPTION(Failure, MetricsFile::configuredPath());
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\nMetrics%20File=/var/lib/x.prom\n");
    QCOMPARE(MetricsFile::configuredPath(), "/var/lib/x.prom");
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\n");
    QCOMPARE(MetricsFile::configuredPath(), QString());
}

void tst_MetricsFile::windowRunWritesTheFile()
{
    NginxServer web;
    // The page's day is the one before the fixed clock, so its 4096 bytes become yesterday's
    // figure; /b answers with status 500.
    web.addPage("/a", statsPage("2026/12/12", "4096"), "login1", "pass1");
    web.addStatus("/b", 500);
    TARVO_START_NGINX(web);
    QTemporaryDir metrics;
    const QString path = metrics.filePath("tarvo.prom");
    m_sandbox->writeIni(
        QStringLiteral("[General]\nInstallation%20Type=User\nMetrics%20File=%1\n").arg(path));
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);
    t.addSite(2, "bravo", web.url("/b"), true, true);
    // charlie is not ticked, so only alpha and bravo are checked and tarvo_sites_checked reads 2.
    t.addSite(3, "charlie", web.url("/a"), false, true);

    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // Starting the window writes no file; only a check run does.
    QVERIFY(!QFile::exists(path));
    control<QToolButton>(w, "cmdCheck")->click();
    const QList<QByteArray> lines = samples(read(path));
    QVERIFY(lines.contains(R"(tarvo_site_yesterday_bytes{site="alpha"} 4096)"));
    QVERIFY(lines.contains(R"(tarvo_site_check_success{site="alpha"} 1)"));
    // bravo's failed check shows as 0, yet the run completes and the status returns to idle.
    QVERIFY(lines.contains(R"(tarvo_site_check_success{site="bravo"} 0)"));
    QVERIFY(lines.contains("tarvo_sites_checked 2"));
    QCOMPARE(control<QLabel>(w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
}

void tst_MetricsFile::windowRunReportsUnwritableFile()
{
    NginxServer web;
    web.addPage("/a", statsPage("2026/12/12", "4096"), "login1", "pass1");
    TARVO_START_NGINX(web);
    QTemporaryDir metrics;
    m_sandbox->writeIni(QStringLiteral("[General]\nInstallation%20Type=User\n"
                                       "Metrics%20File=%1/missing/tarvo.prom\n")
                            .arg(metrics.path()));
    TempDb t;
    t.addSite(1, "alpha", web.url("/a"), true, true);

    frmMain w(t.folder());
    QVERIFY(w.startUp());
    control<QToolButton>(w, "cmdCheck")->click();
    const QString panel = control<QLabel>(w, "statusPanel1")->text();
    // The failure shows in the status panel, naming the metrics file and the missing folder.
    QVERIFY2(panel.startsWith("Error: The metrics file ") && panel.contains("missing"),
             qPrintable(panel));
    // The row still shows the fetched bytes, 4096 / 1024 = 4.00 KB.
    QCOMPARE(control<SiteListView>(w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
             QStringLiteral("4.00 KB"));
    // The day is stored all the same.
    t.reopen();
    DataControl& data = t.data();
    data.selectTable("Site1");
    QCOMPARE(data.field("Date").toDate(), QDate(2026, 12, 12));
}

QTEST_MAIN(tst_MetricsFile)
#include "tst_MetricsFile.moc"
