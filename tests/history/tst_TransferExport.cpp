// The export for billing: what it writes is read back by real parsers (Python's csv module,
// Qt's JSON reader), and every failure leaves a file of the same name as it was.
#include "TestSupport.h"

#include "app/ExportCommand.h"
#include "base/Clock.h"
#include "db/AppSettings.h"
#include "db/FileLock.h"
#include "history/TransferExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

using Rows = QList<QStringList>;

// Parses CSV text with Python's csv module in strict mode.
Rows readCsv(const QByteArray& text)
{
    // Python's csv reader in strict mode raises on malformed quoting, so the text must be valid
    // CSV and not merely splittable on commas; newline='' leaves line ends inside quoted fields to
    // the reader.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, json, sys\n"
                                 "rows = list(csv.reader(io.TextIOWrapper(sys.stdin.buffer, "
                                 "encoding='utf-8', newline=''), strict=True))\n"
                                 "print(json.dumps(rows))\n")});
    // Without python3 the whole run stops, since no CSV case could be judged.
    if (!python.waitForStarted())
        qFatal("python3 is missing");
    python.write(text);
    python.closeWriteChannel();
    python.waitForFinished();
    // A parse failure comes back as one PARSE ERROR row holding Python's message, so the
    // comparison with the expected rows fails and shows why.
    if (python.exitCode() != 0)
        return {{QStringLiteral("PARSE ERROR"), QString::fromUtf8(python.readAllStandardError())}};
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// The JSON export as rows of the same shape as the CSV's, after checking its frame.
Rows readJson(const QByteArray& text, const QString& from, const QString& to, bool daily)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {{QStringLiteral("PARSE ERROR"), error.errorString()}};
    const QJsonObject top = doc.object();
    // The frame must echo the range as it was asked for and name day or month; anything else
    // returns a BAD FRAME row with the start of the text.
    if (top.value("from").toString() != from || top.value("to").toString() != to ||
        top.value("per").toString() != (daily ? "day" : "month"))
        return {{QStringLiteral("BAD FRAME"), QString::fromUtf8(text.left(80))}};
    // A header row like the CSV's is built here, and each period of each site becomes one row, so
    // both formats compare against the same expected rows.
    Rows rows{{"site", "address", daily ? "date" : "month", "bytes"}};
    for (const QJsonValue& site : top.value("sites").toArray()) {
        const QJsonObject s = site.toObject();
        for (const QJsonValue& period : s.value(daily ? "days" : "months").toArray()) {
            const QJsonObject p = period.toObject();
            // The byte count is read as an integer and turned back into text, so a JSON 1536
            // compares equal to the CSV's 1536.
            rows << QStringList{s.value("site").toString(), s.value("address").toString(),
                                p.value(daily ? "date" : "month").toString(),
                                QString::number(p.value("bytes").toInteger())};
        }
    }
    return rows;
}

QByteArray exported(Database& db, const TransferExport::Options& options)
{
    // The export writes into memory, so figures can run every format against one database without
    // any file.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TransferExport::write(db, options, out);
    return out.data();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as MISSING, which never equals the expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("MISSING");
}

} // namespace

class tst_TransferExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void figures_data();
    void figures();
    void openMetricsLabels_data();
    void openMetricsLabels();
    void openMetricsSameNameOnce();
    void defaultRangeIsTheLastFullMonth();
    void command_data();
    void command();
    void lockedOrUnreadableDatabase_data();
    void lockedOrUnreadableDatabase();
    void standardOutputWithoutDisplay();
    void standardOutputFull();
    void formulaCells_data();
    void formulaCells();
    void refusedTargets_data();
    void refusedTargets();
    void newFileIsPrivate();

private:
    void fill(TempDb& t);
    // Made once for the whole run in initTestCase; lockedOrUnreadableDatabase writes a settings
    // file through it and empties that file again.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_TransferExport::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_TransferExport::init()
{
    // Every test runs at 13 December 2026, 09:00, so an export without a range covers November
    // 2026.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
}

void tst_TransferExport::cleanup()
{
    // Puts the real clock back after each test.
    Clock::reset();
}

// Three sites, the second unchecked, the third named so that CSV must quote it and JSON
// escape it; days at the month's edges and one outside every range.
void tst_TransferExport::fill(TempDb& t)
{
    t.addSite(1, "alpha", "http://raq/alpha", true);
    t.addSite(2, "bravo", "http://raq/bravo", false);
    t.addSite(3, "shop, \"the\" best\nline", "http://raq/c?a=1,b=2", true);
    t.addDay(1, QDate(2026, 10, 31), 100);
    // 1536.4 is written as 1536, and together with 2048 alpha's November makes 3584.4, written as
    // 3584.
    t.addDay(1, QDate(2026, 11, 1), 1536.4);
    t.addDay(1, QDate(2026, 11, 30), 2048);
    // A fractional total is rounded to the nearest byte, not cut.
    t.addDay(2, QDate(2026, 11, 15), 6.6);
    t.addDay(3, QDate(2026, 11, 2), 9007199254740992.0);
    // The records of 31 October and 1 December sit just outside November, and only the three-month
    // range reaches them.
    t.addDay(3, QDate(2026, 12, 1), 5);
}

void tst_TransferExport::figures_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("daily");
    QTest::addColumn<bool>("checkedOnly");
    QTest::addColumn<Rows>("expected");
    const QString c = "shop, \"the\" best\nline";
    const QString ca = "http://raq/c?a=1,b=2";
    // Rows come site by site in site order and by date within each site; bravo is unchecked and
    // appears only when every site is asked for.
    QTest::newRow("November by day, checked")
        << "2026-11-01"
        << "2026-11-30" << true << true
        << Rows{{"site", "address", "date", "bytes"},
                {"alpha", "http://raq/alpha", "2026-11-01", "1536"},
                {"alpha", "http://raq/alpha", "2026-11-30", "2048"},
                {c, ca, "2026-11-02", "9007199254740992"}};
    QTest::newRow("November by day, all sites")
        << "2026-11-01"
        << "2026-11-30" << true << false
        << Rows{{"site", "address", "date", "bytes"},
                {"alpha", "http://raq/alpha", "2026-11-01", "1536"},
                {"alpha", "http://raq/alpha", "2026-11-30", "2048"},
                {"bravo", "http://raq/bravo", "2026-11-15", "7"},
                {c, ca, "2026-11-02", "9007199254740992"}};
    QTest::newRow("three months by month") << "2026-10-01"
                                           << "2026-12-31" << false << true
                                           << Rows{{"site", "address", "month", "bytes"},
                                                   {"alpha", "http://raq/alpha", "2026-10", "100"},
                                                   {"alpha", "http://raq/alpha", "2026-11", "3584"},
                                                   {c, ca, "2026-11", "9007199254740992"},
                                                   {c, ca, "2026-12", "5"}};
    QTest::newRow("one day") << "2026-11-30"
                             << "2026-11-30" << true << true
                             << Rows{{"site", "address", "date", "bytes"},
                                     {"alpha", "http://raq/alpha", "2026-11-30", "2048"}};
    // A range without records still writes the header.
    QTest::newRow("no record in range")
        << "2025-01-01"
        << "2025-12-31" << true << false << Rows{{"site", "address", "date", "bytes"}};
}

void tst_TransferExport::figures()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, daily);
    QFETCH(bool, checkedOnly);
    QFETCH(Rows, expected);
    TempDb t;
    fill(t);
    TransferExport::Options options;
    options.from = QDate::fromString(from, Qt::ISODate);
    options.to = QDate::fromString(to, Qt::ISODate);
    options.per = daily ? TransferExport::Per::Day : TransferExport::Per::Month;
    options.checkedOnly = checkedOnly;

    options.format = TransferExport::Format::Csv;
    const QByteArray csv = exported(t.db(), options);
    QCOMPARE(readCsv(csv), expected);
    // RFC 4180 ends every record with CR LF.
    QVERIFY(csv.endsWith("\r\n"));
    // There is one CR LF per record: the site name's own line break is a bare LF inside quotes, so
    // the four records of the first row give exactly four.
    QCOMPARE(csv.count("\r\n"), expected.size());

    options.format = TransferExport::Format::Json;
    // The JSON is read back against the same range and period that were asked for.
    QCOMPARE(readJson(exported(t.db(), options), from, to, daily), expected);

    // OpenMetrics has days only, one sample a day at its start in UTC, site after site.
    options.format = TransferExport::Format::OpenMetrics;
    // OpenMetrics is asked for by day here as well, and for the monthly rows only its closing #
    // EOF is checked.
    if (!daily) {
        options.per = TransferExport::Per::Day;
        QVERIFY(exported(t.db(), options).endsWith("\n# EOF\n"));
        return;
    }
    QByteArray om = "# HELP tarvo_site_day_bytes Bytes the site transferred on the day, as "
                    "stored.\n# TYPE tarvo_site_day_bytes gauge\n";
    for (const QStringList& row : expected.mid(1)) {
        QString site = row.at(0);
        // The expected label escapes backslashes first, so the backslashes added for quotes and
        // line breaks are not doubled.
        site.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n");
        // Each sample carries the day's bytes and the start of that day in UTC, as seconds since
        // the epoch.
        om += QStringLiteral("tarvo_site_day_bytes{site=\"%1\"} %2 %3\n")
                  .arg(site, row.at(3))
                  .arg(QDate::fromString(row.at(2), Qt::ISODate)
                           .startOfDay(Qt::UTC)
                           .toSecsSinceEpoch())
                  .toUtf8();
    }
    om += "# EOF\n";
    QCOMPARE(exported(t.db(), options), om);
}

void tst_TransferExport::openMetricsLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("label");
    QTest::newRow("plain") << "alpha" << QByteArray(R"("alpha")");
    QTest::newRow("escapes") << "a\\b\"c\nd" << QByteArray(R"("a\\b\"c\nd")");
    // Only backslash, double quote and line feed are escaped; a tab and a carriage return pass
    // through as they are.
    QTest::newRow("tab and return kept") << "a\tb\rc" << QByteArray("\"a\tb\rc\"");
    // Non-ASCII names stay as their UTF-8 bytes.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Zürich ☃") << QByteArray(R"("Zürich ☃")");
}

void tst_TransferExport::openMetricsLabels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, label);
    QCOMPARE(TransferExport::labelValue(name), label);
}

void tst_TransferExport::openMetricsSameNameOnce()
{
    TempDb t;
    t.addSite(1, "alpha", "http://raq/a", true);
    t.addSite(2, "alpha", "http://raq/b", true);
    t.addDay(1, QDate(2026, 11, 1), 10);
    t.addDay(2, QDate(2026, 11, 1), 20);
    t.addDay(2, QDate(2026, 11, 2), 30);
    TransferExport::Options options;
    options.from = QDate(2026, 11, 1);
    options.to = QDate(2026, 11, 30);
    options.format = TransferExport::Format::OpenMetrics;
    const QByteArray text = exported(t.db(), options);
    // Only the first site named alpha is written: its 10 bytes at 1793491200, the start of 1
    // November 2026 in UTC. The second alpha's two days are dropped, which leaves a single sample.
    QVERIFY2(text.contains("tarvo_site_day_bytes{site=\"alpha\"} 10 1793491200\n# EOF\n"),
             text.constData());
    QCOMPARE(text.count("tarvo_site_day_bytes{"), 1);
}

void tst_TransferExport::defaultRangeIsTheLastFullMonth()
{
    // The default range is the whole month before the given day, including across a year's end and
    // up to 29 February in a leap year.
    QCOMPARE(TransferExport::defaultFrom(QDate(2026, 12, 13)), QDate(2026, 11, 1));
    QCOMPARE(TransferExport::defaultTo(QDate(2026, 12, 13)), QDate(2026, 11, 30));
    QCOMPARE(TransferExport::defaultFrom(QDate(2027, 1, 1)), QDate(2026, 12, 1));
    QCOMPARE(TransferExport::defaultTo(QDate(2024, 3, 31)), QDate(2024, 2, 29));
}

void tst_TransferExport::command_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileName");
    // Status 0 is success, 2 is a refused argument and 1 is a failure while exporting; rows
    // includes the header and is unused when the status is not 0.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    // Without a range, the last full month: November 2026 by the clock of init().
    QTest::newRow("defaults, csv by name") << QStringList{} << "out.csv" << 0 << 4;
    // The format comes from a .csv or .json ending or from --format; .txt and .om name no format.
    QTest::newRow("json by name") << QStringList{} << "out.json" << 0 << 4;
    QTest::newRow("format given") << QStringList{"--format", "csv"} << "out.txt" << 0 << 4;
    QTest::newRow("all sites") << QStringList{"--sites", "all"} << "out.csv" << 0 << 5;
    // Per month from 1 October to the default end of 30 November, for checked sites: alpha's
    // October and November and the third site's November, plus the header.
    QTest::newRow("per month") << QStringList{"--per", "month", "--from", "2026-10-01"} << "out.csv"
                               << 0 << 4;
    // 31 November does not exist, and dates are only accepted in ISO form.
    QTest::newRow("bad date") << QStringList{"--from", "2026-11-31"} << "out.csv" << 2 << -1;
    QTest::newRow("date in another form")
        << QStringList{"--to", "11/30/2026"} << "out.csv" << 2 << -1;
    QTest::newRow("reversed range")
        << QStringList{"--from", "2026-11-02", "--to", "2026-11-01"} << "out.csv" << 2 << -1;
    QTest::newRow("unknown format") << QStringList{"--format", "xml"} << "out.csv" << 2 << -1;
    QTest::newRow("no format from the name") << QStringList{} << "out.txt" << 2 << -1;
    QTest::newRow("bad sites") << QStringList{"--sites", "some"} << "out.csv" << 2 << -1;
    QTest::newRow("bad period") << QStringList{"--per", "week"} << "out.csv" << 2 << -1;
    QTest::newRow("stray argument") << QStringList{"extra"} << "out.csv" << 2 << -1;
    QTest::newRow("one day") << QStringList{"--from", "2026-11-30", "--to", "2026-11-30"}
                             << "out.csv" << 0 << 2;
    // The folder does not exist, so not even the earlier content could be written, and only the
    // database is in the folder.
    QTest::newRow("missing folder") << QStringList{} << "missing/out.csv" << 1 << -1;
    // For OpenMetrics, rows counts samples: alpha's two days, plus one day each for bravo and the
    // third site.
    QTest::newRow("openmetrics") << QStringList{"--format", "openmetrics", "--sites", "all"}
                                 << "out.om" << 0 << 4;
    // OpenMetrics has no monthly form, and it is chosen only by --format, never by the .om ending.
    QTest::newRow("openmetrics per month")
        << QStringList{"--format", "openmetrics", "--per", "month"} << "out.om" << 2 << -1;
    QTest::newRow("openmetrics not from the name") << QStringList{} << "out.om" << 2 << -1;
}

void tst_TransferExport::command()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    QFETCH(int, rows);
    TempDb t;
    fill(t);
    // Closed so that the command opens the database by its path, on its own.
    t.db().close();
    const QString file = t.folder() + "/" + fileName;
    // A file already there keeps its content unless the export succeeds.
    const QByteArray before = "earlier content\n";
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(before);
    }
    const QStringList arguments = QStringList{"tarvo", "--export", file} + options;
    QVERIFY(ExportCommand::wanted(arguments));
    // wanted must accept these arguments as an export; run gets the database path and returns the
    // exit status.
    QCOMPARE(ExportCommand::run(arguments, t.path()), status);
    if (status != 0) {
        // A failure leaves the earlier content in place; with a missing folder there is no file to
        // compare.
        if (!fileName.startsWith("missing/"))
            QCOMPARE(fileBytes(file), before);
        // The listing includes hidden files, so a temporary file left behind would raise the
        // count.
        QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden).size(),
                 fileName.startsWith("missing/") ? 1 : 2);
        return;
    }
    const QByteArray text = fileBytes(file);
    // Each sample line follows a line break, so the count of such lines is the number of exported
    // records.
    if (fileName.endsWith(".om")) {
        QVERIFY(text.endsWith("\n# EOF\n"));
        QCOMPARE(text.count("\ntarvo_site_day_bytes{"), rows);
        return;
    }
    // The JSON frame is checked against the default range, November 2026 by day.
    const Rows read = fileName.endsWith(".json") ? readJson(text, "2026-11-01", "2026-11-30", true)
                                                 : readCsv(text);
    QCOMPARE(read.size(), rows);
    QCOMPARE(read.first().first(), QStringLiteral("site"));
    // Nothing but the database and the export in the folder: no temporary file left.
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_TransferExport::lockedOrUnreadableDatabase_data()
{
    QTest::addColumn<QString>("fault");
    // Each fault must make the export fail with status 1, keep the earlier out.csv and add no file
    // to the folder.
    QTest::newRow("held by compaction") << "locked";
    QTest::newRow("another key") << "key";
    QTest::newRow("not a database") << "garbage";
    // The output file is open and written when the file system refuses more.
    QTest::newRow("file size limit") << "size";
}

void tst_TransferExport::lockedOrUnreadableDatabase()
{
    QFETCH(QString, fault);
    TempDb t;
    fill(t);
    t.db().close();
    std::unique_ptr<FileLock> lock;
    if (fault == "locked") {
        // An exclusive lock on the database file, held for the whole run.
        lock = std::make_unique<FileLock>(t.path(), FileLock::Exclusive);
    } else if (fault == "key") {
        // A different database password in the settings, so the file cannot be opened with it.
        m_sandbox->writeIni("[General]\nDatabase%20Password=another\n");
    } else if (fault == "size") {
        // Allowed later, for the export alone.
    } else {
        QFile f(t.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The database file is replaced by 4096 bytes that are not a database.
        f.write(QByteArray(4096, 'x'));
    }
    const QString file = t.folder() + "/out.csv";
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier content\n");
    earlier.close();
    // The folder as it is before the run, compared in full afterwards.
    const QStringList files = QDir(t.folder()).entryList(QDir::Files | QDir::Hidden);
    rlimit unlimited{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // Past the file size limit the process would get SIGXFSZ and end; with the signal ignored, the
    // write fails with an error that the export must report.
    if (fault == "size") {
        ::signal(SIGXFSZ, SIG_IGN);
        // A soft limit of 64 bytes, with the hard limit kept so the soft one can be raised again
        // right after the run.
        const rlimit small{64, unlimited.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const int status = ExportCommand::run({"tarvo", "--export", file, "--sites", "all"}, t.path());
    // The limit is restored before any check, so a failing check does not leave later writes
    // limited.
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    QCOMPARE(status, 1);
    QCOMPARE(fileBytes(file), QByteArray("earlier content\n"));
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden), files);
    // An empty settings file for the tests that follow.
    m_sandbox->writeIni(QString());
}

void tst_TransferExport::standardOutputWithoutDisplay()
{
    TempDb t;
    fill(t);
    t.db().close();
    // The program looks for its database beside itself.
    const QString program = t.folder() + "/tarvo";
    // The environment variable names the folder of the built program.
    QVERIFY(QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + "/tarvo", program));
    QProcess tarvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without any display variable, the program must still export with no window system.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    tarvo.setProcessEnvironment(env);
    // A file name of - sends the CSV to standard output.
    tarvo.start(program, {"--export", "-", "--sites", "all", "--per", "month", "--from",
                          "2026-10-01", "--to", "2026-11-30"});
    QVERIFY(tarvo.waitForFinished(60000));
    QCOMPARE(tarvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tarvo.exitCode(), 0);
    const Rows rows = readCsv(tarvo.readAllStandardOutput());
    // Every site per month from October to November; the third site's December record lies past
    // the range.
    QCOMPARE(rows, (Rows{{"site", "address", "month", "bytes"},
                         {"alpha", "http://raq/alpha", "2026-10", "100"},
                         {"alpha", "http://raq/alpha", "2026-11", "3584"},
                         {"bravo", "http://raq/bravo", "2026-11", "7"},
                         {"shop, \"the\" best\nline", "http://raq/c?a=1,b=2", "2026-11",
                          "9007199254740992"}}));
}

namespace {
// The real program, copied beside the database it looks for.
QString programBeside(const TempDb& t)
{
    const QString program = t.folder() + "/tarvo";
    // Copied only once, so a second call in the same folder reuses the copy.
    if (!QFile::exists(program))
        QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + "/tarvo", program);
    return program;
}
} // namespace

void tst_TransferExport::standardOutputFull()
{
    TempDb t;
    fill(t);
    t.db().close();
    QProcess tarvo;
    // Every write to /dev/full fails, so the program must notice the failed write, exit with 1 and
    // say so on standard error.
    tarvo.setStandardOutputFile("/dev/full");
    tarvo.start(programBeside(t), {"--export", "-", "--from", "2026-11-30", "--to", "2026-11-30"});
    QVERIFY(tarvo.waitForFinished(60000));
    QCOMPARE(tarvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tarvo.exitCode(), 1);
    QVERIFY2(tarvo.readAllStandardError().contains("standard output could not be written"),
             "no message about the failed write");
}

void tst_TransferExport::formulaCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // A cell that starts with =, +, -, @, a tab or a carriage return gets an apostrophe in front,
    // so a spreadsheet reads it as text.
    QTest::newRow("equals") << "=HYPERLINK(\"http://x.test/\",\"y\")"
                            << "'=HYPERLINK(\"http://x.test/\",\"y\")";
    QTest::newRow("plus") << "+cmd|' /C calc'!A0"
                          << "'+cmd|' /C calc'!A0";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(1)"
                        << "'@SUM(1)";
    QTest::newRow("tab") << "\tlead"
                         << "'\tlead";
    QTest::newRow("carriage return") << "\rlead"
                                     << "'\rlead";
    // The same signs after the first character leave the text as it is.
    QTest::newRow("sign inside") << "a=b+c-d@e"
                                 << "a=b+c-d@e";
    // A leading apostrophe is no formula sign, so the cell is written unchanged and does not get a
    // second one.
    QTest::newRow("apostrophe first") << "'quoted"
                                      << "'quoted";
}

// Names and addresses that a spreadsheet would run as formulas are written as text in CSV;
// JSON keeps them exactly, and the byte count stays a number.
void tst_TransferExport::formulaCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    TempDb t;
    t.addSite(1, text, text, true);
    t.addDay(1, QDate(2026, 11, 3), 5);
    TransferExport::Options options;
    options.from = QDate(2026, 11, 1);
    options.to = QDate(2026, 11, 30);
    options.format = TransferExport::Format::Csv;
    const QByteArray csv = exported(t.db(), options);
    QCOMPARE(readCsv(csv),
             (Rows{{"site", "address", "date", "bytes"}, {cell, cell, "2026-11-03", "5"}}));
    // A prefixed cell is written in quotes at the start of the record after the header.
    if (cell != text)
        QVERIFY2(csv.contains("\r\n\"'"), csv.constData());
    // The byte count gets no prefix and ends the record as a plain 5.
    QVERIFY(csv.endsWith(",5\r\n"));
    options.format = TransferExport::Format::Json;
    // JSON carries the name and the address as given, without the apostrophe.
    QCOMPARE(readJson(exported(t.db(), options), "2026-11-01", "2026-11-30", true),
             (Rows{{"site", "address", "date", "bytes"}, {text, text, "2026-11-03", "5"}}));
}

void tst_TransferExport::refusedTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the database") << "database";
    QTest::newRow("the database through a link") << "link to database";
    QTest::newRow("the database by another name") << "hard link";
    QTest::newRow("the journal's name") << "journal";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("another user's link in a sticky folder") << "planted link";
}

// Each refusal exits 1 and changes nothing: the database still opens with its sites, the
// named file is what it was, and no file appears.
void tst_TransferExport::refusedTargets()
{
    QFETCH(QString, target);
    TempDb t;
    fill(t);
    t.db().close();
    const QString folder = t.folder();
    QString file;
    // victim is the file that must not change; for every target except the planted link it is the
    // database.
    QString victim = t.path();
    if (target == "database") {
        file = t.path();
    } else if (target == "link to database") {
        file = folder + "/out.csv";
        // A symbolic link named out.csv that points at the database.
        QVERIFY(QFile::link(t.path(), file));
    } else if (target == "hard link") {
        file = folder + "/out.csv";
        // A hard link, which is a second name for the database's own file.
        QCOMPARE(::link(QFile::encodeName(t.path()), QFile::encodeName(file)), 0);
    } else if (target == "journal") {
        // The database's path with -journal added; the export must not create this file.
        file = t.path() + "-journal";
    } else if (target == "fifo") {
        file = folder + "/out.csv";
        // A FIFO in place of out.csv; the export must refuse it rather than write into it.
        QCOMPARE(::mkfifo(QFile::encodeName(file), 0600), 0);
    } else {
        // A folder like /tmp, where another user planted a link to a file of ours.
        if (::geteuid() != 0 && !toolsRequired())
            QSKIP("planting another user's link needs root");
        // Changing owners below needs root; without it the case is skipped unless toolsRequired()
        // is true.
        QDir(folder).mkdir("shared");
        // With mode 01777 anyone may create files in the folder, and the sticky bit keeps users
        // from removing each other's files, as in /tmp.
        QVERIFY(::chmod(QFile::encodeName(folder + "/shared"), 01777) == 0);
        victim = folder + "/mine.txt";
        QFile mine(victim);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("my own file\n");
        mine.close();
        file = folder + "/shared/out.csv";
        QVERIFY(QFile::link(victim, file));
        // The link itself gets owner 65534, and the folder gets root, so the link belongs to
        // neither the folder's owner nor root.
        QCOMPARE(::lchown(QFile::encodeName(file), 65534, 65534), 0);
        QVERIFY(::chown(QFile::encodeName(folder + "/shared"), 0, 0) == 0);
    }
    const QByteArray before = fileBytes(victim);
    // The listing includes links, FIFOs and hidden entries, so any entry the export makes or
    // removes changes it.
    QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    QCOMPARE(ExportCommand::run({"tarvo", "--export", file, "--format", "csv"}, t.path()), 1);
    QCOMPARE(fileBytes(victim), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), files);
    // The FIFO is still there, and it is still not a regular file.
    if (target == "fifo")
        QVERIFY(QFileInfo(file).isFile() == false && QFileInfo::exists(file));
    if (target == "journal")
        QVERIFY(!QFileInfo::exists(file));
    // Reopening shows the database was not overwritten: it still opens with four tables.
    t.reopen();
    QCOMPARE(t.db().tableCount(), 4);
}

void tst_TransferExport::newFileIsPrivate()
{
    TempDb t;
    fill(t);
    t.db().close();
    const QString file = t.folder() + "/new.csv";
    // Under umask 022 an ordinary new file would be readable by everyone, yet the export's new
    // file must still be owner-only.
    const mode_t old = ::umask(022);
    const int status = ExportCommand::run({"tarvo", "--export", file}, t.path());
    ::umask(old);
    QCOMPARE(status, 0);
    // Read and write for the owner alone; the User bits match the Owner bits because the test's
    // user owns the file.
    QCOMPARE(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);
}

QTEST_MAIN(tst_TransferExport)
#include "tst_TransferExport.moc"
