/*
 * Tests for Maintenance::compact and Maintenance::repair, which rewrite Tarvo.mdb through a copy
 * named Tarvo1.mdb and then put the copy in the original's place. The helpers read a whole
 * database as rows of typed values, hash files, overwrite pages and mount a small tmpfs. With them
 * each test checks that records, schema, permissions and encryption survive a rewrite, that every
 * failure leaves the folder byte for byte as it was, and that the database's name never disappears
 * from the folder. A crash test kills a helper process at spread-out moments during a compaction
 * or rekey, and then checks the records and stored keys. A last test checks the file lock that
 * keeps maintenance and a running program apart.
 */
#include "TestSupport.h"

#include "db/AppSettings.h"
#include "db/DatabaseKeys.h"
#include "db/FileLock.h"
#include "db/KeyFile.h"
#include "db/Maintenance.h"
#include "db/SiteDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestSupport;

namespace {

// Which maintenance call run() makes.
enum class Operation
{
    Compact,
    Repair
};

// How failsAndKeepsOldFile sets up the failure before it runs the operation.
enum class Situation
{
    LeftoverCopy,
    MissingFile,
    WrongPassword,
    FullDisk,
    ReadOnlyFolder,
    DamagedFile
};

// Repair returns its report; compact has none, so a default-constructed report stands in its
// place.
Maintenance::RepairReport run(Operation op, const QString& folder)
{
    if (op == Operation::Repair)
        return Maintenance::repair(QDir(folder).filePath(QStringLiteral("Tarvo.mdb")));
    Maintenance::compact(QDir(folder).filePath(QStringLiteral("Tarvo.mdb")));
    return {};
}

// SHA-256 of the file's bytes, or an empty array when the file cannot be opened, so a file missing
// both before and after still compares equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// The inode number, or 0 when stat fails; a different number later means the path now names
// another file, that is, the copy was renamed over it.
ino_t inode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Prefixes each value with its type, so integer 7 ("i:7") and text "7" ("t:7") differ; doubles
// keep 17 significant digits, so any change in a stored number shows.
QString valueText(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return QStringLiteral("i:%1").arg(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return QStringLiteral("f:%1").arg(sqlite3_column_double(st, i), 0, 'g', 17);
    // TEXT, and BLOB read as text.
    default:
        return QStringLiteral("t:") +
               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
}

// Every line of a query's result, each value with its type.
QStringList rows(Database& db, const QString& sql)
{
    // Steps to the end and resets the statement; any result other than SQLITE_DONE goes to
    // failFromEngine, so a read error part-way through is never mistaken for fewer rows.
    sqlite3_stmt* st = db.statement(sql);
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            values << valueText(st, i);
        lines << values.join(QLatin1Char('|'));
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        db.failFromEngine(rc);
    return lines;
}

QStringList tableRows(Database& db, const QString& table)
{
    // rowid is selected and sorted on, so two databases compare equal only if every row keeps its
    // rowid as well as its values.
    return rows(
        db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)));
}

// schema is sqlite_master sorted by name, tables holds every table's rows, userVersion the typed
// user_version; the defaulted == compares all three.
struct Contents
{
    QStringList schema;
    QMap<QString, QStringList> tables;
    QString userVersion;
    bool operator==(const Contents&) const = default;
};

// The whole database as the program's start-up opens it.
Contents contents(const QString& path)
{
    Database db;
    db.open(path, AppSettings::connectString());
    Contents c;
    c.schema = rows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                       "ORDER BY name"));
    for (const QString& t : db.tableNames())
        c.tables.insert(t, tableRows(db, t));
    // The single row, e.g. "i:7" after fillSites.
    c.userVersion = rows(db, QStringLiteral("PRAGMA user_version")).value(0);
    return c;
}

// Opened with the lookup's key, unlike contents, so it also works after a rekey; an intact file
// gives the single row "t:ok".
QStringList integrity(const QString& path)
{
    Database db;
    db.open(path, DatabaseKeys::connectString(path));
    return rows(db, QStringLiteral("PRAGMA integrity_check"));
}

void makeBenchDb(const QString& path, int sites, int days)
{
    // Runs the external tool named by TARVO_MAKE_BENCH_DB to make a large database; a non-zero
    // exit fails the test, though QCOMPARE only returns from this helper.
    QCOMPARE(QProcess::execute(QStringLiteral(TARVO_MAKE_BENCH_DB),
                               {path, QString::number(sites), QString::number(days)}),
             0);
}

int pageSize(const QString& path)
{
    Database db;
    db.open(path, AppSettings::connectString());
    // mid(2) strips the "i:" type prefix valueText added.
    return rows(db, QStringLiteral("PRAGMA page_size")).value(0).mid(2).toInt();
}

// Overwrites bytes inside whole pages, as a failing disk would; the pages' checks then fail.
void damagePages(const QString& path, qint64 firstPage, int count)
{
    // Page numbers count from 0: with 4096-byte pages, page 3 gets 64 bytes at offset 12388.
    const int size = pageSize(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    for (qint64 page = firstPage; page < firstPage + count; ++page) {
        QVERIFY(f.seek(page * size + 100));
        f.write(QByteArray(64, char(0xA5)));
    }
}

// A tmpfs of its own in a temporary folder; root may mount one, others skip what needs it.
class Tmpfs
{
public:
    // Mounts a tmpfs of the given size, mode 0700, over the temporary folder; on failure keeps the
    // system's error text for the skip message.
    explicit Tmpfs(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(strerror(errno));
    }
    // A lazy detach, so unmounting succeeds even if a file there is still open.
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    // Remounts read-only, after the database was copied in.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    // Members are destroyed after the destructor body, so the unmount happens before the folder is
    // removed.
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries too, so a leftover journal, copy or lock file shows.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A few sites with days, one of them with its own login, and a user version.
void fillSites(TempDb& t)
{
    t.addSite(1, QStringLiteral("one.example.com"), QStringLiteral("http://raq/one"), true);
    t.addSite(2, QStringLiteral("two.example.com"), QStringLiteral("http://raq/two"), false, true,
              QStringLiteral("http://raq/two/admin"));
    t.addSite(3, QStringLiteral("three.example.com"), QStringLiteral("http://raq/three"), true);
    // One transaction for the 120 added days.
    t.db().exec(QStringLiteral("BEGIN"));
    for (int day = 0; day < 40; ++day) {
        for (int n = 1; n <= 3; ++n)
            t.addDay(n, QDate(2001, 5, 1).addDays(day), n * 1000.5 + day);
    }
    t.db().exec(QStringLiteral("COMMIT"));
    t.setSystem(QStringLiteral("Schedule"), QStringLiteral("2:20 AM"));
    t.setSystem(QStringLiteral("Login"), QStringLiteral("admin"));
    // keepsEveryRecord expects this version after the rewrite.
    t.db().exec(QStringLiteral("PRAGMA user_version = 7"));
}

// What the crash test checks after every kill: each table's records, summed up, read with the
// key that the program's lookup finds.
QStringList fingerprint(const QString& path)
{
    Database db;
    db.open(path, DatabaseKeys::connectString(path));
    QStringList lines;
    for (const QString& t : db.tableNames()) {
        // Only site tables count; System and others are skipped.
        if (!Database::isSiteTableName(t))
            continue;
        // One line per site table: row count, total of Bytes, first and last Date, and count of
        // non-null SiteName.
        lines << t + QLatin1Char('|') +
                     rows(db, QStringLiteral("SELECT count(*), total(\"Bytes\"), min(\"Date\"), "
                                             "max(\"Date\"), count(\"SiteName\") FROM %1")
                                  .arg(quoteIdentifier(t)))
                         .join(QLatin1Char('/'));
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Situation)

class tst_Maintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    // Clears the ini, which the wrong-password rows write to.
    void cleanup() { m_sandbox->writeIni(QString()); }
    void neverRemovesTheDatabase_data();
    void neverRemovesTheDatabase();
    void keepsEveryRecord_data();
    void keepsEveryRecord();
    void failsAndKeepsOldFile_data();
    void failsAndKeepsOldFile();
    void repairsDamagedFile();
    void survivesKillAtAnyMoment_data();
    void survivesKillAtAnyMoment();
    void refusesFileInUse_data();
    void refusesFileInUse();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_Maintenance::neverRemovesTheDatabase_data()
{
    // The same compact and repair rows as keepsEveryRecord.
    keepsEveryRecord_data();
}

void tst_Maintenance::neverRemovesTheDatabase()
{
    QFETCH(Operation, op);
    TempDb t;
    fillSites(t);
    // Closed, since an open file is refused as in use.
    t.db().close();
    // Any moment without "Tarvo.mdb", however short, shows in the folder's events.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(t.folder()).constData(),
                              IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) >= 0);
    run(op, t.folder());
    QStringList removed;
    QStringList arrived;
    // Aligned for the cast to inotify_event below.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // len is 0 for events on the watched folder itself.
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            // An overflow drops events, so a missing removal would then prove nothing.
            if (e->mask & IN_Q_OVERFLOW)
                QFAIL("the folder's events overflowed");
            if (e->mask & (IN_DELETE | IN_MOVED_FROM))
                removed << name;
            if (e->mask & IN_MOVED_TO)
                arrived << name;
            // Each record is its header plus the padded name length.
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    // A rename over Tarvo.mdb shows only as its arrival; a delete or a move away would show as a
    // removal.
    QVERIFY2(!removed.contains(QStringLiteral("Tarvo.mdb")), qPrintable(removed.join(' ')));
    // The new file took the old one's place in one step.
    QVERIFY2(arrived.contains(QStringLiteral("Tarvo.mdb")), qPrintable(arrived.join(' ')));
    // The rewritten file's integrity check passes.
    QCOMPARE(integrity(t.path()), QStringList{"t:ok"});
}

void tst_Maintenance::keepsEveryRecord_data()
{
    QTest::addColumn<Operation>("op");
    QTest::newRow("compact") << Operation::Compact;
    QTest::newRow("repair") << Operation::Repair;
}

void tst_Maintenance::keepsEveryRecord()
{
    QFETCH(Operation, op);
    TempDb t;
    fillSites(t);
    // A deleted site leaves free pages behind, which the rewrite gives back.
    t.addSite(4, QStringLiteral("four.example.com"), QStringLiteral("http://raq/four"), true);
    t.db().exec(QStringLiteral("BEGIN"));
    for (int day = 0; day < 800; ++day)
        t.addDay(4, QDate(1999, 1, 1).addDays(day), day);
    t.db().exec(QStringLiteral("COMMIT"));
    t.data().dropTable(QStringLiteral("Site4"));
    t.db().close();
    // Whoever could use the old file can use the new one.
    QVERIFY(QFile::setPermissions(t.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ReadGroup));
    const Contents before = contents(t.path());
    const qint64 sizeBefore = QFileInfo(t.path()).size();

    const Maintenance::RepairReport report = run(op, t.folder());

    QCOMPARE(folderEntries(t.folder()), QStringList{"Tarvo.mdb"});
    const Contents after = contents(t.path());
    QCOMPARE(after.schema, before.schema);
    QCOMPARE(after.tables, before.tables);
    QCOMPARE(after.userVersion, QStringLiteral("i:7"));
    // The site added with its own login is among the compared rows.
    QCOMPARE(before.tables.value("Site2").first().count("t:login2"), 1);
    QCOMPARE(integrity(t.path()), QStringList{"t:ok"});
    QVERIFY2(
        QFileInfo(t.path()).size() < sizeBefore / 2,
        qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(QFileInfo(t.path()).size())));
    // An intact file gives a clean report; compact's default report must match too.
    QCOMPARE(report.skippedRows, 0);
    QCOMPARE(report.problems, QStringList());

    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(t.path()).constData(), &st), 0);
    // The copy got the old file's 0640 instead of a default mode.
    QCOMPARE(st.st_mode & 0777, 0640u);
    // Still encrypted: neither another key nor none opens it.
    for (const ConnectString& connect :
         {ConnectString{"tarvo", "other"}, ConnectString{"tarvo", QString()}}) {
        Database db;
        QVERIFY_THROWS_EXCEPTION(EngineError, db.open(t.path(), connect));
    }
}

void tst_Maintenance::failsAndKeepsOldFile_data()
{
    QTest::addColumn<Operation>("op");
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Adds one compact row and one repair row for each situation.
    const auto both = [](const char* name, Situation s, int number, const QString& text) {
        QTest::addRow("compact, %s", name) << Operation::Compact << s << number << text;
        QTest::addRow("repair, %s", name) << Operation::Repair << s << number << text;
    };
    both("leftover Tarvo1.mdb", Situation::LeftoverCopy, EngineErrors::FileStep,
         QStringLiteral("Tarvo1.mdb': File exists"));
    both("no Tarvo.mdb", Situation::MissingFile, SQLITE_CANTOPEN,
         QStringLiteral("No such file or directory"));
    both("wrong password", Situation::WrongPassword, SQLITE_NOTADB,
         QStringLiteral("file is encrypted or is not a database"));
    both("full disk", Situation::FullDisk, SQLITE_FULL, QStringLiteral("database or disk is full"));
    both("read-only folder", Situation::ReadOnlyFolder, EngineErrors::FileStep,
         QStringLiteral("Read-only file system"));
    // The export reports what failed inside it under its own number.
    QTest::newRow("compact, damaged file")
        << Operation::Compact << Situation::DamagedFile << SQLITE_ERROR
        << QStringLiteral("database disk image is malformed");
}

void tst_Maintenance::failsAndKeepsOldFile()
{
    QFETCH(Operation, op);
    QFETCH(Situation, situation);
    QFETCH(int, number);
    QFETCH(QString, text);

    QTemporaryDir plain;
    QString folder = plain.path();
    QTemporaryDir source;
    const QString made = source.filePath(QStringLiteral("Tarvo.mdb"));
    // 20 sites with 365 days each.
    makeBenchDb(made, 20, 365);
    const qint64 size = QFileInfo(made).size();
    std::unique_ptr<Tmpfs> tmpfs;
    if (situation == Situation::FullDisk || situation == Situation::ReadOnlyFolder) {
        // Room for the old file and half of its copy.
        tmpfs = std::make_unique<Tmpfs>(size + size / 2);
        if (!tmpfs->mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + tmpfs->error()));
        folder = tmpfs->path();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Tarvo.mdb"));
    const QString copy = QDir(folder).filePath(QStringLiteral("Tarvo1.mdb"));
    // The MissingFile row leaves the folder empty.
    if (situation != Situation::MissingFile)
        QVERIFY(QFile::copy(made, path));

    switch (situation) {
    case Situation::LeftoverCopy: {
        QFile leftover(copy);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("left over from an earlier try");
        break;
    }
    case Situation::WrongPassword:
        m_sandbox->writeIni(QStringLiteral("[General]\nDatabase%20Password=other\n"));
        break;
    case Situation::ReadOnlyFolder:
        // Made read-only only after the copy, so the database is in place but nothing new can be
        // written.
        QVERIFY(tmpfs->makeReadOnly());
        break;
    case Situation::DamagedFile:
        // Two pages from the file's middle page on, e.g. pages 500 and 501 of a 1000-page file.
        damagePages(path, size / pageSize(path) / 2, 2);
        break;
    case Situation::MissingFile:
    case Situation::FullDisk:
        break;
    }
    // Taken after the setup, so the leftover and damaged bytes are what must survive; a missing
    // Tarvo1.mdb hashes to an empty array.
    const QStringList entries = folderEntries(folder);
    const QByteArray databaseDigest = digest(path);
    const QByteArray copyDigest = digest(copy);

    try {
        run(op, folder);
        QFAIL("no failure");
    } catch (const EngineError& e) {
        // A row with number 0 would skip the number check.
        if (number != 0)
            QCOMPARE(e.number(), number);
        QVERIFY2(e.description().contains(text), qPrintable(e.description()));
    }
    // No file added or removed, and both files unchanged.
    QCOMPARE(folderEntries(folder), entries);
    QCOMPARE(digest(path), databaseDigest);
    QCOMPARE(digest(copy), copyDigest);
}

void tst_Maintenance::repairsDamagedFile()
{
    // Each site's days written one site after the other, so that each table has pages of its
    // own between known file sizes.
    TempDb t;
    fillSites(t);
    const int days = 600;
    QMap<int, qint64> endOfSite;
    for (int n = 1; n <= 3; ++n) {
        t.db().exec(QStringLiteral("BEGIN"));
        for (int day = 0; day < days; ++day)
            t.addDay(n, QDate(2005, 1, 1).addDays(day), n * 1e6 + day);
        t.db().exec(QStringLiteral("COMMIT"));
        // Site n's pages end near this size, so Site2's pages lie between endOfSite[1] and
        // endOfSite[2].
        endOfSite[n] = QFileInfo(t.path()).size();
    }
    t.db().close();
    const Contents before = contents(t.path());
    const int page = pageSize(t.path());
    // The middle of Site2's range as a page index, e.g. ends at 4 MiB and 6 MiB with 4096-byte
    // pages give page 1280.
    damagePages(t.path(), (endOfSite[1] + endOfSite[2]) / 2 / page, 3);

    const Maintenance::RepairReport report = Maintenance::repair(t.path());

    QCOMPARE(folderEntries(t.folder()), QStringList{"Tarvo.mdb"});
    QCOMPARE(integrity(t.path()), QStringList{"t:ok"});
    // The repair reports what it found damaged.
    QVERIFY(!report.problems.isEmpty());
    const Contents after = contents(t.path());
    QCOMPARE(after.schema, before.schema);
    QCOMPARE(after.userVersion, before.userVersion);
    // Tables outside the damaged range come through whole.
    for (const char* table : {"System", "Site1", "Site3"})
        QCOMPARE(after.tables.value(table), before.tables.value(table));
    // What is left of Site2 is exactly what stood there, in order; the rest is counted.
    const QStringList kept = after.tables.value("Site2");
    const QStringList all = before.tables.value("Site2");
    QVERIFY(report.skippedRows > 0);
    // Every Site2 row is either kept or counted as skipped.
    QCOMPARE(kept.size() + report.skippedRows, all.size());
    // Searching from after the previous match means an altered or reordered row fails.
    int from = 0;
    for (const QString& row : kept) {
        const int at = all.indexOf(row, from);
        QVERIFY2(at >= 0, qPrintable(row));
        from = at + 1;
    }
}

void tst_Maintenance::survivesKillAtAnyMoment_data()
{
    QTest::addColumn<bool>("rekey");
    QTest::addColumn<int>("sites");
    QTest::newRow("compact") << false << 350;
    // A new key is stored before the file is written anew, the old one removed only after the
    // new file took its place: the file opens with a stored key at every moment.
    QTest::newRow("rekey") << true << 120;
}

void tst_Maintenance::survivesKillAtAnyMoment()
{
    QFETCH(bool, rekey);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvo.mdb"));
    const QString copy = dir.filePath(QStringLiteral("Tarvo1.mdb"));
    QFETCH(int, sites);
    makeBenchDb(path, sites, 1095);
    // At least 50 KiB per site, so a run lasts long enough for kills to land inside it.
    QVERIFY(QFileInfo(path).size() > sites * 50 * 1024);
    const QStringList expected = fingerprint(path);
    // One fingerprint line per site table.
    QCOMPARE(expected.size(), sites);

    // Starts the helper and returns once it is about to compact.
    const auto start = [&dir, rekey](QProcess& helper) {
        QStringList args{dir.path()};
        if (rekey)
            args << QStringLiteral("--rekey");
        helper.start(QStringLiteral(TARVO_CRASH_HELPER), args);
        QVERIFY(helper.waitForReadyRead(10000));
        // The helper prints "ready" just before it starts; the wait is up to 10 seconds.
        QCOMPARE(helper.readLine().trimmed(), QByteArray("ready"));
    };

    // One whole compaction tells how long one takes here.
    QProcess whole;
    QElapsedTimer timer;
    start(whole);
    timer.start();
    QVERIFY(whole.waitForFinished(60000));
    // Microseconds, from "ready" to exit.
    const qint64 duration = timer.nsecsElapsed() / 1000;
    QCOMPARE(whole.exitCode(), 0);
    QCOMPARE(fingerprint(path), expected);
    const auto storedKeys = [&path]() { return KeyFile().keys(DatabaseKeys::entryName(path)); };
    // After a whole rekey, one key is stored and the built-in key no longer opens the file.
    if (rekey) {
        QCOMPARE(storedKeys().size(), 1);
        Database builtIn;
        QVERIFY_THROWS_EXCEPTION(EngineError, builtIn.open(path, AppSettings::connectString()));
    }

    // Kills spread over the compaction and past its end, with room for runs slower than the
    // first.
    // A loaded machine can make later runs slower than the first: then the kills go on,
    // later and later, until one lands after a replacement.
    const int runs = 30;
    int leftovers = 0;
    int replaced = 0;
    int i = 0;
    // At least 30 kills; up to 30 more while none has yet landed after a replacement.
    for (; i < runs || (replaced == 0 && i < runs + 30); ++i) {
        const ino_t old = inode(path);
        QProcess helper;
        start(helper);
        // Kill i lands at i/18 of the measured time: kills 0 to 18 cover the run and 19 to 29 fall
        // up to about 1.6 times past its end; for 900 ms, kill 9 comes at 450 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(duration * i / 18));
        helper.kill();
        QVERIFY(helper.waitForFinished(10000));

        // Whatever the moment of the kill, the lookup's key opens the file and every record is
        // there.
        QCOMPARE(fingerprint(path), expected);
        if (rekey) {
            QCOMPARE(DatabaseKeys::find(path).source, DatabaseKeys::Source::KeyFile);
            // The new key and the one the file still opens with, never more.
            QVERIFY(storedKeys().size() <= 2);
        }
        // A partial copy is counted and removed, since a leftover Tarvo1.mdb would stop the next
        // run.
        if (QFile::exists(copy)) {
            ++leftovers;
            QVERIFY(QFile::remove(copy));
        }
        // A new inode means the kill came after the copy replaced the file.
        if (inode(path) != old)
            ++replaced;
        QCOMPARE(folderEntries(dir.path()), QStringList{"Tarvo.mdb"});
    }
    qInfo("%d kills, compaction %lld ms: %d left a partial copy, %d after the replacement", i,
          duration / 1000, leftovers, replaced);
    // Both outcomes must have been seen, or the kills missed the window the test is about.
    QVERIFY(leftovers > 0);
    QVERIFY(replaced > 0);
    QCOMPARE(integrity(path), QStringList{"t:ok"});
}

void tst_Maintenance::refusesFileInUse_data()
{
    QTest::addColumn<Operation>("op");
    QTest::newRow("compact") << Operation::Compact;
    QTest::newRow("repair") << Operation::Repair;
}

void tst_Maintenance::refusesFileInUse()
{
    QFETCH(Operation, op);
    // t's connection stays open and stands for another running copy of the program.
    TempDb t;
    fillSites(t);
    // Another running copy of the program still has the file open: replacing it would leave
    // that copy writing into a file that is gone.
    const QByteArray before = [&]() {
        QFile f(t.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    try {
        run(op, t.folder());
        QFAIL("the file in use was replaced");
    } catch (const EngineError& e) {
        // The refusal is reported as SQLITE_BUSY.
        QCOMPARE(e.number(), SQLITE_BUSY);
        QVERIFY2(e.description().contains(QStringLiteral("another running copy")),
                 qPrintable(e.description()));
    }
    // Nothing added, and the file's bytes unchanged.
    QCOMPARE(folderEntries(t.folder()), QStringList{"Tarvo.mdb"});
    QFile f(t.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();

    // And a program starting while the file is being replaced is told so.
    {
        // Its own connection closed first, then the lock held as maintenance would hold it.
        t.db().close();
        const FileLock alone(t.path(), FileLock::Exclusive);
        Database db;
        try {
            db.open(t.path(), AppSettings::connectString());
            QFAIL("the file opened while it was locked for maintenance");
        } catch (const EngineError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("being compacted or repaired")),
                     qPrintable(e.description()));
        }
    }
    // The lock was released at the end of the block, so maintenance now runs.
    run(op, t.folder());
    QCOMPARE(integrity(t.path()), QStringList{"t:ok"});
}

QTEST_GUILESS_MAIN(tst_Maintenance)
#include "tst_Maintenance.moc"
