/*
 * Tests for DatabaseKeys: how a new database gets a random key of its own, which store that key
 * goes to (the Database Password setting, the keyring or the per-user key file), and how the
 * lookup finds it again. Every test runs against a fake keyring whose shared state init()
 * recreates, locked, before each test, and inside a settings sandbox. cleanup() removes the key
 * file and every file in the temporary folder, so the next test, which reuses the same names,
 * starts with no stored keys. The helpers write and read one site row through a given key, so a
 * wrong key shows up as an EngineError or a differing row. Further tests cover rekeying, key files
 * or keyrings that cannot be used, and exporting and importing a key, each checking that a refusal
 * leaves the files and stored keys as they were.
 */
#include "FakeKeyring.h"
#include "TestSupport.h"

#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/DatabaseKeys.h"
#include "db/KeyFile.h"
#include "db/SiteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace TestSupport;
using DatabaseKeys::Source;

// Lets Source serve as a QTest data column in lookupOrder_data and be read back with QFETCH.
Q_DECLARE_METATYPE(DatabaseKeys::Source)

namespace {

// Returns the permission bits of a path, including setuid, setgid and sticky, or -1 when stat
// fails, so a missing file never matches an expected mode such as 0600.
int mode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The keys the default key file holds for a database, found under the same entry name DatabaseKeys
// uses; an empty list when there are none.
QStringList fileKeys(const QString& database)
{
    return KeyFile().keys(DatabaseKeys::entryName(database));
}

// Opens with what the program's lookup finds, and adds a site so that contents can be compared.
QString firstSiteName(const QString& database)
{
    Database db;
    db.open(database, DatabaseKeys::connectString(database));
    DataControl data(db);
    // With the single row that addSite wrote, the current row is that site, so a matching name
    // proves both sides used the same key.
    data.selectTable(QStringLiteral("Site1"));
    return data.field(QStringLiteral("SiteName")).toString();
}

// Creates Site1 and one row with a known name using the given connect string; firstSiteName then
// reads it back through the lookup, and the two agree only if the lookup found the key the file
// was written with.
void addSite(const QString& database, const ConnectString& connect)
{
    Database db;
    db.open(database, connect);
    db.createTable(QStringLiteral("Site1"), SiteDatabase::siteTableFields(false));
    DataControl data(db);
    data.selectTable(QStringLiteral("Site1"));
    data.addNew();
    data.setField(QStringLiteral("SiteName"), QStringLiteral("one.example.com"));
    data.update();
}

// Asserts that this connect string cannot open the file, used to prove that the built-in key or
// another database's key no longer works.
void openFails(const QString& database, const ConnectString& connect)
{
    Database db;
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(database, connect));
}

} // namespace

class tst_DatabaseKeys : public QObject
{
    Q_OBJECT

private slots:
    // One sandbox for the whole run keeps every test's settings out of the user's own; cleanup
    // only empties its ini.
    void initTestCase() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void init();
    void cleanup();
    void newDatabaseHasKeyOfItsOwn();
    void sqlcipherShellWithBuiltInKeyFails();
    void lookupOrder_data();
    void lookupOrder();
    void unreadableKeyringIsNeverPassedOver_data();
    void unreadableKeyringIsNeverPassedOver();
    void refusingKeyringLeavesKeyInFile();
    void keyFileRefused_data();
    void keyFileRefused();
    void rekeyMovesBuiltInFileToItsOwnKey();
    void failedRekeyKeepsOldKey();
    void rekeyNeverLeavesFileWithoutStoredKey();
    void exportImportRoundTrip();
    void importRefuses_data();
    void importRefuses();
    void exportRefuses();

private:
    // The first key stored in the key file for the database, or an empty string when there is
    // none, since QStringList::value gives a default past the end.
    QString keyOf(const QString& database) { return fileKeys(database).value(0); }

    std::unique_ptr<SettingsSandbox> m_sandbox;
    // Shared with every FakeKeyring the factory builds, so a test can set locked, refusesReads,
    // refusesWrites or absent, and read entries, writes and onChange, around calls into
    // DatabaseKeys.
    std::shared_ptr<FakeKeyring::State> m_keyring;
    // One folder for the whole run; cleanup empties it but keeps the folder.
    QTemporaryDir m_dir;
};

void tst_DatabaseKeys::init()
{
    // A fresh state per test, so keyring entries and write counts never carry over.
    m_keyring = std::make_shared<FakeKeyring::State>();
    // Locked by default, so unless a test unlocks it, new keys go to the key file.
    m_keyring->locked = true;
    // The lambda captures the shared_ptr by value, so every keyring DatabaseKeys creates sees the
    // state the test changes.
    DatabaseKeys::setKeyringFactory(
        [state = m_keyring]() { return std::make_unique<FakeKeyring>(state); });
}

void tst_DatabaseKeys::cleanup()
{
    // An empty ini drops any Database Password setting a test wrote, such as lookupOrder's first
    // row.
    m_sandbox->writeIni(QString());
    // Every test reuses the name Tarvo.mdb, so a key left in the key file would be found by the
    // next test.
    QFile::remove(KeyFile::defaultFileName());
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void tst_DatabaseKeys::newDatabaseHasKeyOfItsOwn()
{
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    // createNew returns a description of where the key went; with the keyring locked it names the
    // key file.
    const QString place = DatabaseKeys::createNew(path);
    QVERIFY2(place.contains(KeyFile::defaultFileName()), qPrintable(place));

    // The key file: for the user only, one entry naming the database, one 256-bit key.
    QCOMPARE(mode(KeyFile::defaultFileName()), 0600);
    // The folder holding the key file must be closed to others as well as the file.
    QCOMPARE(mode(QFileInfo(KeyFile::defaultFileName()).absolutePath()), 0700);
    QFile file(KeyFile::defaultFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The entry names the database by its path as written on disk.
    QVERIFY(file.readAll().contains(QFile::encodeName(path)));
    QCOMPARE(fileKeys(path).size(), 1);
    QVERIFY(KeyStore::isKey(keyOf(path)));

    // The built-in key from the settings must fail, because the file is encrypted with its own
    // key.
    openFails(path, AppSettings::connectString());
    // find returns both where the key came from and the connect string to open with.
    const DatabaseKeys::Found found = DatabaseKeys::find(path);
    QCOMPARE(found.source, Source::KeyFile);
    Database db;
    db.open(path, found.connect);
    // A new database holds no sites.
    QCOMPARE(SiteDatabase::siteCount(db), 0);
    db.close();

    // Two databases, two keys.
    const QString second = m_dir.filePath(QStringLiteral("Second.mdb"));
    DatabaseKeys::createNew(second);
    QVERIFY(keyOf(second) != keyOf(path));
    // The first database's key, passed through engineKey as the program passes it, must not open
    // the second.
    openFails(second, ConnectString{QStringLiteral("tarvo"), DatabaseKeys::engineKey(keyOf(path))});

    // An existing file is never touched, nor its key.
    QVERIFY_THROWS_EXCEPTION(EngineError, DatabaseKeys::createNew(path));
    // The failed createNew did not add a second key for the same path.
    QCOMPARE(fileKeys(path).size(), 1);
    // The original key still opens the file.
    db.open(path, DatabaseKeys::connectString(path));
}

void tst_DatabaseKeys::sqlcipherShellWithBuiltInKeyFails()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // Skips the test where the sqlcipher shell is not installed.
    TARVO_REQUIRE_TOOL(!shell.isEmpty(), "the sqlcipher shell");
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    const auto run = [&](const QString& key) {
        QProcess p;
        p.start(shell, {path});
        p.write(QStringLiteral("PRAGMA key = \"%1\";\nSELECT Schedule FROM System;\n")
                    .arg(key)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    // With the built-in password the shell must fail; either wording counts as a refusal.
    const QString builtIn = run(QLatin1String(AppSettings::DefaultDatabasePassword));
    QVERIFY2(builtIn.contains(QStringLiteral("not a database")) ||
                 builtIn.contains(QStringLiteral("encrypted")),
             qPrintable(builtIn));
    // The stored key is what opens it, there as in the program.
    QVERIFY(run(DatabaseKeys::engineKey(keyOf(path))).contains(QStringLiteral("Blank")));
}

void tst_DatabaseKeys::lookupOrder_data()
{
    // Where the database's key is put, and where the lookup is to find it.
    QTest::addColumn<bool>("setting");
    // keyringUnlocked decides whether the fake keyring can take the key; expected is the store
    // createNew must use and find must report.
    QTest::addColumn<bool>("keyringUnlocked");
    QTest::addColumn<Source>("expected");
    // The setting wins even with an unlocked keyring.
    QTest::newRow("the setting before every store") << true << true << Source::Setting;
    QTest::newRow("the keyring when it is unlocked") << false << true << Source::Keyring;
    QTest::newRow("the key file without a keyring") << false << false << Source::KeyFile;
}

void tst_DatabaseKeys::lookupOrder()
{
    QFETCH(bool, setting);
    QFETCH(bool, keyringUnlocked);
    QFETCH(Source, expected);
    if (setting)
        m_sandbox->writeIni(QStringLiteral("[General]\nDatabase%20Password=admin's own\n"));
    m_keyring->locked = !keyringUnlocked;
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    // Exactly one store holds the new key: one keyring entry only in the Keyring row, one key file
    // key only in the KeyFile row, and neither in the Setting row.
    QCOMPARE(m_keyring->entries.size(), expected == Source::Keyring ? 1 : 0);
    QCOMPARE(fileKeys(path).size(), expected == Source::KeyFile ? 1 : 0);
    QCOMPARE(DatabaseKeys::find(path).source, expected);
    // Written and read back through the lookup's connect string, so a wrong store fails here.
    addSite(path, DatabaseKeys::connectString(path));
    QCOMPARE(firstSiteName(path), QStringLiteral("one.example.com"));

    // Every file made before keeps opening with the built-in key.
    if (!setting) {
        const QString old = m_dir.filePath(QStringLiteral("Old.mdb"));
        // A file made this older way has no stored key, so find falls back to BuiltIn.
        SiteDatabase::createNewDatabase(old, testPassword());
        QCOMPARE(DatabaseKeys::find(old).source, Source::BuiltIn);
        QVERIFY(DatabaseKeys::usesBuiltInKey(old));
        QVERIFY(!DatabaseKeys::usesBuiltInKey(path));
    }
}

void tst_DatabaseKeys::unreadableKeyringIsNeverPassedOver_data()
{
    // Two ways the keyring holds the key but cannot give it: locked, or unlocked but refusing
    // reads.
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("gone mid-run") << false;
}

// The key is in the keyring, which cannot be read now: the user is told so, and the file is
// neither opened with the built-in key nor given another.
void tst_DatabaseKeys::unreadableKeyringIsNeverPassedOver()
{
    QFETCH(bool, locked);
    // Unlocked while the database is made, so its key goes into the keyring.
    m_keyring->locked = false;
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    QCOMPARE(m_keyring->entries.size(), 1);
    m_keyring->locked = locked;
    // refusesReads only in the second row, where the keyring is unlocked.
    m_keyring->refusesReads = !locked;
    try {
        DatabaseKeys::find(path);
        QFAIL("a database whose key cannot be read was given a key");
    } catch (const EngineError& e) {
        // The error names the database and says which of the two cases happened.
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
        QVERIFY2(e.description().contains(locked ? QStringLiteral("locked")
                                                 : QStringLiteral("disappeared")),
                 qPrintable(e.description()));
    }
    // rekey is refused too, since it would need the key it cannot read.
    QVERIFY_THROWS_EXCEPTION(EngineError, DatabaseKeys::rekey(path));
    // Nothing was lost or added: one key still in the keyring, none in the key file.
    QCOMPARE(m_keyring->entries.value(DatabaseKeys::entryName(path)).size(), 1);
    QVERIFY(fileKeys(path).isEmpty());
    m_keyring->locked = false;
    m_keyring->refusesReads = false;
    // Once readable again, the same stored key is found in the keyring.
    QCOMPARE(DatabaseKeys::find(path).source, Source::Keyring);
}

void tst_DatabaseKeys::refusingKeyringLeavesKeyInFile()
{
    m_keyring->locked = false;
    // Unlocked but refusing writes: createNew falls back to the key file and names it in what it
    // returns.
    m_keyring->refusesWrites = true;
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    QVERIFY(DatabaseKeys::createNew(path).contains(KeyFile::defaultFileName()));
    QVERIFY(m_keyring->entries.isEmpty());
    QCOMPARE(DatabaseKeys::find(path).source, Source::KeyFile);
}

void tst_DatabaseKeys::keyFileRefused_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // A well-formed file with no entries, so the first three rows fail only on their mode.
    const QByteArray valid = R"({"databases": []})";
    // Any read or write bit for group or others refuses the file.
    QTest::newRow("world readable") << 0644 << valid << "others may read or change it";
    QTest::newRow("group readable") << 0640 << valid << "others may read or change it";
    QTest::newRow("group writable") << 0620 << valid << "others may read or change it";
    QTest::newRow("not JSON") << 0600 << QByteArray("key=abc\n") << "is damaged";
    QTest::newRow("short key") << 0600
                               << QByteArray(
                                      R"({"databases": [{"database": "/x.mdb", "keys": ["abc"]}]})")
                               << "is damaged";
    // The key has full length; the only fault is the relative database path.
    QTest::newRow("relative path")
        << 0600
        << QByteArray(R"({"databases": [{"database": "x.mdb", "keys": [")") + QByteArray(64, 'a') +
               "\"]}]}"
        << "is damaged";
    // One byte past KeyFile::LargestFile.
    QTest::newRow("too large") << 0600 << QByteArray(KeyFile::LargestFile + 1, ' ')
                               << "larger than 4 MiB";
}

void tst_DatabaseKeys::keyFileRefused()
{
    QFETCH(int, fileMode);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    // Made with the built-in key, so falling back to that key would succeed, which is exactly what
    // must not happen.
    SiteDatabase::createNewDatabase(path, testPassword());
    const QString keyFile = KeyFile::defaultFileName();
    // The key file's folder may not exist yet in a fresh sandbox.
    QVERIFY(QDir().mkpath(QFileInfo(keyFile).absolutePath()));
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // chmod after writing, so the file has exactly the row's mode whatever the umask.
    QCOMPARE(::chmod(QFile::encodeName(keyFile).constData(), mode_t(fileMode)), 0);

    // Neither opened with the built-in key past the refused file, nor given a new key.
    for (const auto& step :
         {std::function<void()>([&] { DatabaseKeys::find(path); }),
          std::function<void()>([&] { DatabaseKeys::rekey(path); }), std::function<void()>([&] {
              // createNew must not even make the database file while the key file is refused.
              DatabaseKeys::createNew(m_dir.filePath(QStringLiteral("N.mdb")));
          })}) {
        try {
            step();
            QFAIL("the refused key file was used");
        } catch (const EngineError& e) {
            QVERIFY2(e.description().contains(keyFile), qPrintable(e.description()));
            QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
        }
    }
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("N.mdb"))));
    // The refused key file keeps its mode and bytes.
    QCOMPARE(mode(keyFile), fileMode);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    Database db;
    // The database itself is untouched: the built-in key still opens it.
    db.open(path, AppSettings::connectString());
}

void tst_DatabaseKeys::rekeyMovesBuiltInFileToItsOwnKey()
{
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    SiteDatabase::createNewDatabase(path, testPassword());
    // A site written with the built-in key, so the contents can be compared after the rewrite.
    addSite(path, AppSettings::connectString());
    QVERIFY(DatabaseKeys::usesBuiltInKey(path));

    // The keyring is still locked here, so the new key goes to the key file.
    QVERIFY(DatabaseKeys::rekey(path).contains(KeyFile::defaultFileName()));
    openFails(path, AppSettings::connectString());
    QCOMPARE(DatabaseKeys::find(path).source, Source::KeyFile);
    QCOMPARE(firstSiteName(path), QStringLiteral("one.example.com"));
    // The rewritten file is for the owner only.
    QCOMPARE(mode(path), 0600);
    const QString first = keyOf(path);

    // Once more, now from its own key into the keyring: the old key is gone from the file.
    m_keyring->locked = false;
    DatabaseKeys::rekey(path);
    QCOMPARE(DatabaseKeys::find(path).source, Source::Keyring);
    // Moving to the keyring removes the key file's entry rather than leaving a second copy.
    QVERIFY(fileKeys(path).isEmpty());
    QCOMPARE(m_keyring->entries.value(DatabaseKeys::entryName(path)).size(), 1);
    // The first own key no longer opens it.
    openFails(path, ConnectString{QStringLiteral("tarvo"), DatabaseKeys::engineKey(first)});
    QCOMPARE(firstSiteName(path), QStringLiteral("one.example.com"));
    // No copy or other file is left beside the database.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"Tarvo.mdb"});
}

void tst_DatabaseKeys::failedRekeyKeepsOldKey()
{
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    const QString key = keyOf(path);
    // A copy left over by an earlier failure stops the rewrite.
    QFile leftover(m_dir.filePath(QStringLiteral("Tarvo1.mdb")));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QVERIFY_THROWS_EXCEPTION(EngineError, DatabaseKeys::rekey(path));
    // The key file still holds only the old key, and find returns it.
    QCOMPARE(fileKeys(path), QStringList{key});
    QCOMPARE(DatabaseKeys::find(path).key, key);
    Database db;
    db.open(path, DatabaseKeys::connectString(path));
}

// The file is replaced between two changes of the store; before and after every change it must
// open with a key that is stored (or the built-in key it started with).
void tst_DatabaseKeys::rekeyNeverLeavesFileWithoutStoredKey()
{
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    SiteDatabase::createNewDatabase(path, testPassword());
    // Unlocked, so both rekeys store their keys in the keyring and onChange runs on each change.
    m_keyring->locked = false;
    QStringList lost;
    int looks = 0;
    // After each keyring change, tries the built-in key and then every key stored for the file; if
    // none opens it, records which change left the file without a key.
    m_keyring->onChange = [&]() {
        ++looks;
        QList<ConnectString> stored{AppSettings::connectString()};
        for (const QString& key : m_keyring->entries.value(DatabaseKeys::entryName(path)))
            stored << ConnectString{QStringLiteral("tarvo"), DatabaseKeys::engineKey(key)};
        for (const ConnectString& connect : stored) {
            try {
                Database db;
                db.open(path, connect);
                // One key that opens is enough.
                return;
            } catch (const EngineError&) {
            }
        }
        lost << QStringLiteral("change %1").arg(looks);
    };
    DatabaseKeys::rekey(path);
    DatabaseKeys::rekey(path);
    m_keyring->onChange = nullptr;
    QCOMPARE(lost, QStringList());
    // Two rekeys, each storing the new key and then removing the old one.
    QCOMPARE(m_keyring->writes, 3);
    QCOMPARE(DatabaseKeys::find(path).source, Source::Keyring);
}

void tst_DatabaseKeys::exportImportRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    addSite(path, DatabaseKeys::connectString(path));
    const QString exported = m_dir.filePath(QStringLiteral("key.txt"));
    DatabaseKeys::exportKey(path, exported);
    // The exported key file is for the owner only.
    QCOMPARE(mode(exported), 0600);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains(keyOf(path).toLatin1()));
    QVERIFY(text.contains(QFile::encodeName(path)));

    // A second user, on another machine without a keyring, with no key of that database.
    const QByteArray home = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir other;
    // The empty folder gives this user a key file location of their own, as the path importKey
    // returns shows.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    m_keyring->absent = true;
    // With no stored key, find falls back to BuiltIn, and that fails to open the file.
    QCOMPARE(DatabaseKeys::find(path).source, Source::BuiltIn);
    openFails(path, DatabaseKeys::connectString(path));
    QVERIFY(DatabaseKeys::importKey(path, exported).contains(other.path()));
    QCOMPARE(DatabaseKeys::find(path).source, Source::KeyFile);
    QCOMPARE(firstSiteName(path), QStringLiteral("one.example.com"));
    // Puts back the first user's folder so later tests find their key file again.
    qputenv("XDG_CONFIG_HOME", home);
}

void tst_DatabaseKeys::importRefuses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QByteArray other(64, 'b');
    // A well-formed key that does not open the file.
    QTest::newRow("a key of another database") << other + "\n"
                                               << "does not open";
    // Every malformed row gives the same message.
    QTest::newRow("short") << QByteArray("abcdef\n") << "no key file";
    QTest::newRow("not hexadecimal") << QByteArray(64, 'g') + "\n"
                                     << "no key file";
    QTest::newRow("two keys") << other + "\n" + other + "\n"
                              << "no key file";
    QTest::newRow("empty") << QByteArray() << "no key file";
    // Over the limit the message names.
    QTest::newRow("too large") << QByteArray(5000, '#') << "larger than 4 KiB";
}

void tst_DatabaseKeys::importRefuses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    const QStringList before = fileKeys(path);
    const QString keyFile = m_dir.filePath(QStringLiteral("key.txt"));
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    try {
        DatabaseKeys::importKey(path, keyFile);
        QFAIL("a key was imported");
    } catch (const EngineError& e) {
        QVERIFY2(e.description().contains(expected), qPrintable(e.description()));
        QVERIFY2(e.description().contains(keyFile), qPrintable(e.description()));
    }
    // A refused import leaves the stored keys as they were.
    QCOMPARE(fileKeys(path), before);
    // A file that does not exist is refused in the same way.
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             DatabaseKeys::importKey(path, m_dir.filePath(QStringLiteral("none"))));
    QCOMPARE(fileKeys(path), before);
}

void tst_DatabaseKeys::exportRefuses()
{
    const QString builtIn = m_dir.filePath(QStringLiteral("Old.mdb"));
    SiteDatabase::createNewDatabase(builtIn, testPassword());
    const QString target = m_dir.filePath(QStringLiteral("key.txt"));
    // A database with the built-in key has no key to export, and no file is made.
    QVERIFY_THROWS_EXCEPTION(EngineError, DatabaseKeys::exportKey(builtIn, target));
    QVERIFY(!QFileInfo::exists(target));

    // An existing file is never replaced.
    const QString path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    DatabaseKeys::createNew(path);
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    // The export fails instead of overwriting, and the file's bytes stay as written.
    QVERIFY_THROWS_EXCEPTION(EngineError, DatabaseKeys::exportKey(path, target));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(tst_DatabaseKeys)
#include "tst_DatabaseKeys.moc"
