/*
 * Checks SessionAutostart's desktop entry in the sandbox's home/autostart folder, and the tray
 * menu action "Start with the session" that writes and removes it. The sandbox and strict dialogs
 * are set once. init removes whatever the case before left at the folder's path, whether folder or
 * file. Direct cases cover the path, the entry's keys, the folder's mode, Exec quoting,
 * Hidden=true, and a folder or entry of the wrong kind. The menu cases check the action's place,
 * its deferred effect and the single message shown on failure.
 */
#include "TestSupport.h"

#include "app/SessionAutostart.h"
#include "app/frmMain.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <sys/stat.h>

using namespace TestSupport;

// The user's autostart entry, and the tray menu's "Start with the session" that writes it.
class tst_SessionAutostart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void writtenAndRemoved();
    void execQuoting_data();
    void execQuoting();
    void hiddenEntryIsOff();
    void brokenPlaces_data();
    void brokenPlaces();
    void menuItem();
    void menuItemOnABrokenFolder();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    // The autostart folder inside the sandbox, which entryPath is expected to point into.
    QString m_autostart;
};

namespace {
// Empty when the file cannot be opened, so a missing file compares as no content.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void tst_SessionAutostart::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    m_autostart = m_sandbox->folder() + QStringLiteral("/home/autostart");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_SessionAutostart::init()
{
    Dialogs::clear();
    const QFileInfo info(m_autostart);
    // Cases leave either kind behind (brokenPlaces and menuItemOnABrokenFolder put a file there),
    // so both are removed.
    if (info.isDir())
        QVERIFY(QDir(m_autostart).removeRecursively());
    else if (info.exists())
        QVERIFY(QFile::remove(m_autostart));
}

void tst_SessionAutostart::writtenAndRemoved()
{
    // The entry always sits at tarvo.desktop inside the autostart folder.
    const QString entry = m_autostart + QStringLiteral("/tarvo.desktop");
    QCOMPARE(SessionAutostart::entryPath(), entry);
    QVERIFY(!SessionAutostart::isEnabled());

    // An empty returned string means success; a failure returns a message naming the path at
    // fault, as brokenPlaces checks.
    QCOMPARE(SessionAutostart::enable(QStringLiteral("/usr/bin/tarvo")), QString());
    QVERIFY(SessionAutostart::isEnabled());
    struct stat st
    {
    };
    // enable is expected to create the missing folder itself; stat reads its mode, masked to the
    // permission bits, which must be 0700.
    QCOMPARE(::stat(QFile::encodeName(m_autostart).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    // Read as INI, where the group "Desktop Entry" and its keys come out as "Desktop Entry/Key".
    const QSettings read(entry, QSettings::IniFormat);
    QCOMPARE(read.value("Desktop Entry/Type").toString(), QStringLiteral("Application"));
    QCOMPARE(read.value("Desktop Entry/Exec").toString(), QStringLiteral("/usr/bin/tarvo"));
    QCOMPARE(read.value("Desktop Entry/Name").toString(), QStringLiteral("Tarvo Cobalt Monitor"));

    // Written again in place: still one entry.
    QCOMPARE(SessionAutostart::enable(QStringLiteral("/opt/tarvo")), QString());
    // Enabling again must overwrite tarvo.desktop in place rather than add a second file beside
    // it.
    QCOMPARE(QDir(m_autostart).entryList(QDir::Files), QStringList{"tarvo.desktop"});
    // The raw line shows the new program replaced the old Exec.
    QVERIFY(contents(entry).contains("Exec=/opt/tarvo\n"));

    QCOMPARE(SessionAutostart::disable(), QString());
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(!SessionAutostart::isEnabled());
    // Disabling when there is no entry is not an error either.
    QCOMPARE(SessionAutostart::disable(), QString());
}

// The expected texts are C++ literals, so each backslash is written twice here. The "dollar" row
// expects "/a/\\$HOME/tarvo" in quotes, and the "backslash" row expects four backslashes between b
// and c.
void tst_SessionAutostart::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // A path with none of the special characters is written bare.
    QTest::newRow("plain") << "/usr/bin/tarvo"
                           << "/usr/bin/tarvo";
    // A blank alone is enough to put the path in double quotes.
    QTest::newRow("blank") << "/opt/my tarvo/tarvo"
                           << "\"/opt/my tarvo/tarvo\"";
    QTest::newRow("dollar") << "/a/$HOME/tarvo"
                            << "\"/a/\\\\$HOME/tarvo\"";
    QTest::newRow("quote") << "/a/\"b/tarvo"
                           << "\"/a/\\\\\"b/tarvo\"";
    QTest::newRow("backslash") << "/a/b\\c/tarvo"
                               << "\"/a/b\\\\\\\\c/tarvo\"";
    // A percent sign is doubled, so "100%u" becomes "100%%u" inside the quotes.
    QTest::newRow("field code") << "/a/100%u/tarvo"
                                << "\"/a/100%%u/tarvo\"";
}

void tst_SessionAutostart::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(SessionAutostart::execValue(program), exec);
}

void tst_SessionAutostart::hiddenEntryIsOff()
{
    QVERIFY(QDir().mkpath(m_autostart));
    QFile f(SessionAutostart::entryPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=tarvo\nHidden=true\n");
    f.close();
    // The file exists with Type and Exec, yet Hidden=true must make it count as off.
    QVERIFY(!SessionAutostart::isEnabled());
}

void tst_SessionAutostart::brokenPlaces_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::newRow("autostart folder is a file") << true;
    QTest::newRow("entry is a folder") << false;
}

// Either the autostart folder is an ordinary file, or the entry's own path is a folder with
// something inside it.
void tst_SessionAutostart::brokenPlaces()
{
    QFETCH(bool, folderIsAFile);
    if (folderIsAFile) {
        QFile f(m_autostart);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
    } else {
        QVERIFY(QDir().mkpath(SessionAutostart::entryPath() + QStringLiteral("/inside")));
    }
    const QString named = folderIsAFile ? m_autostart : SessionAutostart::entryPath();

    // enable must fail with a message naming whichever path is of the wrong kind, and leave no
    // enabled entry.
    const QString enabling = SessionAutostart::enable(QStringLiteral("/usr/bin/tarvo"));
    QVERIFY2(enabling.contains(named), qPrintable(enabling));
    QVERIFY(!SessionAutostart::isEnabled());
    if (folderIsAFile) {
        // The file standing in the folder's place keeps its content.
        QCOMPARE(contents(m_autostart), QByteArray("mine"));
    } else {
        // disable must refuse too, rather than remove the folder and what it holds.
        const QString removing = SessionAutostart::disable();
        QVERIFY2(removing.contains(named), qPrintable(removing));
        QVERIFY(QFileInfo(SessionAutostart::entryPath() + QStringLiteral("/inside")).isDir());
    }
}

void tst_SessionAutostart::menuItem()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // Right after "Start Minimized" in the tray menu.
    const QList<QAction*> items = control<QMenu>(w, "mnuPopup")->actions();
    // value() returns null past the end, so a missing or last item fails the comparison instead of
    // crashing.
    const qsizetype minimized = items.indexOf(control<QAction>(w, "mnuStartMinimized"));
    QCOMPARE(items.value(minimized + 1), control<QAction>(w, "mnuStartWithSession"));
    QVERIFY(control<QAction>(w, "mnuStartWithSession")->isCheckable());
    QVERIFY(!control<QAction>(w, "mnuStartWithSession")->isChecked());

    control<QAction>(w, "mnuStartWithSession")->trigger();
    // The command runs once the menu is done with the click.
    QVERIFY(!SessionAutostart::isEnabled());
    QTRY_VERIFY(SessionAutostart::isEnabled());
    const QSettings read(SessionAutostart::entryPath(), QSettings::IniFormat);
    // The entry launches this test binary, quoted the way execValue does it.
    QCOMPARE(read.value("Desktop Entry/Exec").toString(),
             SessionAutostart::execValue(QCoreApplication::applicationFilePath()));

    // A new window shows the entry's state.
    frmMain again(t.folder());
    // The second window takes its check mark from the file on disk, not from the first window's
    // action.
    QVERIFY(control<QAction>(again, "mnuStartWithSession")->isChecked());

    control<QAction>(w, "mnuStartWithSession")->trigger();
    QTRY_VERIFY(!QFileInfo::exists(SessionAutostart::entryPath()));
    // Switching on and off asks nothing when the file work succeeds.
    QVERIFY(Dialogs::asked().isEmpty());
}

// An empty file where the folder should be makes enabling fail.
void tst_SessionAutostart::menuItemOnABrokenFolder()
{
    QFile f(m_autostart);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    Dialogs::queueAnswer(QMessageBox::Ok);
    control<QAction>(w, "mnuStartWithSession")->trigger();
    // The message comes after the menu's click is done, hence polled; exactly one is expected,
    // naming the folder.
    QTRY_COMPARE(Dialogs::asked().size(), 1);
    QVERIFY(Dialogs::asked().first().contains(m_autostart));
    // After the failure the action is left unchecked.
    QVERIFY(!control<QAction>(w, "mnuStartWithSession")->isChecked());
}

QTEST_MAIN(tst_SessionAutostart)
#include "tst_SessionAutostart.moc"
