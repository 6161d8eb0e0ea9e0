/*
 * Exercises SingleInstance, which lets one running program own a local socket per user and
 * database and lets later starts hand over to it. socketName is checked to see through links and
 * relative parts, and to differ by user and by file. runtimeFolder must choose a 0700 folder under
 * XDG_RUNTIME_DIR only when that folder is private and absolute, and otherwise a per-uid folder in
 * TMPDIR. claim's outcomes are driven through real sockets, lock files and a second thread. The
 * listening side must answer only the exact Request bytes, drop other connections within
 * AnswerTimeoutMs and pay no attention to other users.
 */
#include "app/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void sameFileSameName_data();
    void sameFileSameName();
    void runtimeFolder_data();
    void runtimeFolder();
    void someoneElsesFallbackFolderRefused();
    void secondStartHandsOver();
    void deadProgramsSocketReplaced();
    void silentProgramIsNoAnswer();
    void startHungHalfWayIsNoAnswer();
    void onlyTheExactRequestIsAnswered_data();
    void onlyTheExactRequestIsAnswered();
    void otherUserIgnored();
};

namespace {

// lstat judges a link itself rather than its target; 0 is returned when nothing is at the path.
// The mask keeps the permission, setuid, setgid and sticky bits.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A program that already runs for a database: its instance lives in a thread of its own, so
// that it answers while the test's own instance waits for it.
class RunningProgram
{
public:
    // The instance is moved to the thread before the thread starts. claim then runs on that thread
    // while this one blocks, so outcome() is set when the constructor returns.
    RunningProgram(const QString& database, const QString& folder)
        : m_instance(new SingleInstance(database, folder))
    {
        m_instance->moveToThread(&m_thread);
        // A direct connection counts on the instance's own thread, while the test reads the count
        // from the main thread, hence the atomic.
        QObject::connect(
            m_instance, &SingleInstance::showRequested, m_instance, [this]() { ++m_shown; },
            Qt::DirectConnection);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_instance, [this]() { m_outcome = m_instance->claim(); },
            Qt::BlockingQueuedConnection);
    }
    // The instance is deleted on the thread it belongs to, blocking, and only then is the thread
    // stopped.
    ~RunningProgram()
    {
        QMetaObject::invokeMethod(
            m_instance, [this]() { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SingleInstance::Outcome outcome() const { return m_outcome; }
    int shown() const { return m_shown; }

private:
    QThread m_thread;
    SingleInstance* m_instance;
    // Unavailable until claim has run and set it.
    SingleInstance::Outcome m_outcome = SingleInstance::Outcome::Unavailable;
    std::atomic<int> m_shown{0};
};

// A Unix socket bound at path; listening, it never accepts.
int boundSocket(const QString& path, bool listening)
{
    // If socket() fails, bind on -1 fails as well and -1 is returned.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    // qstrncpy always writes a terminating zero, and the zeroed address keeps the rest of sun_path
    // empty.
    qstrncpy(address.sun_path, p.constData(), sizeof address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Each row names a path inside a temporary folder and a uid; same says whether its socket name
// must equal the one for data/Tarvo.mdb and uid 1000.
void tst_SingleInstance::sameFileSameName_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("otherUser");
    QTest::addColumn<bool>("same");
    QTest::newRow("the file itself") << "data/Tarvo.mdb" << 1000 << true;
    QTest::newRow("through a link to the file") << "link.mdb" << 1000 << true;
    QTest::newRow("through a linked folder") << "linkedData/Tarvo.mdb" << 1000 << true;
    QTest::newRow("with relative parts") << "data/../data/./Tarvo.mdb" << 1000 << true;
    // A file not made yet, reached through the linked folder, is not Tarvo's; the check further
    // down wants its name to equal that of data/New.mdb.
    QTest::newRow("not made yet, through a linked folder") << "linkedData/New.mdb" << 1000 << false;
    QTest::newRow("another database") << "data/Other.mdb" << 1000 << false;
    // The same file under uid 1001 must give another name.
    QTest::newRow("another user") << "data/Tarvo.mdb" << 1001 << false;
}

void tst_SingleInstance::sameFileSameName()
{
    QFETCH(QString, other);
    QFETCH(int, otherUser);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QString database = dir.filePath(QStringLiteral("data/Tarvo.mdb"));
    QFile(database).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("data/Other.mdb"))).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("link.mdb"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("data")),
                        dir.filePath(QStringLiteral("linkedData"))));

    const QString name = SingleInstance::socketName(1000, database);
    // uid_t is passed explicitly, so one user can be checked against another without changing
    // processes.
    const QString otherName = SingleInstance::socketName(uid_t(otherUser), dir.filePath(other));
    QCOMPARE(otherName == name, same);
    // Even for a missing file, the linked folder must be resolved.
    if (other.endsWith(QLatin1String("New.mdb")))
        QCOMPARE(otherName,
                 SingleInstance::socketName(1000, dir.filePath(QStringLiteral("data/New.mdb"))));
    // A socket address holds little more than 100 bytes.
    QVERIFY(name.size() <= 40);
}

// runtime picks what XDG_RUNTIME_DIR is set to: the temporary runtime folder, unset, or the
// relative "runtime". runtimeMode is put on that folder, and plantLink places a link named tarvo
// in it that points elsewhere. underRuntime says whether runtime/tarvo must be chosen over the
// TMPDIR fallback.
void tst_SingleInstance::runtimeFolder_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<bool>("plantLink");
    QTest::addColumn<bool>("underRuntime");
    QTest::newRow("private runtime folder") << "runtime" << 0700 << false << true;
    QTest::newRow("runtime folder open to others") << "runtime" << 0755 << false << false;
    QTest::newRow("runtime folder unset") << "" << 0700 << false << false;
    QTest::newRow("relative runtime folder") << "relative" << 0700 << false << false;
    // With a link already at runtime/tarvo, the fallback is expected instead.
    QTest::newRow("link planted in its place") << "runtime" << 0700 << true << false;
}

void tst_SingleInstance::runtimeFolder()
{
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);
    QFETCH(bool, plantLink);
    QFETCH(bool, underRuntime);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString runtimePath = dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("runtime")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(::chmod(QFile::encodeName(runtimePath).constData(), mode_t(runtimeMode)) == 0);
    if (plantLink)
        QVERIFY(QFile::link(elsewhere.path(), runtimePath + QStringLiteral("/tarvo")));
    // The environment is saved and put back right after the single call, before any QCOMPARE can
    // return early and leave it changed.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR",
                QFile::encodeName(runtime == QLatin1String("relative") ? QStringLiteral("runtime")
                                                                       : runtimePath));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    const QString folder = SingleInstance::runtimeFolder();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("TMPDIR", oldTmp);

    // The fallback is tarvo-runtime-<uid> in TMPDIR, for uid 1000 "<dir>/tmp/tarvo-runtime-1000".
    const QString expected =
        underRuntime ? runtimePath + QStringLiteral("/tarvo")
                     : QStringLiteral("%1/tmp/tarvo-runtime-%2").arg(dir.path()).arg(::getuid());
    QCOMPARE(folder, expected);
    // Whichever folder is chosen must end up 0700, the fallback made in tmp included.
    QCOMPARE(modeOf(folder), mode_t(0700));
    // The planted link's target is left alone.
    QCOMPARE(modeOf(elsewhere.path()), mode_t(0700));
}

// Only root can give the fallback path to uid 65534; runtimeFolder must then return an empty path.
void tst_SingleInstance::someoneElsesFallbackFolderRefused()
{
    if (::getuid() != 0)
        QSKIP("only root can make a folder that belongs to somebody else");
    QTemporaryDir dir;
    const QString planted = QStringLiteral("%1/tarvo-runtime-%2").arg(dir.path()).arg(::getuid());
    QVERIFY(::mkdir(QFile::encodeName(planted).constData(), 0700) == 0);
    QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString folder = SingleInstance::runtimeFolder();
    // Built without a folder argument, the instance is expected to meet the same refusal:
    // Unavailable, with a problem text.
    SingleInstance instance(dir.filePath(QStringLiteral("Tarvo.mdb")));
    const SingleInstance::Outcome outcome = instance.claim();
    // Restored only after both calls, since both read the environment.
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("TMPDIR", oldTmp);
    QCOMPARE(folder, QString());
    QCOMPARE(outcome, SingleInstance::Outcome::Unavailable);
    QVERIFY(!instance.problem().isEmpty());
}

void tst_SingleInstance::secondStartHandsOver()
{
    QTemporaryDir folder;
    QTemporaryDir data;
    const QString database = data.filePath(QStringLiteral("Tarvo.mdb"));
    // The first program answers from its own thread while this thread blocks in claim.
    RunningProgram first(database, folder.path());
    QCOMPARE(first.outcome(), SingleInstance::Outcome::Claimed);

    SingleInstance second(database, folder.path());
    QCOMPARE(second.claim(), SingleInstance::Outcome::HandedOver);
    // Polled, because the count rises on the other thread and may come after claim has returned.
    QTRY_COMPARE(first.shown(), 1);
    SingleInstance third(database, folder.path());
    QCOMPARE(third.claim(), SingleInstance::Outcome::HandedOver);
    QTRY_COMPARE(first.shown(), 2);

    // Another database has a program of its own.
    SingleInstance other(data.filePath(QStringLiteral("Other.mdb")), folder.path());
    QCOMPARE(other.claim(), SingleInstance::Outcome::Claimed);
    // Claiming another database reaches nobody, so the count stays at 2.
    QCOMPARE(first.shown(), 2);
}

void tst_SingleInstance::deadProgramsSocketReplaced()
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("Tarvo.mdb"));
    SingleInstance instance(database, folder.path());
    // What a killed program leaves: the socket's file, nobody listening on it.
    const int fd = boundSocket(instance.socketPath(), true);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(QFile::exists(instance.socketPath()));

    // Since nobody listens, claim must take over the path, and a real connection afterwards must
    // get Reply and exactly one show request.
    QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
    QSignalSpy shown(&instance, &SingleInstance::showRequested);
    QLocalSocket later;
    later.connectToServer(instance.socketPath());
    QVERIFY(later.waitForConnected(2000));
    later.write(SingleInstance::Request);
    // The connection is closed after answering; readAll still returns what came before the close.
    QTRY_COMPARE(later.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(later.readAll(), SingleInstance::Reply);
    QCOMPARE(shown.size(), 1);
}

void tst_SingleInstance::silentProgramIsNoAnswer()
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("Tarvo.mdb"));
    SingleInstance instance(database, folder.path());
    // A program that hangs: the socket takes the connection, nobody reads it.
    const int fd = boundSocket(instance.socketPath(), true);
    QVERIFY(fd >= 0);
    QCOMPARE(instance.claim(), SingleInstance::Outcome::NoAnswer);
    // The hung program's socket stays; it may still recover.
    QVERIFY(QFile::exists(instance.socketPath()));
    ::close(fd);
}

void tst_SingleInstance::startHungHalfWayIsNoAnswer()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.filePath(QStringLiteral("Tarvo.mdb")), folder.path());
    // Another start holds the lock of the socket and does not go on: it is not taken over.
    QLockFile other(instance.socketPath() + QStringLiteral(".lock"));
    // tryLock(0) takes the lock without waiting; its file is the socket path with ".lock" added.
    QVERIFY(other.tryLock(0));
    QCOMPARE(instance.claim(), SingleInstance::Outcome::NoAnswer);
    // While the lock is held, no socket file is made.
    QVERIFY(!QFile::exists(instance.socketPath()));
    other.unlock();
    // Once it is released, the same instance can claim.
    QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
}

// Only the exact Request is answered: other bytes of the same length, Request followed by more,
// its first five bytes, nothing and a flood must all get no Reply and no show request.
void tst_SingleInstance::onlyTheExactRequestIsAnswered_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("answered");
    const QByteArray request = SingleInstance::Request;
    QTest::newRow("the request") << request << true;
    QTest::newRow("another text of the same length") << QByteArray(request.size(), 'x') << false;
    QTest::newRow("the request and more") << request + "rm -rf ~\n" << false;
    QTest::newRow("a part of the request") << request.left(5) << false;
    QTest::newRow("nothing") << QByteArray() << false;
    // 1 << 20 is 1048576 bytes.
    QTest::newRow("a flood") << QByteArray(1 << 20, 'A') << false;
}

void tst_SingleInstance::onlyTheExactRequestIsAnswered()
{
    QFETCH(QByteArray, sent);
    QFETCH(bool, answered);
    QTemporaryDir folder;
    SingleInstance instance(folder.filePath(QStringLiteral("Tarvo.mdb")), folder.path());
    QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
    QSignalSpy shown(&instance, &SingleInstance::showRequested);

    QLocalSocket peer;
    peer.connectToServer(instance.socketPath());
    QVERIFY(peer.waitForConnected(2000));
    peer.write(sent);
    // Every connection ends: answered at once, or dropped, at the latest when it has been
    // silent too long.
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState,
                              SingleInstance::AnswerTimeoutMs + 3000);
    // readAll after the close still returns what arrived before it.
    QCOMPARE(peer.readAll(), answered ? SingleInstance::Reply : QByteArray());
    QCOMPARE(shown.size(), answered ? 1 : 0);
}

void tst_SingleInstance::otherUserIgnored()
{
    if (::getuid() != 0)
        QSKIP("only root can connect as somebody else");
    QTemporaryDir folder;
    SingleInstance instance(folder.filePath(QStringLiteral("Tarvo.mdb")), folder.path());
    QCOMPARE(instance.claim(), SingleInstance::Outcome::Claimed);
    QSignalSpy shown(&instance, &SingleInstance::showRequested);
    // Opened up on purpose, so that only the check of the peer stands in the way.
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(instance.socketPath()).constData(), 0777) == 0);

    // The address and the request are built before fork, so the child only makes plain system
    // calls.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(instance.socketPath()).constData(),
             sizeof address.sun_path);
    const QByteArray request = SingleInstance::Request;
    const pid_t child = ::fork();
    // In the child, the group is dropped before the user, since after setuid to 65534 setgid would
    // be refused.
    if (child == 0) {
        // Another user sends the exact request; status 0 when it got no answer.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // Exit codes 3 to 5 name the step that failed, and none of them is the 0 or 1 of the
        // verdict.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        if (::write(fd, request.constData(), size_t(request.size())) != request.size())
            ::_exit(5);
        pollfd p = {fd, POLLIN, 0};
        char reply[16];
        // poll waits up to four seconds. Only a read of more than zero bytes counts as an answer,
        // so a close with no data counts as none. _exit leaves the process without running
        // anything the parent registered.
        const bool answered = ::poll(&p, 1, 4000) == 1 && ::read(fd, reply, sizeof reply) > 0;
        ::_exit(answered ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = -1;
    pid_t ended = 0;
    // waitpid with WNOHANG is polled for up to ten seconds; once it returns a pid, ended keeps it,
    // so the child is not waited for twice.
    QTRY_VERIFY_WITH_TIMEOUT((ended = ended ? ended : ::waitpid(child, &status, WNOHANG)) != 0,
                             10000);
    QCOMPARE(ended, child);
    QVERIFY(WIFEXITED(status));
    // 0 means the child connected and wrote the request but got nothing back.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(shown.size(), 0);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
