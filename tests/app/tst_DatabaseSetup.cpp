#include "TestSupport.h"

#include "app/DatabaseSetup.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/Database.h"
#include "db/DatabaseKeys.h"
#include "db/DatabaseLocation.h"
#include "db/Maintenance.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace TestSupport;

// Where the program finds its database at start-up, and the first start that makes one.
class tst_DatabaseSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void place_data();
    void place();
    void copyBesideTheDatabase();
    void installedProgramFolder_data();
    void installedProgramFolder();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

namespace {
mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void tst_DatabaseSetup::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    m_sandbox = std::make_unique<SettingsSandbox>();
    Dialogs::setStrict(true);
}

void tst_DatabaseSetup::init()
{
    Dialogs::clear();
    m_sandbox->writeIni(QString());
}

void tst_DatabaseSetup::place_data()
{
    // setup: files and settings before the start, as words:
    //   program      a database beside the program
    //   data         a database in the data folder
    //   garbage      a file in the data folder that is no database
    //   dangling     a link in the data folder that points nowhere
    //   setting      "Database Path" names elsewhere/my.db, which exists
    //   setting-new  "Database Path" names elsewhere/my.db, which does not exist yet
    //   setting-dir  "Database Path" names the folder elsewhere
    //   setting-gone "Database Path" names a file in a folder that does not exist
    //   setting-rel  "Database Path" names a relative path
    //   xdg-file     the data folder's parent is a file, so nothing can be made there
    QTest::addColumn<QString>("setup");
    // The answer to "make a new one?"; NoButton when no question is expected.
    QTest::addColumn<int>("answer");
    // Which place is used: program, data, setting, or empty when the program ends.
    QTest::addColumn<QString>("used");
    // Words of the last message shown; "<data>" stands for the data folder's file.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("made");

    const int none = QMessageBox::NoButton;
    QTest::newRow("beside the program") << "program data" << none << "program"
                                        << "" << false;
    QTest::newRow("data folder") << "data" << none << "data"
                                 << "" << false;
    QTest::newRow("setting over both") << "program data setting" << none << "setting"
                                       << "" << false;
    QTest::newRow("none, Yes") << "" << int(QMessageBox::Yes) << "data"
                               << "<data>" << true;
    QTest::newRow("none, No") << "" << int(QMessageBox::No) << ""
                              << "It looked for one in:" << false;
    QTest::newRow("unreadable is kept") << "garbage" << none << "data"
                                        << "" << false;
    QTest::newRow("dangling link is kept") << "dangling" << none << "data"
                                           << "" << false;
    QTest::newRow("setting, new file, Yes")
        << "program setting-new" << int(QMessageBox::Yes) << "setting"
        << "my.db" << true;
    QTest::newRow("setting names a folder") << "setting-dir" << none << ""
                                            << "names the folder" << false;
    QTest::newRow("setting in a missing folder") << "setting-gone" << none << ""
                                                 << "does not exist" << false;
    QTest::newRow("setting relative") << "setting-rel" << none << ""
                                      << "full path" << false;
    QTest::newRow("unwritable data folder") << "xdg-file" << int(QMessageBox::Yes) << ""
                                            << "could not be made" << false;
}

void tst_DatabaseSetup::place()
{
    QFETCH(QString, setup);
    QFETCH(int, answer);
    QFETCH(QString, used);
    QFETCH(QString, message);
    QFETCH(bool, made);

    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    const QString xdg = root.filePath(QStringLiteral("xdg"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    const QString dataFile = xdg + QStringLiteral("/Tarvo/Tarvo Cobalt Monitor/Tarvo.mdb");
    const QString besideFile = program + QStringLiteral("/Tarvo.mdb");
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    const QString settingFile = elsewhere + QStringLiteral("/my.db");
    QVERIFY(QDir().mkpath(elsewhere));

    const QStringList words = setup.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto setPath = [this](const QString& path) {
        m_sandbox->writeIni(QStringLiteral("[General]\nDatabase%20Path=%1\n").arg(path));
    };
    if (words.contains("program"))
        writeFile(besideFile, "beside");
    if (words.contains("data"))
        writeFile(dataFile, "data");
    if (words.contains("garbage"))
        writeFile(dataFile, "not a database");
    if (words.contains("dangling")) {
        QVERIFY(QDir().mkpath(QFileInfo(dataFile).absolutePath()));
        QVERIFY(QFile::link(root.filePath("nowhere"), dataFile));
    }
    if (words.contains("setting")) {
        writeFile(settingFile, "setting");
        setPath(settingFile);
    }
    if (words.contains("setting-new"))
        setPath(settingFile);
    if (words.contains("setting-dir"))
        setPath(elsewhere);
    if (words.contains("setting-gone"))
        setPath(root.filePath("gone/my.db"));
    if (words.contains("setting-rel"))
        setPath(QStringLiteral("my.db"));
    if (words.contains("xdg-file"))
        writeFile(xdg, "a file where the data folder should be");
    const QByteArray before = contents(used == "setting"   ? settingFile
                                       : used == "program" ? besideFile
                                                           : dataFile);

    if (answer != QMessageBox::NoButton)
        Dialogs::queueAnswer(QMessageBox::StandardButton(answer));
    // Every way of ending says why.
    if (used.isEmpty())
        Dialogs::queueAnswer(QMessageBox::Ok);

    const QString result = DatabaseSetup::prepare(DatabaseLocation::find(program));

    const QString expected = used == "program"   ? besideFile
                             : used == "data"    ? dataFile
                             : used == "setting" ? settingFile
                                                 : QString();
    QCOMPARE(result, expected);
    const QStringList asked = Dialogs::asked();
    if (answer != QMessageBox::NoButton) {
        QVERIFY(!asked.isEmpty() && asked.first().contains("There is no site database yet"));
        // The question says where it looked.
        for (const QString& place : DatabaseLocation::find(program).placesLooked())
            QVERIFY2(asked.first().contains(place), qPrintable(asked.first()));
    }
    if (message == "<data>")
        QVERIFY(asked.last().contains(dataFile));
    else if (!message.isEmpty())
        QVERIFY2(asked.last().contains(message), qPrintable(asked.last()));
    else
        QCOMPARE(asked.size(), answer == QMessageBox::NoButton ? 0 : 1);
    if (answer == QMessageBox::No) {
        QVERIFY(asked.last().contains(besideFile));
        QVERIFY(asked.last().contains(dataFile));
        QVERIFY(!QFileInfo::exists(dataFile));
    }
    if (words.contains("xdg-file")) {
        QVERIFY2(asked.last().contains(xdg), qPrintable(asked.last()));
        QCOMPARE(contents(xdg), QByteArray("a file where the data folder should be"));
    }
    if (words.contains("setting-dir"))
        QVERIFY(asked.last().contains(elsewhere));

    if (made) {
        QCOMPARE(modeOf(result), mode_t(0600));
        if (used == "data") {
            QCOMPARE(modeOf(QFileInfo(result).absolutePath()), mode_t(0700));
            QCOMPARE(modeOf(xdg + QStringLiteral("/Tarvo")), mode_t(0700));
        }
        // A key of its own, which the built-in key cannot stand in for.
        Database db;
        QVERIFY_THROWS_EXCEPTION(EngineError, db.open(result, AppSettings::connectString()));
        db.open(result, DatabaseKeys::connectString(result));
        DataControl data(db);
        data.selectTable(QStringLiteral("System"));
        QCOMPARE(data.field(QStringLiteral("Schedule")).toString(), QStringLiteral("Blank"));
    } else if (!result.isEmpty()) {
        // An existing file is used as it is, never replaced.
        QCOMPARE(contents(result), before);
        if (words.contains("dangling"))
            QVERIFY(QFileInfo(result).isSymLink());
    }
}

void tst_DatabaseSetup::installedProgramFolder_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("besideExists");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("programListed");
    QTest::newRow("build folder, none") << true << false << "data" << true;
    QTest::newRow("installed, none") << false << false << "data" << false;
    // A database put there by hand is still used.
    QTest::newRow("installed, one there") << false << true << "program" << false;
}

// An installed program's folder is no place the user could put a database: it is not named.
void tst_DatabaseSetup::installedProgramFolder()
{
    QFETCH(bool, writable);
    QFETCH(bool, besideExists);
    QFETCH(QString, used);
    QFETCH(bool, programListed);
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(program));
    const QString beside = program + QStringLiteral("/Tarvo.mdb");
    if (besideExists)
        writeFile(beside, "beside");
    const QString data = root.filePath(QStringLiteral("data"));
    const DatabaseLocation location = DatabaseLocation::resolve(program, QString(), data, writable);
    QCOMPARE(location.path(), used == "program" ? beside : data + QStringLiteral("/Tarvo.mdb"));
    QCOMPARE(location.placesLooked().contains(beside), programListed);
    QVERIFY(location.placesLooked().contains(data + QStringLiteral("/Tarvo.mdb")) ||
            used == "program");
    QVERIFY(location.problem().isEmpty());
}

void tst_DatabaseSetup::copyBesideTheDatabase()
{
    QCOMPARE(Maintenance::copyPath(QStringLiteral("/a/Tarvo.mdb")),
             QStringLiteral("/a/Tarvo1.mdb"));
    QCOMPARE(Maintenance::copyPath(QStringLiteral("/a/b/sites.v2.db")),
             QStringLiteral("/a/b/sites.v21.db"));
    QCOMPARE(Maintenance::copyPath(QStringLiteral("/a/sites")), QStringLiteral("/a/sites1"));
}

QTEST_MAIN(tst_DatabaseSetup)
#include "tst_DatabaseSetup.moc"
