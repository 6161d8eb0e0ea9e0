/*
 * Tests PageFile, which keeps a page of text in a file named after the running process inside a
 * given folder, and PageFileWriter, which builds that file piece by piece. encode turns each LF
 * into CR LF and adds a CR LF at the end. It turns characters up to U+00FF into single bytes and
 * others into '?'. write, read and the writer must all match those bytes. Other tests check that a
 * symbolic link at the name is replaced and never followed, that the file is owner-only, that
 * failures throw PageFileError naming the path, and that removeStale clears only files of ended
 * processes.
 */
#include "collect/PageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns a marker instead of an empty array when the file cannot be opened, so a comparison
// against expected bytes fails visibly and never matches an empty page.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes raw bytes with no encoding, planting content the way another process would.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class tst_PageFile : public QObject
{
    Q_OBJECT

private slots:
    void noPrivateFolder();
    void init();
    void encode_data();
    void encode();
    void nameInTempDir();
    void writeReplacesEarlierContent();
    void ownerOnly();
    void plantedLinkNotFollowed_data();
    void plantedLinkNotFollowed();
    void readDoesNotFollowLink();
    void remove();
    void missingFolderFails();
    void writtenInPieces();
    void removeStale_data();
    void removeStale();

private:
    // Recreated by init before every test function, so each test starts in an empty folder; the
    // old one is deleted when it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends in a slash because PageFile puts its file name straight after the folder string, as
    // nameInTempDir shows.
    QString tempDir() const { return m_dir->path() + QLatin1Char('/'); }
};

void tst_PageFile::noPrivateFolder()
{
    // The page never lands in whatever folder the program runs in.
    const QString here = QDir::currentPath();
    // With an empty folder string the page name would be relative to the current directory. So
    // that directory is made an empty temporary one, and it must stay empty, hidden files
    // included.
    QTemporaryDir cwd;
    QDir::setCurrent(cwd.path());
    const PageFile file{QString()};
    QVERIFY_THROWS_EXCEPTION(PageFileError, file.write(QStringLiteral("<td>1</td>\n")));
    QCOMPARE(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QDir::setCurrent(here);
}

void tst_PageFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_PageFile::encode_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("bytes");
    // The empty page still becomes one CR LF, because a line end is added after the last line in
    // every row here.
    QTest::newRow("empty") << QString() << QByteArray("\r\n");
    QTest::newRow("one line") << QStringLiteral("abc") << QByteArray("abc\r\n");
    // Each of the four LFs becomes CR LF and the added end gives a fifth CR LF, so the trailing LF
    // shows up as two CR LFs in a row.
    QTest::newRow("lf lines") << QStringLiteral("a\nb\n\nc\n")
                              << QByteArray("a\r\nb\r\n\r\nc\r\n\r\n");
    // Lines that already end in CR LF get a second CR.
    QTest::newRow("crlf lines") << QStringLiteral("a\r\nb") << QByteArray("a\r\r\nb\r\n");
    // é and ÿ lie within U+00FF and become the single bytes 0xE9 and 0xFF.
    QTest::newRow("8-bit") << QStringLiteral("caf\u00e9\u00ff") << QByteArray("caf\xe9\xff\r\n");
    // The euro sign lies beyond U+00FF, so it becomes a single '?'.
    QTest::newRow("beyond 8-bit") << QStringLiteral("x\u20acy") << QByteArray("x?y\r\n");
}

void tst_PageFile::encode()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, bytes);
    // The same bytes must come from encode, from the file on disk and from read. So write stores
    // exactly what encode gives, and read returns it unchanged.
    QCOMPARE(PageFile::encode(page), bytes);
    PageFile file(tempDir());
    file.write(page);
    QCOMPARE(contents(file.path()), bytes);
    QCOMPARE(file.read(), bytes);
}

void tst_PageFile::nameInTempDir()
{
    // The name is the folder string, then trvcst-, the process id and .tmp, so two running
    // programs that share a folder never share a page file.
    QCOMPARE(PageFile(QStringLiteral("/tmp/x/")).path(),
             QStringLiteral("/tmp/x/trvcst-%1.tmp").arg(QCoreApplication::applicationPid()));
}

void tst_PageFile::writeReplacesEarlierContent()
{
    PageFile file(tempDir());
    file.write(QStringLiteral("a much longer first page\nwith two lines\n"));
    file.write(QStringLiteral("short"));
    // Seven bytes only: the second write truncated the longer first page instead of writing over
    // its start.
    QCOMPARE(contents(file.path()), QByteArray("short\r\n"));
    // Nothing but the page file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{PageFile::processFileName()});
}

void tst_PageFile::ownerOnly()
{
    PageFile file(tempDir());
    file.write(QStringLiteral("page"));
    // Read and write for the owner and no group or other bits. QFileInfo reports both the Owner
    // and User flags because the test's own user owns the file.
    QCOMPARE(QFileInfo(file.path()).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void tst_PageFile::plantedLinkNotFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

void tst_PageFile::plantedLinkNotFollowed()
{
    QFETCH(bool, targetExists);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    // The dangling case checks that write does not create the target through the link.
    if (targetExists)
        put(target, "precious");
    PageFile file(tempDir());
    // The link is planted at the exact name the page file will use, before the first write.
    QVERIFY(QFile::link(target, file.path()));

    file.write(QStringLiteral("page\n"));

    // After the write the name holds a regular file with the page, and the link's target keeps its
    // content or still does not exist.
    QVERIFY(!QFileInfo(file.path()).isSymLink());
    QCOMPARE(contents(file.path()), QByteArray("page\r\n\r\n"));
    if (targetExists)
        QCOMPARE(contents(target), QByteArray("precious"));
    else
        QVERIFY(!QFileInfo::exists(target));
}

void tst_PageFile::readDoesNotFollowLink()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("other"));
    // The target looks like a stats page, so a read that followed the link would return plausible
    // content; read must throw instead.
    put(target, "<td>Bytes Transferred</td>\r\n<td>1</td>\r\n");
    PageFile file(tempDir());
    QVERIFY(QFile::link(target, file.path()));
    QVERIFY_THROWS_EXCEPTION(PageFileError, file.read());
}

void tst_PageFile::remove()
{
    PageFile file(tempDir());
    file.write(QStringLiteral("page"));
    file.remove();
    QVERIFY(!QFileInfo::exists(file.path()));
    // Removing what is not there is no failure.
    file.remove();

    // A link at the name goes, its target stays.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    put(target, "precious");
    QVERIFY(QFile::link(target, file.path()));
    file.remove();
    QVERIFY(!QFileInfo(file.path()).isSymLink());
    QCOMPARE(contents(target), QByteArray("precious"));
}

void tst_PageFile::missingFolderFails()
{
    // The folder string names a subfolder that was never created.
    PageFile file(tempDir() + QStringLiteral("missing/"));
    try {
        file.write(QStringLiteral("page"));
        QFAIL("writing into a missing folder succeeded");
    } catch (const PageFileError& e) {
        // The error's description must contain the full page file path.
        QVERIFY2(e.description().contains(file.path()), qPrintable(e.description()));
    }
    // Reading fails too, since nothing was ever written there.
    QVERIFY_THROWS_EXCEPTION(PageFileError, file.read());
}

// A page written as it arrives is the same file as the page written whole; until the end
// nothing is at the name, and a page given up leaves nothing behind.
void tst_PageFile::writtenInPieces()
{
    const PageFile file(tempDir());
    put(file.path(), "earlier page");
    // The pieces split a tag and a number across their boundaries, end with an empty piece, and
    // put é and € in one piece. Writing them piece by piece must still equal encoding the joined
    // page.
    const QStringList pieces{"<td>Bytes", " Transferred</td>\n<td>1", "536</td>\n\u00e9\u20ac", ""};
    {
        PageFileWriter writer(file);
        for (const QString& piece : pieces)
            writer.append(piece);
        QCOMPARE(contents(file.path()), QByteArray("earlier page"));
        writer.commit();
    }
    QCOMPARE(file.read(), PageFile::encode(pieces.join(QString())));
    {
        // Destroyed without commit: the page committed above must stay exactly as it was.
        PageFileWriter abandoned(file);
        abandoned.append(QStringLiteral("half a page"));
    }
    QCOMPARE(file.read(), PageFile::encode(pieces.join(QString())));
    QCOMPARE(QDir(tempDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file.path()).fileName()});
}

namespace {
// The id of a process that has ended.
qint64 endedProcess()
{
    // Runs /bin/true to its end and returns its id, which then names no running process; qFatal
    // stops the whole test binary if it cannot even start.
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    if (!p.waitForStarted())
        qFatal("/bin/true does not start");
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}
} // namespace

void tst_PageFile::removeStale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // Computed once for all rows: the id of an ended process and this program's own id.
    const QString dead = QString::number(endedProcess());
    const QString self = QString::number(QCoreApplication::applicationPid());
    QTest::newRow("killed run's page") << "trvcst-" + dead + ".tmp" << true;
    // A number after the process id and a dash counts as the same run's page, like -12 here.
    QTest::newRow("killed run's slot page") << "trvcst-" + dead + "-12.tmp" << true;
    // A six-character suffix after .tmp, such as aB3dE9, counts as a half-written copy; the
    // seven-character suffix below does not.
    QTest::newRow("killed run's half-written copy") << "trvcst-" + dead + ".tmp.aB3dE9" << true;
    QTest::newRow("running program's page") << "trvcst-" + self + ".tmp" << false;
    QTest::newRow("running program's slot page") << "trvcst-" + self + "-2.tmp" << false;
    // The first process runs as long as the system does.
    QTest::newRow("running process's page") << QStringLiteral("trvcst-1.tmp") << false;
    QTest::newRow("another name") << "trvcst-" + dead + ".txt" << false;
    QTest::newRow("another program's file") << "other-" + dead + ".tmp" << false;
    // The part after trvcst- must be a number to count as a process id.
    QTest::newRow("no process id") << QStringLiteral("trvcst-abc.tmp") << false;
    QTest::newRow("longer suffix") << "trvcst-" + dead + ".tmp.aB3dE9x" << false;
}

// A killed run leaves its page files behind; the next start removes them, and nothing else.
void tst_PageFile::removeStale()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    // Each data row plants one file in the folder and the same name one folder down.
    put(tempDir() + name, "page");
    // A folder with a page file's name, and a file one folder down, are never touched.
    QDir(tempDir()).mkpath("sub");
    put(tempDir() + "sub/" + name, "page");
    // removeStale returns how many files it removed: 1 when this row's file belongs to an ended
    // process, otherwise 0. The copy in sub is never counted.
    QCOMPARE(PageFile::removeStale(tempDir()), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(tempDir() + name), !removed);
    QVERIFY(QFileInfo::exists(tempDir() + "sub/" + name));
}

// Runs every private slot under a core application with no GUI; the moc include belongs to
// tst_PageFile's Q_OBJECT.
QTEST_GUILESS_MAIN(tst_PageFile)
#include "tst_PageFile.moc"
