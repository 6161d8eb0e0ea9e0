/*
 * Exercises TempFolder::create on a fresh QTemporaryDir base in each test. The result must be the
 * base plus tarvo- and the user id, ending in a slash, with mode 0700. A second call reuses the
 * folder, and a folder left open to all gets tightened. A symbolic link, or a folder owned by
 * another user, gives an empty string. trvcst files named with the pid of a process that has ended
 * are deleted, while the running process's own file is kept.
 */
#include "app/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

class tst_TempFolder : public QObject
{
    Q_OBJECT

private slots:
    void madePrivate();
    void openedUpFolderClosedAgain();
    void plantedLinkRefused();
    void someoneElsesFolderRefused();
    void killedRunsPagesRemoved();
};

namespace {
// The name carries the real user id, so users sharing one base get different folders.
QString expectedPath(const QTemporaryDir& base)
{
    return QStringLiteral("%1/tarvo-%2").arg(base.path()).arg(::getuid());
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    // Returns only the permission bits, or 0 when lstat fails. lstat does not follow links, so a
    // link is reported with its own mode, not its target's.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

void tst_TempFolder::madePrivate()
{
    QTemporaryDir base;
    const QString folder = TempFolder::create(base.path());
    QCOMPARE(folder, expectedPath(base) + '/');
    QCOMPARE(modeOf(expectedPath(base)), mode_t(0700));
    // Made again, the same folder serves.
    QCOMPARE(TempFolder::create(base.path()), folder);
}

void tst_TempFolder::openedUpFolderClosedAgain()
{
    QTemporaryDir base;
    // The umask may strip bits from mkdir's 0777, so chmod sets them explicitly before create
    // runs.
    QVERIFY(::mkdir(QFile::encodeName(expectedPath(base)).constData(), 0777) == 0);
    ::chmod(QFile::encodeName(expectedPath(base)).constData(), 0777);
    QVERIFY(!TempFolder::create(base.path()).isEmpty());
    QCOMPARE(modeOf(expectedPath(base)), mode_t(0700));
}

void tst_TempFolder::plantedLinkRefused()
{
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), expectedPath(base)));
    QCOMPARE(TempFolder::create(base.path()), QString());
}

void tst_TempFolder::someoneElsesFolderRefused()
{
    // Giving a folder to another owner needs root, so the test is skipped otherwise.
    if (::getuid() != 0)
        QSKIP("only root can make a folder that belongs to somebody else");
    QTemporaryDir base;
    const QByteArray path = QFile::encodeName(expectedPath(base));
    QVERIFY(::mkdir(path.constData(), 0700) == 0);
    QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
    QCOMPARE(TempFolder::create(base.path()), QString());
}

void tst_TempFolder::killedRunsPagesRemoved()
{
    QTemporaryDir base;
    const QString folder = TempFolder::create(base.path());
    // /bin/true is started and waited for, so its pid names a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    // Both names start with trvcst- and a pid. The stale one adds a -3 suffix and must still be
    // removed as the ended process's file.
    const QString stale = folder + QStringLiteral("trvcst-%1-3.tmp").arg(pid);
    const QString own =
        folder + QStringLiteral("trvcst-%1.tmp").arg(QCoreApplication::applicationPid());
    for (const QString& path : {stale, own}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(TempFolder::create(base.path()), folder);
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(own));
}

QTEST_GUILESS_MAIN(tst_TempFolder)
#include "tst_TempFolder.moc"
