// The key commands and every command that opens the database, run as the user runs them: the
// programs themselves, once with a real Secret Service (gnome-keyring-daemon on the test's
// private session bus, unlocked here) and once without any. No key may show in any output.
#include "TestSupport.h"

#include "app/BuiltInKeyOffer.h"
#include "db/AppSettings.h"
#include "db/DatabaseKeys.h"
#include "db/KeyFile.h"
#include "db/Keyring.h"
#include "db/Maintenance.h"
#include "db/SiteDatabase.h"
#include "ui/Dialogs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// The first entry Dialogs must record when a built-in-key database is opened.
const QString Offer = QStringLiteral("Tarvo|This database uses the program's built-in key, which "
                                     "anyone can know. Give it a key of its own?");

// exitCode stays -1 and output empty when the program ran past 60 s or did not exit normally.
struct Run
{
    int exitCode = -1;
    QString output;
};

// A Secret Service of its own for the test: gnome-keyring-daemon with a login keyring in a
// temporary folder, unlocked with a password given on its standard input.
class SecretService
{
public:
    // Returns quietly when the daemon is missing or does not start, so callers check running().
    // Data, runtime dir and home all lie in m_dir, so the keyring is created there. --unlock reads
    // the password from stdin, which is closed after writing. Waits up to 100 × 100 ms = 10 s for
    // the bus name.
    SecretService()
    {
        const QString daemon =
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted())
            return;
        m_daemon.write("test password");
        m_daemon.closeWriteChannel();
        for (int i = 0; i < 100 && !running(); ++i)
            QTest::qWait(100);
    }
    // terminate, then kill if the daemon is still running after 5 s, then wait up to 5 s more.
    ~SecretService()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    // True for any owner of the secrets name on the session bus, not only a daemon started here.
    static bool running()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    }
    // Locks the default collection, as the desktop does when the screen locks.
    static bool lock()
    {
        // Lock takes a list of object paths; only the default alias is locked.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
        // An error reply counts as failure.
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    // Declared before m_daemon, so the folder exists when the constructor body starts the daemon.
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

} // namespace

class tst_KeyCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyCommandFindsTheKey_data();
    void everyCommandFindsTheKey();
    void builtInKeyOfferedOnce_data();
    void builtInKeyOfferedOnce();
    void badCommandLines_data();
    void badCommandLines();

private:
    Run run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

    std::unique_ptr<SettingsSandbox> m_sandbox;
    QTemporaryDir m_dir;
    // The database file inside m_dir that the ini below points every program at.
    QString m_database;
    // Everything the programs wrote, for the search for keys.
    QString m_outputs;
};

// "%20" is how the ini stores the space in the key "Database Path".
void tst_KeyCommands::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_database = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    m_sandbox->writeIni(QStringLiteral("[General]\nDatabase%20Path=%1\n").arg(m_database));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

// Each row starts with no database, no key file and no remembered answer to the offer, so nothing
// carries over from the row before.
void tst_KeyCommands::init()
{
    Dialogs::clear();
    Dialogs::setStrict(true);
    QFile::remove(m_database);
    QFile::remove(KeyFile::defaultFileName());
    // The user's own settings, where the offer of a key is remembered.
    QFile::remove(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvo"),
                            QStringLiteral("Tarvo Cobalt Monitor"))
                      .fileName());
}

// DISPLAY and QT_QPA_PLATFORM are removed, so the programs run without a display. Stdout comes
// before stderr in output, not interleaved. Only runs that end normally add to m_outputs.
Run tst_KeyCommands::run(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env)
{
    QProcess p;
    QProcessEnvironment e = env;
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(e);
    p.start(qEnvironmentVariable("TARVO_BUILD_DIR") + QLatin1Char('/') + program, args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    m_outputs += r.output;
    return r;
}

void tst_KeyCommands::everyCommandFindsTheKey_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::newRow("Secret Service") << true;
    QTest::newRow("no keyring") << false;
}

// Row order matters: the "no keyring" row waits until the daemon of the row before has left the
// bus.
void tst_KeyCommands::everyCommandFindsTheKey()
{
    QFETCH(bool, keyring);
    m_outputs.clear();
    std::unique_ptr<SecretService> service;
    if (keyring) {
        TARVO_REQUIRE_TOOL(
            !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty(),
            "gnome-keyring-daemon");
        service = std::make_unique<SecretService>();
        QVERIFY2(SecretService::running(), "gnome-keyring-daemon did not start");
        Keyring probe;
        QVERIFY2(probe.usable(), qPrintable(probe.unusableReason()));
    } else {
        QTRY_VERIFY(!SecretService::running());
    }
    // The place the programs name for the key: the keyring, or the key file when there is no
    // keyring.
    const QString place = keyring ? QStringLiteral("desktop keyring") : KeyFile::defaultFileName();

    Run r = run(QStringLiteral("tarvo-setup"), {m_database});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY2(r.output.contains(place), qPrintable(r.output));
    // A key file appears only in the row without a keyring.
    QCOMPARE(QFileInfo::exists(KeyFile::defaultFileName()), !keyring);

    const QString firstKeyFile = m_dir.filePath(QStringLiteral("first.key"));
    QFile::remove(firstKeyFile);
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--export-key"), firstKeyFile});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.output.contains(QStringLiteral("Warning")), qPrintable(r.output));
    QFile exported(firstKeyFile);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The key is the file's third line. value(2) gives an empty string on a shorter file, and
    // isKey then fails.
    const QString firstKey = QString::fromLatin1(exported.readAll().split('\n').value(2));
    QVERIFY(KeyStore::isKey(firstKey));

    // Not even the engine's own shell opens it with the built-in key.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    TARVO_REQUIRE_TOOL(!shell.isEmpty(), "the sqlcipher shell");
    QProcess sqlcipher;
    sqlcipher.start(shell, {m_database});
    sqlcipher.write(QStringLiteral("PRAGMA key = '%1';\nSELECT Schedule FROM System;\n")
                        .arg(QLatin1String(AppSettings::DefaultDatabasePassword))
                        .toUtf8());
    sqlcipher.closeWriteChannel();
    QVERIFY(sqlcipher.waitForFinished());
    const QByteArray said = sqlcipher.readAllStandardOutput() + sqlcipher.readAllStandardError();
    QVERIFY2(said.contains("not a database") && !said.contains("Blank"), said.constData());

    // Every path that opens the database finds the key without being given it.
    Database db;
    // The built-in connect string throws, while check, export, compact, repair and
    // DatabaseKeys::connectString each open the file with the stored key.
    QVERIFY_THROWS_EXCEPTION(EngineError, db.open(m_database, AppSettings::connectString()));
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--key-location")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.output.contains(place), qPrintable(r.output));
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--check")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QString csv = m_dir.filePath(QStringLiteral("days.csv"));
    QFile::remove(csv);
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--export"), csv});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    Maintenance::compact(m_database);
    QCOMPARE(Maintenance::repair(m_database).problems, QStringList());
    db.open(m_database, DatabaseKeys::connectString(m_database));
    db.close();

    // A new key: the old one opens nothing any more, the program still opens the file.
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--rekey")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY_THROWS_EXCEPTION(
        EngineError,
        db.open(m_database, ConnectString{"tarvo", DatabaseKeys::engineKey(firstKey)}));
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--check")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QString secondKeyFile = m_dir.filePath(QStringLiteral("second.key"));
    QFile::remove(secondKeyFile);
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--export-key"), secondKeyFile});
    QCOMPARE(r.exitCode, 0);
    QFile second(secondKeyFile);
    QVERIFY(second.open(QIODevice::ReadOnly));
    const QString secondKey = QString::fromLatin1(second.readAll().split('\n').value(2));
    QVERIFY(KeyStore::isKey(secondKey) && secondKey != firstKey);

    // Another user on another machine, without a keyring, imports the key.
    QTemporaryDir otherUser;
    QProcessEnvironment other = QProcessEnvironment::systemEnvironment();
    other.insert(QStringLiteral("XDG_CONFIG_HOME"), otherUser.path());
    other.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + otherUser.filePath(QStringLiteral("no-bus")));
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--check")}, other);
    QCOMPARE(r.exitCode, 2);
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--import-key"), secondKeyFile}, other);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    QVERIFY2(r.output.contains(otherUser.path()), qPrintable(r.output));
    r = run(QStringLiteral("tarvo"), {QStringLiteral("--check")}, other);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));

    if (keyring) {
        // A locked keyring: the user is told, the built-in key is not tried in its place.
        QVERIFY(SecretService::lock());
        r = run(QStringLiteral("tarvo"), {QStringLiteral("--check")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(QStringLiteral("locked")), qPrintable(r.output));
        // And one that is gone.
        service.reset();
        QTRY_VERIFY(!SecretService::running());
        r = run(QStringLiteral("tarvo"), {QStringLiteral("--key-location")});
        QVERIFY2(r.output.contains(QStringLiteral("No stored key opens")), qPrintable(r.output));
    }

    // Not a trace of any key in what the programs wrote, nor in any file of the settings.
    QVERIFY(!m_outputs.isEmpty());
    for (const QString& key : {firstKey, secondKey}) {
        QVERIFY2(!m_outputs.contains(key, Qt::CaseInsensitive), qPrintable(m_outputs));
        for (const QString& folder : {m_sandbox->folder(), otherUser.path()}) {
            // Hidden files and subfolders of both settings folders are searched. Only the two
            // files meant to hold a key are skipped: the default key file and the other user's
            // imported database-keys.
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = it.next();
                if (name == KeyFile::defaultFileName() ||
                    name == otherUser.filePath(QStringLiteral("Tarvo/database-keys")))
                    continue;
                QFile f(name);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY2(!f.readAll().contains(key.toLatin1()), qPrintable(name));
            }
        }
    }
}

void tst_KeyCommands::builtInKeyOfferedOnce_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Yes") << QMessageBox::Yes;
    QTest::newRow("No") << QMessageBox::No;
}

// testPassword() gives a database that still uses the built-in key. Yes is followed by a second
// message answered with Ok, so two questions are recorded; No leaves one. Either way,
// DatabaseKeys::connectString opens the file afterwards.
void tst_KeyCommands::builtInKeyOfferedOnce()
{
    QFETCH(QMessageBox::StandardButton, answer);
    SiteDatabase::createNewDatabase(m_database, testPassword());
    Dialogs::queueAnswer(answer);
    if (answer == QMessageBox::Yes)
        Dialogs::queueAnswer(QMessageBox::Ok);
    BuiltInKeyOffer::offerOnce(m_database);
    QCOMPARE(Dialogs::asked().value(0), Offer);
    QCOMPARE(Dialogs::asked().size(), answer == QMessageBox::Yes ? 2 : 1);
    QCOMPARE(DatabaseKeys::usesBuiltInKey(m_database), answer == QMessageBox::No);
    Database db;
    db.open(m_database, DatabaseKeys::connectString(m_database));
    db.close();

    // Asked once: the next start opens without a question, whatever the answer was.
    Dialogs::clear();
    // The answer is remembered in the user settings that init removes, so within a row it is asked
    // only once.
    BuiltInKeyOffer::offerOnce(m_database);
    QCOMPARE(Dialogs::asked(), QStringList());

    // A database with a key of its own is never asked about.
    const QString own = m_dir.filePath(QStringLiteral("Own.mdb"));
    QFile::remove(own);
    // A database made by createNew has its own key and is never offered one.
    DatabaseKeys::createNew(own);
    BuiltInKeyOffer::offerOnce(own);
    QCOMPARE(Dialogs::asked(), QStringList());
}

// Exit code 2 for a command line that is refused, 1 for a command that fails. The text is a
// fragment the output must contain.
void tst_KeyCommands::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two commands") << QStringList{"--rekey", "--key-location"} << 2
                                  << "and nothing else";
    QTest::newRow("export without a file") << QStringList{"--export-key"} << 2 << "export-key";
    QTest::newRow("a stray word") << QStringList{"--rekey", "now"} << 2 << "and nothing else";
    QTest::newRow("export of the built-in key")
        << QStringList{"--export-key", "/nonexistent/k"} << 1 << "built-in key";
    QTest::newRow("import of a missing file")
        << QStringList{"--import-key", "/nonexistent/k"} << 1 << "Cannot read the key file";
}

// Whatever the error, the database keeps the built-in key and no key file is written.
void tst_KeyCommands::badCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    SiteDatabase::createNewDatabase(m_database, testPassword());
    const Run r = run(QStringLiteral("tarvo"), args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.output.contains(expected), qPrintable(r.output));
    QVERIFY(DatabaseKeys::usesBuiltInKey(m_database));
    QVERIFY(!QFileInfo::exists(KeyFile::defaultFileName()));
}

QTEST_MAIN(tst_KeyCommands)
#include "tst_KeyCommands.moc"
