/*
 * Runs the compact and repair commands on a real temporary database, with queued dialog answers
 * and a fake host, and checks the boxes shown, the host calls made and what became of the database
 * file. FakeHost stamps each host call with the number of boxes asked before it, so the expected
 * lists fix where closing, disabling, reopening and enabling fall against the question and the
 * closing box. On reopen it compares the file's inode with the one taken at construction to tell a
 * replaced file from the original. A leftover Tarvo1.mdb makes both commands fail with error 3044,
 * and commandLine runs them from a command-line switch given only the folder.
 */
#include "TestSupport.h"

#include "app/MaintenanceCommands.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Each recorded box reads as title, a bar, then the text: failure boxes carry this title, while
// the question and end boxes below have nothing before the bar.
const QString Title = QStringLiteral(" Tarvo Cobalt RaQ Server Data Transfer Monitor");
const QString CompactQuestion =
    QStringLiteral("|Compact the database?\r\rNOTE: You can also compact from the DOS prompt by "
                   "adding a '/COMPACT' after typing the program name.");
const QString RepairQuestion =
    QStringLiteral("|Repair the database? You ONLY want to do this if it is corrupt.\r\rNOTE: You "
                   "can also repair from the DOS prompt by adding a '/REPAIR' after typing the "
                   "program name.");
const QString CompactEnd = QStringLiteral("|End of compact procedure.");
const QString RepairEnd = QStringLiteral("|End of repair procedure.");

// Returns 0 when stat fails, for example for a missing file; an inode that differs under the same
// path shows the file was replaced rather than changed in place.
ino_t inode(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for the main window: records each call with the number of boxes shown before it,
// and whether the file had been rewritten when the database was opened again.
class FakeHost : public MaintenanceHost
{
public:
    // The inode is taken here, so the host must be built after the database file exists and before
    // the command runs.
    explicit FakeHost(TempDb& db) : m_db(db), m_inode(inode(db.path())) {}
    void closeDatabase() override
    {
        record(QStringLiteral("close"));
        m_db.db().close();
    }
    void reopenDatabase() override
    {
        record(inode(m_db.path()) == m_inode ? QStringLiteral("reopen same file")
                                             : QStringLiteral("reopen new file"));
        m_db.reopen();
    }
    void setFrameEnabled(bool enabled) override
    {
        record(enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    QString programFolder() const override { return m_db.folder(); }

    QStringList calls;

private:
    void record(const QString& call)
    {
        calls << QStringLiteral("%1 after %2").arg(call).arg(Dialogs::asked().size());
    }

    TempDb& m_db;
    ino_t m_inode;
};

// Site 1 stores day d as d and site 2 as 2 * d, so with days = 3 the tables hold 0, 1, 2 and 0, 2,
// 4. The inserts run in one BEGIN/COMMIT, which for 1500 days means 3000 rows in a single
// transaction.
void addSites(TempDb& t, int days)
{
    t.addSite(1, QStringLiteral("one.example.com"), QStringLiteral("http://raq/one"), true);
    t.addSite(2, QStringLiteral("two.example.com"), QStringLiteral("http://raq/two"), true);
    t.db().exec(QStringLiteral("BEGIN"));
    for (int day = 0; day < days; ++day) {
        t.addDay(1, QDate(2001, 1, 1).addDays(day), day);
        t.addDay(2, QDate(2001, 1, 1).addDays(day), 2 * day);
    }
    t.db().exec(QStringLiteral("COMMIT"));
}

int rowCount(TempDb& t, const QString& table)
{
    sqlite3_stmt* st = t.db().statement(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_reset(st);
    return n;
}

// The failure tests expect both commands to stop with error 3044 on this file and to leave its
// bytes as they were.
void makeLeftover(const TempDb& t)
{
    QFile leftover(QDir(t.folder()).filePath(QStringLiteral("Tarvo1.mdb")));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("left over");
}

} // namespace

class tst_MaintenanceCommands : public QObject
{
    Q_OBJECT

private slots:
    // A single settings sandbox serves all test functions; init empties the dialog record before
    // each one, so asked() starts empty.
    void initTestCase() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void init() { Dialogs::clear(); }
    void compactYes();
    void compactNo();
    void compactFailure();
    void repairYes();
    void repairNo();
    void repairFailure();
    void repairReportsSkippedRows();
    void commandLine_data();
    void commandLine();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_MaintenanceCommands::compactYes()
{
    TempDb t;
    addSites(t, 30);
    FakeHost host(t);
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);

    QCOMPARE(MaintenanceCommands::CompactDb(host, Title), MaintenanceOutcome::Done);

    QCOMPARE(Dialogs::asked(), (QStringList{CompactQuestion, CompactEnd}));
    // Compact closes before disabling, then reopens a replaced file and re-enables, all before the
    // end box, so every call reads 'after 1'.
    QCOMPARE(host.calls, (QStringList{"close after 1", "disable after 1", "reopen new file after 1",
                                      "enable after 1"}));
    QCOMPARE(rowCount(t, "Site1"), 30);
    QCOMPARE(rowCount(t, "Site2"), 30);
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{"Tarvo.mdb"});
}

void tst_MaintenanceCommands::compactNo()
{
    TempDb t;
    addSites(t, 3);
    FakeHost host(t);
    const QByteArray before = contentOf(t.path());
    Dialogs::queueAnswer(QMessageBox::No);

    QCOMPARE(MaintenanceCommands::CompactDb(host, Title), MaintenanceOutcome::Declined);

    QCOMPARE(Dialogs::asked(), QStringList{CompactQuestion});
    // Declining makes no host call and leaves the database open with its bytes unchanged.
    QCOMPARE(host.calls, QStringList());
    QVERIFY(t.db().isOpen());
    QCOMPARE(contentOf(t.path()), before);
}

void tst_MaintenanceCommands::compactFailure()
{
    TempDb t;
    addSites(t, 3);
    makeLeftover(t);
    FakeHost host(t);
    const QByteArray before = contentOf(t.path());
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);

    QCOMPARE(MaintenanceCommands::CompactDb(host, Title), MaintenanceOutcome::Failed);

    const QString leftover = QDir(t.folder()).filePath("Tarvo1.mdb");
    QCOMPARE(Dialogs::asked(),
             (QStringList{CompactQuestion, Title +
                                               "|Compact unsuccessful!\rError number: 3044\r"
                                               "Cannot create '" +
                                               leftover + "': File exists"}));
    // On failure the error box comes before reopen and enable, so those read 'after 2', and the
    // reopened file is the original.
    QCOMPARE(host.calls, (QStringList{"close after 1", "disable after 1",
                                      "reopen same file after 2", "enable after 2"}));
    QCOMPARE(contentOf(t.path()), before);
    QCOMPARE(contentOf(leftover), QByteArray("left over"));
    QCOMPARE(rowCount(t, "Site2"), 3);
}

void tst_MaintenanceCommands::repairYes()
{
    TempDb t;
    addSites(t, 30);
    FakeHost host(t);
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);

    QCOMPARE(MaintenanceCommands::RepairDb(host, Title), MaintenanceOutcome::Done);

    QCOMPARE(Dialogs::asked(), (QStringList{RepairQuestion, RepairEnd}));
    // Repair disables before closing, re-enables before the end box and reopens the new file only
    // after it, unlike compact.
    QCOMPARE(host.calls, (QStringList{"disable after 1", "close after 1", "enable after 1",
                                      "reopen new file after 2"}));
    QCOMPARE(rowCount(t, "Site1"), 30);
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{"Tarvo.mdb"});
}

void tst_MaintenanceCommands::repairNo()
{
    TempDb t;
    addSites(t, 3);
    FakeHost host(t);
    const QByteArray before = contentOf(t.path());
    Dialogs::queueAnswer(QMessageBox::No);

    QCOMPARE(MaintenanceCommands::RepairDb(host, Title), MaintenanceOutcome::Declined);

    QCOMPARE(Dialogs::asked(), QStringList{RepairQuestion});
    // A declined repair still calls reopenDatabase once, without closeDatabase; the unchanged
    // inode shows the file was not touched.
    QCOMPARE(host.calls, QStringList{"reopen same file after 1"});
    QCOMPARE(contentOf(t.path()), before);
    QCOMPARE(rowCount(t, "Site1"), 3);
}

void tst_MaintenanceCommands::repairFailure()
{
    TempDb t;
    addSites(t, 3);
    makeLeftover(t);
    FakeHost host(t);
    const QByteArray before = contentOf(t.path());
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);

    QCOMPARE(MaintenanceCommands::RepairDb(host, Title), MaintenanceOutcome::Failed);

    const QString leftover = QDir(t.folder()).filePath("Tarvo1.mdb");
    QCOMPARE(Dialogs::asked(),
             (QStringList{RepairQuestion, Title +
                                              "|Repair unsuccessful!\rError number: 3044\r"
                                              "Cannot create '" +
                                              leftover + "': File exists"}));
    QCOMPARE(host.calls, (QStringList{"disable after 1", "close after 1", "enable after 2",
                                      "reopen same file after 2"}));
    QCOMPARE(contentOf(t.path()), before);
    QCOMPARE(contentOf(leftover), QByteArray("left over"));
    QCOMPARE(rowCount(t, "Site1"), 3);
}

void tst_MaintenanceCommands::repairReportsSkippedRows()
{
    TempDb t;
    // 1500 days for each of two sites give 3000 rows, so damage in the middle of the file hits
    // stored rows.
    addSites(t, 1500);
    const int before = rowCount(t, "Site1") + rowCount(t, "Site2");
    t.db().close();
    // Bytes overwritten in a few pages in the middle of the file, as a failing disk leaves them.
    {
        QFile f(t.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file is taken as 1024-byte pages starting at half its size: a 204800-byte file gives
        // page 100, and 64 bytes go in at 102500, 103524 and 104548.
        for (qint64 page = 0; page < 3; ++page) {
            QVERIFY(f.seek((f.size() / 2 / 1024 + page) * 1024 + 100));
            f.write(QByteArray(64, char(0x5A)));
        }
    }
    t.reopen();
    FakeHost host(t);
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);

    QCOMPARE(MaintenanceCommands::RepairDb(host, Title), MaintenanceOutcome::Done);

    // The end box must name exactly the rows lost from both tables, and more than one must be
    // gone.
    const int lost = before - rowCount(t, "Site1") - rowCount(t, "Site2");
    QVERIFY(lost > 1);
    QCOMPARE(Dialogs::asked(),
             (QStringList{RepairQuestion,
                          RepairEnd + QStringLiteral("\r%1 rows on damaged pages could not be "
                                                     "read and were left out.")
                                          .arg(lost)}));
}

// Status 0 is a done or declined command, 1 a failed one, -1 a command line that is not exactly
// one switch; answer 0 queues no box, and rewritten means the file's inode changed. Switches match
// without regard to case or surrounding blanks.
void tst_MaintenanceCommands::commandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("leftover");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("rewritten");

    // The %1 stays literal here; commandLine() fills in the leftover's full path through
    // replaceInStrings.
    const QString cantCreate =
        QStringLiteral("Error number: 3044\rCannot create '%1': File exists");
    QTest::newRow("compact") << "/compact" << false << int(QMessageBox::Yes)
                             << QStringList{CompactQuestion, CompactEnd} << 0 << true;
    QTest::newRow("compact with blanks") << "  /COMPACT  " << false << int(QMessageBox::Yes)
                                         << QStringList{CompactQuestion, CompactEnd} << 0 << true;
    QTest::newRow("compact, No") << "/COMPACT" << false << int(QMessageBox::No)
                                 << QStringList{CompactQuestion} << 0 << false;
    QTest::newRow("compact fails")
        << "/COMPACT" << true << int(QMessageBox::Yes)
        << QStringList{CompactQuestion, Title + "|Compact unsuccessful!\r" + cantCreate} << 1
        << false;
    QTest::newRow("repair") << "/repair" << false << int(QMessageBox::Yes)
                            << QStringList{RepairQuestion, RepairEnd} << 0 << true;
    QTest::newRow("repair, No") << "/Repair" << false << int(QMessageBox::No)
                                << QStringList{RepairQuestion} << 0 << false;
    QTest::newRow("repair fails") << " /REPAIR" << true << int(QMessageBox::Yes)
                                  << QStringList{RepairQuestion,
                                                 Title + "|Repair unsuccessful!\r" + cantCreate}
                                  << 1 << false;
    QTest::newRow("both switches")
        << "/REPAIR /COMPACT" << false << 0 << QStringList() << -1 << false;
    QTest::newRow("switch and more") << "/REPAIR now" << false << 0 << QStringList() << -1 << false;
    QTest::newRow("empty") << "" << false << 0 << QStringList() << -1 << false;
}

void tst_MaintenanceCommands::commandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, leftover);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, status);
    QFETCH(bool, rewritten);

    TempDb t;
    addSites(t, 5);
    // The switch is given only the folder, so the database is closed first and reopened at the end
    // to count rows.
    t.db().close();
    if (leftover)
        makeLeftover(t);
    const ino_t before = inode(t.path());
    if (answer) {
        Dialogs::queueAnswer(QMessageBox::StandardButton(answer));
        Dialogs::queueAnswer(QMessageBox::Ok);
    }
    // The files are the program folder's, not the working folder's.
    QTemporaryDir elsewhere;
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    const int result = MaintenanceCommands::runMaintenanceSwitch(commandLine, t.folder(), Title);

    QVERIFY(QDir::setCurrent(working));
    QCOMPARE(result, status);
    QCOMPARE(Dialogs::asked(),
             boxes.replaceInStrings("%1", QDir(t.folder()).filePath(QStringLiteral("Tarvo1.mdb"))));
    // True exactly when a new file took the database's place.
    QCOMPARE(inode(t.path()) != before, rewritten);
    // Nothing, not even a temporary file, may appear in the working folder.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QFileInfo::exists(QDir(t.folder()).filePath("Tarvo1.mdb")), leftover);
    t.reopen();
    // Site2's five rows survive every row, whether the file was rebuilt, left alone or the command
    // failed.
    QCOMPARE(rowCount(t, "Site2"), 5);
}

QTEST_MAIN(tst_MaintenanceCommands)
#include "tst_MaintenanceCommands.moc"
