/*
 * Tests the encrypted site database: creating a new file, numbering the Site<n> tables, adding
 * login fields, and the external setup program and sqlcipher shell. Most tests build a TempDb, add
 * site tables with addSite, and check the result through SiteDatabase's static queries or a
 * DataControl cursor. setupCommand and configuredPasswords run the setup program and check its
 * exit codes. They then open the new files with different connect strings to show which password
 * encrypted each one. The settings sandbox is shared by all tests, so a password written into it
 * carries over to later tests unless it is removed.
 */
#include "TestSupport.h"

#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/DatabaseKeys.h"
#include "db/Maintenance.h"
#include "db/SiteDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace TestSupport;

class tst_SiteDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void newDatabase();
    void newDatabaseRefusesExistingFile();
    void tableExists();
    void numbering_data();
    void numbering();
    void countIgnoresStrayTables();
    void siteNumbersAscend();
    void siteTableFields();
    void addMissingLoginFields_data();
    void addMissingLoginFields();
    void setupCommand();
    void configuredPasswords_data();
    void configuredPasswords();
    void sqlcipherShell();

private:
    // Created in initTestCase; setupCommand writes its settings file and configuredPasswords
    // removes it again.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_SiteDatabase::newDatabase()
{
    TempDb t;
    // A new file holds only System, so there are no sites and the first free number is 1.
    QCOMPARE(t.db().tableNames(), QStringList{"System"});
    QCOMPARE(SiteDatabase::siteCount(t.db()), 0);
    QCOMPARE(SiteDatabase::firstFreeSiteNumber(t.db()), 1);
    DataControl& d = t.data();
    d.selectTable("System");
    const QStringList expected{"Blank", "True", "LAN", "Blank", "no", "no", "Blank", "Blank"};
    QStringList values;
    // Field values are gathered in fieldNames order, so both the names and the defaults are
    // checked by position.
    for (const QString& f : d.fieldNames())
        values << d.field(f).toString();
    QCOMPARE(d.fieldNames(), (QStringList{"Schedule", "Gridlines", "ISPChecked", "ISP", "Discon",
                                          "Minimized", "Login", "Password"}));
    QCOMPARE(values, expected);
    // Moving past the single default record reaches eof, which shows System holds exactly one row.
    d.moveNext();
    QVERIFY(d.eof());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(t.path()).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits, and these must allow read and write for
    // the owner alone.
    QCOMPARE(st.st_mode & 0777, 0600u);
}

void tst_SiteDatabase::newDatabaseRefusesExistingFile()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    // createNewDatabase throws when the path already exists; reopening afterwards shows that Site1
    // survived, so the file was not replaced.
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             SiteDatabase::createNewDatabase(t.path(), testPassword()));
    t.reopen();
    QVERIFY(SiteDatabase::TableExists(t.db(), "Site1"));
}

void tst_SiteDatabase::tableExists()
{
    TempDb t;
    t.addSite(2, "two", "http://b/", true);
    QVERIFY(SiteDatabase::TableExists(t.db(), "Site2"));
    QVERIFY(SiteDatabase::TableExists(t.db(), "System"));
    // An empty table name counts as existing.
    QVERIFY(SiteDatabase::TableExists(t.db(), ""));
    QVERIFY(!SiteDatabase::TableExists(t.db(), "Site1"));
    t.db().close();
    // Once the database is closed, TableExists reports even an existing table as absent.
    QVERIFY(!SiteDatabase::TableExists(t.db(), "Site2"));
}

void tst_SiteDatabase::numbering_data()
{
    // The first free number is the lowest positive number that is not in use. For example, with 3
    // and 4 taken it gives 1, then 2, then 5.
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QList<int>>("nextNumbers");
    QTest::newRow("empty") << QList<int>{} << QList<int>{1, 2, 3};
    QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << QList<int>{4};
    QTest::newRow("2 and 3") << QList<int>{2, 3} << QList<int>{1, 4};
    QTest::newRow("3 and 4") << QList<int>{3, 4} << QList<int>{1, 2, 5};
    QTest::newRow("1 and 3") << QList<int>{1, 3} << QList<int>{2, 4};
}

void tst_SiteDatabase::numbering()
{
    QFETCH(QList<int>, existing);
    QFETCH(QList<int>, nextNumbers);
    TempDb t;
    for (int n : existing)
        t.addSite(n, QString("site %1").arg(n), "http://x/", true);
    // Each round adds the number it was just given, so the next round sees that number as taken.
    // The count must grow by exactly one.
    for (int expected : nextNumbers) {
        const int count = SiteDatabase::siteCount(t.db());
        const int n = SiteDatabase::firstFreeSiteNumber(t.db());
        QCOMPARE(n, expected);
        t.addSite(n, "new", "http://new/", true);
        QCOMPARE(SiteDatabase::siteCount(t.db()), count + 1);
    }
}

void tst_SiteDatabase::countIgnoresStrayTables()
{
    TempDb t;
    t.addSite(2, "two", "http://b/", true);
    t.db().exec("CREATE TABLE Notes (x TEXT)");
    t.db().exec("CREATE TABLE Site02 (x TEXT)");
    // Four tables: System, Site2, Notes and Site02. Only Site2 counts as a site; neither the
    // unrelated name nor the zero-padded one does.
    QCOMPARE(t.db().tableCount(), 4);
    QCOMPARE(SiteDatabase::siteCount(t.db()), 1);
    QCOMPARE(SiteDatabase::siteNumbers(t.db()), QList<int>{2});
    QCOMPARE(SiteDatabase::firstFreeSiteNumber(t.db()), 1);
}

void tst_SiteDatabase::siteNumbersAscend()
{
    TempDb t;
    // Made out of order, and with numbers whose texts would sort otherwise.
    for (int n : {10, 2, 33, 1, 9})
        t.addSite(n, QStringLiteral("site %1").arg(n), "http://raq/", true);
    // Numbers sort as integers; a text sort would put 10 before 2 and 33 before 9.
    QCOMPARE(SiteDatabase::siteNumbers(t.db()), (QList<int>{1, 2, 9, 10, 33}));
}

void tst_SiteDatabase::siteTableFields()
{
    TempDb t;
    // The fifth addSite argument adds Login and Pass between Bytes and Checked.
    t.addSite(1, "admin", "http://a/", true, false);
    t.addSite(2, "user", "http://b/", true, true);
    t.data().selectTable("Site1");
    QCOMPARE(t.data().fieldNames(),
             (QStringList{"SiteName", "URL", "Date", "Bytes", "Checked", "Indiv"}));
    t.data().selectTable("Site2");
    QCOMPARE(t.data().fieldNames(), (QStringList{"SiteName", "URL", "Date", "Bytes", "Login",
                                                 "Pass", "Checked", "Indiv"}));
    // The record made by addSite for site 2 holds login2.
    QCOMPARE(t.data().field("Login").toString(), QStringLiteral("login2"));
}

namespace {
QString setupTool()
{
    // Path of the setup program inside the directory named by TARVO_BUILD_DIR; if the variable is
    // unset, this is just "/tarvo-setup".
    return qEnvironmentVariable("TARVO_BUILD_DIR") + "/tarvo-setup";
}
} // namespace

void tst_SiteDatabase::setupCommand()
{
    SettingsSandbox& sandbox = *m_sandbox;
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarvo.mdb");
    // Exit code 0 means the file was made; a second run on the same path gives 1 and leaves the
    // file alone.
    QCOMPARE(QProcess::execute(setupTool(), {file}), 0);
    QCOMPARE(QProcess::execute(setupTool(), {file}), 1); // never overwrites

    // Without the setting the file has a key of its own: the built-in key does not open it.
    Database db;
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(file, ConnectString{"tarvo", "qmPlurex"}));
    // DatabaseKeys::connectString derives the key that belongs to this file.
    db.open(file, DatabaseKeys::connectString(file));
    DataControl d(db);
    d.selectTable("System");
    QCOMPARE(d.field("ISPChecked").toString(), QStringLiteral("LAN"));
    QCOMPARE(SiteDatabase::siteCount(db), 0);

    // The option writes Installation Type into the sandbox settings file. An unknown type exits
    // with 2 and keeps the earlier value.
    QCOMPARE(QProcess::execute(setupTool(), {"--installation-type", "Admin"}), 0);
    QCOMPARE(AppSettings::installType(), QStringLiteral("Admin"));
    QVERIFY(QFileInfo::exists(sandbox.settingsFile()));
    QCOMPARE(QProcess::execute(setupTool(), {"--installation-type", "Root"}), 2);
    QCOMPARE(AppSettings::installType(), QStringLiteral("Admin"));

    // A configured password encrypts new files with that password.
    sandbox.writeIni("[General]\nDatabase%20Password=other secret\n");
    const QString second = dir.filePath("Second.mdb");
    QCOMPARE(QProcess::execute(setupTool(), {second}), 0);
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(second, ConnectString{"tarvo", "qmPlurex"}));
    db.open(second, AppSettings::connectString());
    QVERIFY(db.isOpen());
}

void tst_SiteDatabase::configuredPasswords_data()
{
    // The value as written in the settings file; empty "password": refused.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("password");
    // Passwords containing connect-string separators must reach the key unchanged. For example,
    // x;pwd=y;uid=z is used whole and not parsed into extra fields.
    QTest::newRow("comma") << "ab,cd"
                           << "ab,cd";
    QTest::newRow("semicolon") << "ab;cd"
                               << "ab;cd";
    QTest::newRow("connect string inside") << "x;pwd=y;uid=z"
                                           << "x;pwd=y;uid=z";
    QTest::newRow("quoted") << "\"ab;cd\""
                            << "ab;cd";
    // An empty written value must make setup refuse.
    QTest::newRow("empty") << "" << QString();
}

// Setup, the program's opening, compaction and repair all use the same configured password.
void tst_SiteDatabase::configuredPasswords()
{
    QFETCH(QString, written);
    QFETCH(QString, password);
    m_sandbox->writeIni("[General]\nDatabase%20Password=" + written + "\n");
    // Removes the settings file on every return, including the early one and any failed check, so
    // later tests see no configured password.
    const auto useDefault = qScopeGuard([this] { QFile::remove(m_sandbox->settingsFile()); });
    QTemporaryDir dir;
    const QString file = dir.filePath("Tarvo.mdb");
    QProcess setup;
    setup.start(setupTool(), {file});
    QVERIFY(setup.waitForFinished());
    // On refusal, setup exits with 1, stderr names the setting, no file is made, and opening
    // through connectString throws.
    if (password.isEmpty()) {
        QCOMPARE(setup.exitCode(), 1);
        QVERIFY2(setup.readAllStandardError().contains("\"Database Password\""),
                 "the error names the setting");
        QVERIFY(!QFileInfo::exists(file));
        Database db;
        QVERIFY_THROWS_EXCEPTION(EngineError, db.open(file, AppSettings::connectString()));
        return;
    }
    QCOMPARE(setup.exitCode(), 0);
    Database db;
    // Neither the built-in password nor "ab", a prefix of the configured one, opens the file.
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(file, ConnectString{"tarvo", "qmPlurex"}));
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(file, ConnectString{"tarvo", "ab"}));
    db.open(file, ConnectString{"tarvo", password});
    // A table gives compaction and repair content to keep. Reopening with
    // AppSettings::connectString then shows that both kept the same key.
    db.createTable("Site1", SiteDatabase::siteTableFields(false));
    db.close();
    Maintenance::compact(file);
    QCOMPARE(Maintenance::repair(file).problems, QStringList());
    db.open(file, AppSettings::connectString());
    QVERIFY(SiteDatabase::TableExists(db, "Site1"));
}

void tst_SiteDatabase::sqlcipherShell()
{
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    // The test is skipped when no sqlcipher shell is on the PATH.
    TARVO_REQUIRE_TOOL(!shell.isEmpty(), "the sqlcipher shell");
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.db().close();
    // The script is fed on stdin, and closing the write channel lets the shell see end of input
    // and exit. Stdout and stderr come back joined into one text.
    const auto run = [&](const QString& script) {
        QProcess p;
        p.start(shell, {t.path()});
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    const QString ok = run("PRAGMA key='qmPlurex';\nSELECT Schedule, Minimized FROM "
                           "System;\nSELECT SiteName FROM Site1;\n");
    QVERIFY2(ok.contains("Blank|no") && ok.contains("one"), qPrintable(ok));
    // Without a key, the shell can only report that the file is not a database or is encrypted.
    const QString without = run("SELECT count(*) FROM System;\n");
    QVERIFY2(without.contains("not a database") || without.contains("encrypted"),
             qPrintable(without));
}

void tst_SiteDatabase::addMissingLoginFields_data()
{
    QTest::addColumn<bool>("withLogin");
    QTest::addColumn<bool>("refused");
    // The last row uses the same old table as the first, but with writes refused.
    QTest::newRow("old table") << false << false;
    QTest::newRow("has them") << true << false;
    QTest::newRow("read-only database") << false << true;
}

// An old site table gets Login and Pass with its record kept; a refusal adds neither.
void tst_SiteDatabase::addMissingLoginFields()
{
    QFETCH(bool, withLogin);
    QFETCH(bool, refused);
    TempDb t;
    t.addSite(1, "one", "http://raq/1", true, withLogin);
    // A day record with 1024 bytes checks that the existing data survives the table change.
    t.addDay(1, QDate(2001, 7, 5), 1024);
    DataControl& data = t.data();
    data.selectTable("Site1");
    const int before = data.fieldNames().size();
    if (refused) {
        t.db().exec(QStringLiteral("PRAGMA query_only = 1"));
        QVERIFY_THROWS_EXCEPTION(
            EngineError, SiteDatabase::addMissingLoginFields(data, QStringLiteral("Site1")));
        t.db().exec(QStringLiteral("PRAGMA query_only = 0"));
        data.selectTable("Site1");
        QCOMPARE(data.fieldNames().size(), before);
        QVERIFY(!SiteDatabase::hasLoginFields(data));
        return;
    }
    // The same cursor sees the new fields without reselecting the table.
    SiteDatabase::addMissingLoginFields(data, QStringLiteral("Site1"));
    // The cursor knows the fields at once, and they take a login.
    QVERIFY(SiteDatabase::hasLoginFields(data));
    // An old table gains exactly two fields; a table that already has them stays the same size.
    QCOMPARE(data.fieldNames().size(), withLogin ? before : before + 2);
    QCOMPARE(data.field("SiteName").toString(), QStringLiteral("one"));
    QCOMPARE(data.field("Bytes").toDouble(), 1024.0);
    data.edit();
    data.setField("Login", "owner");
    data.setField("Pass", "pw");
    data.update();
    // Reopening the file shows that the login was written to disk.
    t.reopen();
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Login").toString(), QStringLiteral("owner"));
    // The same limits as a new table's: an empty login is refused.
    t.data().edit();
    t.data().setField("Login", "");
    QVERIFY_THROWS_EXCEPTION(EngineError, t.data().update());
    // Drops the refused edit.
    t.data().cancelUpdate();
}

QTEST_GUILESS_MAIN(tst_SiteDatabase)
#include "tst_SiteDatabase.moc"
