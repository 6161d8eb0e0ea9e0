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

using namespace TestSupport;

namespace {

using Rows = QList<QStringList>;

// Parses CSV text with Python's csv module in strict mode.
Rows readCsv(const QByteArray& text)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, json, sys\n"
                                 "rows = list(csv.reader(io.TextIOWrapper(sys.stdin.buffer, "
                                 "encoding='utf-8', newline=''), strict=True))\n"
                                 "print(json.dumps(rows))\n")});
    if (!python.waitForStarted())
        qFatal("python3 is missing");
    python.write(text);
    python.closeWriteChannel();
    python.waitForFinished();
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
    if (top.value("from").toString() != from || top.value("to").toString() != to ||
        top.value("per").toString() != (daily ? "day" : "month"))
        return {{QStringLiteral("BAD FRAME"), QString::fromUtf8(text.left(80))}};
    Rows rows{{"site", "address", daily ? "date" : "month", "bytes"}};
    for (const QJsonValue& site : top.value("sites").toArray()) {
        const QJsonObject s = site.toObject();
        for (const QJsonValue& period : s.value(daily ? "days" : "months").toArray()) {
            const QJsonObject p = period.toObject();
            rows << QStringList{s.value("site").toString(), s.value("address").toString(),
                                p.value(daily ? "date" : "month").toString(),
                                QString::number(p.value("bytes").toInteger())};
        }
    }
    return rows;
}

QByteArray exported(Database& db, const TransferExport::Options& options)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TransferExport::write(db, options, out);
    return out.data();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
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
    void defaultRangeIsTheLastFullMonth();
    void command_data();
    void command();
    void lockedOrUnreadableDatabase_data();
    void lockedOrUnreadableDatabase();
    void standardOutputWithoutDisplay();

private:
    void fill(TempDb& t);
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_TransferExport::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_TransferExport::init()
{
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
}

void tst_TransferExport::cleanup()
{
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
    t.addDay(1, QDate(2026, 11, 1), 1536.4);
    t.addDay(1, QDate(2026, 11, 30), 2048);
    t.addDay(2, QDate(2026, 11, 15), 7);
    t.addDay(3, QDate(2026, 11, 2), 9007199254740992.0);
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
    QCOMPARE(csv.count("\r\n"), expected.size());

    options.format = TransferExport::Format::Json;
    QCOMPARE(readJson(exported(t.db(), options), from, to, daily), expected);
}

void tst_TransferExport::defaultRangeIsTheLastFullMonth()
{
    QCOMPARE(TransferExport::defaultFrom(QDate(2026, 12, 13)), QDate(2026, 11, 1));
    QCOMPARE(TransferExport::defaultTo(QDate(2026, 12, 13)), QDate(2026, 11, 30));
    QCOMPARE(TransferExport::defaultFrom(QDate(2027, 1, 1)), QDate(2026, 12, 1));
    QCOMPARE(TransferExport::defaultTo(QDate(2024, 3, 31)), QDate(2024, 2, 29));
}

void tst_TransferExport::command_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    // Without a range, the last full month: November 2026 by the clock of init().
    QTest::newRow("defaults, csv by name") << QStringList{} << "out.csv" << 0 << 4;
    QTest::newRow("json by name") << QStringList{} << "out.json" << 0 << 4;
    QTest::newRow("format given") << QStringList{"--format", "csv"} << "out.txt" << 0 << 4;
    QTest::newRow("all sites") << QStringList{"--sites", "all"} << "out.csv" << 0 << 5;
    QTest::newRow("per month") << QStringList{"--per", "month", "--from", "2026-10-01"} << "out.csv"
                               << 0 << 4;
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
    QTest::newRow("missing folder") << QStringList{} << "missing/out.csv" << 1 << -1;
}

void tst_TransferExport::command()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fileName);
    QFETCH(int, status);
    QFETCH(int, rows);
    TempDb t;
    fill(t);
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
    QCOMPARE(ExportCommand::run(arguments, t.path()), status);
    if (status != 0) {
        if (!fileName.startsWith("missing/"))
            QCOMPARE(fileBytes(file), before);
        QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden).size(),
                 fileName.startsWith("missing/") ? 1 : 2);
        return;
    }
    const QByteArray text = fileBytes(file);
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
    QTest::newRow("held by compaction") << "locked";
    QTest::newRow("another key") << "key";
    QTest::newRow("not a database") << "garbage";
}

void tst_TransferExport::lockedOrUnreadableDatabase()
{
    QFETCH(QString, fault);
    TempDb t;
    fill(t);
    t.db().close();
    std::unique_ptr<FileLock> lock;
    if (fault == "locked") {
        lock = std::make_unique<FileLock>(t.path(), FileLock::Exclusive);
    } else if (fault == "key") {
        m_sandbox->writeIni("[General]\nDatabase%20Password=another\n");
    } else {
        QFile f(t.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    const QString file = t.folder() + "/out.csv";
    QCOMPARE(ExportCommand::run({"tarvo", "--export", file}, t.path()), 1);
    QVERIFY(!QFile::exists(file));
    m_sandbox->writeIni(QString());
}

void tst_TransferExport::standardOutputWithoutDisplay()
{
    TempDb t;
    fill(t);
    t.db().close();
    // The program looks for its database beside itself.
    const QString program = t.folder() + "/tarvo";
    QVERIFY(QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + "/tarvo", program));
    QProcess tarvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    tarvo.setProcessEnvironment(env);
    tarvo.start(program, {"--export", "-", "--sites", "all", "--per", "month", "--from",
                          "2026-10-01", "--to", "2026-11-30"});
    QVERIFY(tarvo.waitForFinished(60000));
    QCOMPARE(tarvo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tarvo.exitCode(), 0);
    const Rows rows = readCsv(tarvo.readAllStandardOutput());
    QCOMPARE(rows, (Rows{{"site", "address", "month", "bytes"},
                         {"alpha", "http://raq/alpha", "2026-10", "100"},
                         {"alpha", "http://raq/alpha", "2026-11", "3584"},
                         {"bravo", "http://raq/bravo", "2026-11", "7"},
                         {"shop, \"the\" best\nline", "http://raq/c?a=1,b=2", "2026-11",
                          "9007199254740992"}}));
}

QTEST_MAIN(tst_TransferExport)
#include "tst_TransferExport.moc"
