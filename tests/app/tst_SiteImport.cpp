// The site list in bulk: every row of a CSV file checked as the add-site dialogs check it and
// against the stored sites, the valid ones stored in one transaction, files that are no site
// list refused whole, and the export read back by the import into the same sites.
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/SiteCsv.h"
#include "app/SiteExport.h"
#include "app/SiteImport.h"
#include "app/SitesCommand.h"
#include "base/Failure.h"
#include "db/SiteDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// A stored site as one comparable line: table, name, url, admin page, login, password, tick.
QString describe(const SiteExport::StoredSite& s)
{
    // The table name comes first so that the sort in rows() can read the site number from the
    // first '|' section; checked is written as 1 or 0.
    return QStringList{s.table, s.name, s.url, s.indiv, s.login, s.password, s.checked ? "1" : "0"}
        .join('|');
}

// Sites come in the order SiteExport::readSites gives them, which rows() expects to be by site
// number.
QStringList storedSites(TempDb& t)
{
    QStringList out;
    for (const SiteExport::StoredSite& s : SiteExport::readSites(t.db(), t.data()))
        out << describe(s);
    return out;
}

// Alpha as Site1 and Bravo as Site3: the first free number is 2, then 4.
void addTwoSites(TempDb& t, bool withLogin)
{
    t.addSite(1, "Alpha", "http://raq/alpha", true, withLogin);
    t.addSite(3, "Bravo", "http://raq/bravo", false, withLogin);
}

// The full set of columns, each row ending in a bare line feed; the export writes the same names
// with CR LF.
const QString Header = "name,url,admin_url,login,password,checked\n";

// The real program beside a copy of the database it is to work on.
QString programBeside(const TempDb& t)
{
    // The program is copied from TARVO_BUILD_DIR only when the folder has none yet, so later runs
    // on the same TempDb reuse the copy.
    const QString program = t.folder() + "/tarvo";
    if (!QFile::exists(program))
        QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + "/tarvo", program);
    return program;
}

// A run that never finished or did not end normally keeps status -1, which no expected status
// matches.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run runProgram(const TempDb& t, const QStringList& args, const QByteArray& input = {})
{
    QProcess tarvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY and QT_QPA_PLATFORM the program runs with no display, so each command is
    // shown to work without one.
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    tarvo.setProcessEnvironment(env);
    tarvo.start(programBeside(t), args);
    // The input, empty unless given, is written and the channel closed so that a program reading
    // standard input sees its end.
    tarvo.write(input);
    tarvo.closeWriteChannel();
    // Sixty seconds at most; a timeout or a crash returns the default Run.
    if (!tarvo.waitForFinished(60000) || tarvo.exitStatus() != QProcess::NormalExit)
        return {};
    return {tarvo.exitCode(), QString::fromUtf8(tarvo.readAllStandardOutput()),
            QString::fromUtf8(tarvo.readAllStandardError())};
}

QString writeFile(const TempDb& t, const QString& name, const QByteArray& bytes)
{
    const QString path = t.folder() + "/" + name;
    QFile f(path);
    // Failing to write the whole file stops the whole test program through qFatal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class tst_SiteImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void badFiles_data();
    void badFiles();
    void fieldsReadBack_data();
    void fieldsReadBack();
    void roundTrip();
    void commandReportAndDryRun();
    void standardInput();
    void exportTargets();
    void failingDatabaseStoresNothing();
    void busyDatabaseStoresNothing();
    void importedLoginSignsIn();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_SiteImport::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
}

void tst_SiteImport::rows_data()
{
    // "User" rows keep site logins; "Admin" rows expect login and password stored empty, as
    // hasSiteLogins decides in rows().
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("csv");
    // The new sites as describe() writes them, and the skipped rows as "line: reason".
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("skipped");

    // 150 é characters are 300 bytes in UTF-8, so the limit of 150 counts characters, not bytes;
    // n151 is one character over it.
    const QString n150(150, QChar(0x00e9));
    const QString n151(151, 'n');
    QTest::newRow("per-site, two rows take the free numbers 2 and 4")
        << "User"
        << Header + "Shop,shop.example/stats,http://shop.example/admin,ann,pw1,0\n"
                    "Café,HTTPS://café.example/s,,bob,pw2,1\n"
        << QStringList{"Site2|Shop|http://shop.example/stats|http://shop.example/admin|ann|pw1|0",
                       "Site4|Café|HTTPS://café.example/s||bob|pw2|1"}
        << QStringList{};
    QTest::newRow("admin: login and password ignored")
        << "Admin" << Header + "Shop,https://shop.example/s,,ann,pw1,1\n"
        << QStringList{"Site2|Shop|https://shop.example/s||||1"} << QStringList{};
    // Columns may come in any order and CR LF may end lines; without logins no login or password
    // column is needed, and a missing checked column stores 1.
    QTest::newRow("admin: only the required columns")
        << "Admin"
        << "url,name\r\nraq/s,Shop\r\n"
        << QStringList{"Site2|Shop|http://raq/s||||1"} << QStringList{};
    // The BOM before the first column name and the blank lines are dropped.
    QTest::newRow("optional columns missing, CR LF, a BOM, blank lines")
        << "User"
        << "\xEF\xBB\xBFname,url,login,password\r\n\r\nShop,raq/s,ann,pw\r\n\r\n"
        << QStringList{"Site2|Shop|http://raq/s||ann|pw|1"} << QStringList{};
    // Doubled quotes become one quote, the line break stays inside the quoted name, and the
    // apostrophe before = and - is removed on reading, as the export writes it.
    QTest::newRow("quotes, commas, line breaks and formula starts kept")
        << "User"
        << Header + "\"Shop, \"\"the\"\" best\nline\",\"raq/s?a=1,b=2\",,\"'=x\",\"'-1\",1\n"
        << QStringList{"Site2|Shop, \"the\" best\nline|http://raq/s?a=1,b=2||=x|-1|1"}
        << QStringList{};
    // An empty checked field stores 1.
    QTest::newRow("a name of exactly 150 characters")
        << "User" << Header + n150 + ",raq/s,,a,p,\n"
        << QStringList{"Site2|" + n150 + "|http://raq/s||a|p|1"} << QStringList{};
    QTest::newRow("each rule of the dialog")
        << "User"
        << Header +
               ",raq/1,,a,p,1\n"  // 2
               "N2,,,a,p,1\n"     // 3
               "N3,raq/3,,,p,1\n" // 4
               "N4,raq/4,,a,,1\n" // 5
               + n151 +
               ",raq/5,,a,p,1\n" // 6
               "N6,raq/" +
               QString(144, 'u') +
               ",,a,p,1\n" // 7
               "N7,raq/7,,a," +
               n151 +
               ",1\n" // 8
               "N8,raq/8,," +
               n151 +
               ",p,1\n" // 9
               "N9,raq/9," +
               n151 +
               ",a,p,1\n"                    // 10
               "N10,http:///nohost,,a,p,1\n" // 11
               "N11,https//raq/11,,a,p,1\n"  // 12
               "N12,raq/12,,a,p,yes\n"       // 13
        << QStringList{}
        << QStringList{"2: no name",
                       "3: no address",
                       "4: no login",
                       "5: no password",
                       "6: the name is longer than 150 characters",
                       "7: the address, \"http://\" included, is longer than 150 characters",
                       "8: the password is longer than 150 characters",
                       "9: the login is longer than 150 characters",
                       "10: the admin page's address is longer than 150 characters",
                       "11: the address is not an http or https address",
                       "12: the address is not an http or https address",
                       "13: checked is 1 or 0, not \"yes\""};
    QTest::newRow("duplicates of stored sites and within the file")
        << "User"
        << Header + "Alpha,raq/new1,,a,p,1\n"        // 2: stored name
                    "New2,raq/bravo,,a,p,1\n"        // 3: stored address, after "http://"
                    "New3,raq/new3,,a,p,1\n"         // 4: added
                    "New3,raq/other,,a,p,1\n"        // 5: name on line 4
                    "Other,http://raq/new3,,a,p,1\n" // 6: address on line 4
                    "alpha,raq/ALPHA,,a,p,1\n"       // 7: another case is another name
        << QStringList{"Site2|New3|http://raq/new3||a|p|1", "Site4|alpha|http://raq/ALPHA||a|p|1"}
        << QStringList{"2: the name is already the site Site1",
                       "3: the address is already the site Site3",
                       "5: the name is already on line 4", "6: the address is already on line 4"};
    // A malformed row is skipped like an invalid one and the good row after it is still added,
    // unlike the faults in badFiles, which refuse the whole file.
    QTest::newRow("malformed rows")
        << "User"
        << Header + "A,raq/a,,a,p,1,extra\n" // 2
                    "B,raq/b,,a,p\n"         // 3
                    "C\"x,raq/c,,a,p,1\n"    // 4
                    "\"D\"x,raq/d,,a,p,1\n"  // 5
                    "E,raq/e,,a,p,1\n"       // 6
        << QStringList{"Site2|E|http://raq/e||a|p|1"}
        << QStringList{"2: 7 fields where the header has 6", "3: 5 fields where the header has 6",
                       "4: no well-formed CSV: a quote inside a field that does not begin with one",
                       "5: no well-formed CSV: text after the closing quote of a field"};
    QTest::newRow("a quoted line break counts its lines")
        << "User" << Header + "\"two\nlines\",raq/a,,a,p,1\n,raq/b,,a,p,1\n"
        << QStringList{"Site2|two\nlines|http://raq/a||a|p|1"} << QStringList{"4: no name"};
}

void tst_SiteImport::rows()
{
    QFETCH(QString, installType);
    QFETCH(QString, csv);
    QFETCH(QStringList, added);
    QFETCH(QStringList, skipped);
    const bool withLogin = SiteDatabase::hasSiteLogins(installType);
    TempDb t;
    addTwoSites(t, withLogin);
    const QStringList before = storedSites(t);

    QByteArray bytes = csv.toUtf8();
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // read only plans: it gives the rows to add, the skipped rows with their reasons, and the
    // warnings.
    SiteImport::Plan plan = SiteImport::read(in, t.db(), t.data(), withLogin);
    QStringList reasons;
    for (const SiteImport::Skipped& s : plan.skipped)
        reasons << QStringLiteral("%1: %2").arg(s.line).arg(s.reason);
    QCOMPARE(reasons, skipped);
    // Warnings appear exactly when the file names a login column and the installation has no site
    // logins.
    QCOMPARE(plan.warnings.isEmpty(), !csv.contains("login") || withLogin);
    // Checking stores nothing.
    QCOMPARE(storedSites(t), before);

    SiteImport::store(plan, t.db(), t.data(), withLogin);
    t.reopen();
    QStringList expected = before + added;
    // Sorting by the number, not by the table name as text, keeps Site10 after Site2; here it
    // interleaves before and added into Site1, Site2, Site3, Site4.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return SiteDatabase::siteNumber(a.section('|', 0, 0)) <
               SiteDatabase::siteNumber(b.section('|', 0, 0));
    });
    QCOMPARE(storedSites(t), expected);
    // The exit status is 0 when no row was skipped and 1 otherwise.
    QCOMPARE(SiteImport::exitStatus(plan), skipped.isEmpty() ? 0 : 1);
}

void tst_SiteImport::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // A data row with no header; the "no header" row puts it first, so its first field is read as
    // a column name.
    const QByteArray good = "Shop,raq/s,,a,p,1\n";
    QTest::newRow("empty") << QByteArray() << "is empty";
    QTest::newRow("no header") << "Shop,raq/s,,a,p,1\n" + good
                               << "line 1 names the unknown column \"Shop\"";
    QTest::newRow("unknown column") << "name,url,login,password,colour\n" + good
                                    << "line 1 names the unknown column \"colour\"";
    // Column names match without regard to case, so URL repeats url.
    QTest::newRow("column twice") << QByteArray("name,url,login,password,URL\n")
                                  << "line 1 names the column \"url\" twice";
    QTest::newRow("no url") << QByteArray("name,login,password\nShop,a,p\n")
                            << "line 1 has no column \"url\"";
    // The url column is always required; in a per-site installation the password column is too.
    QTest::newRow("no password in a per-site installation")
        << QByteArray("name,url,login\nShop,raq/s,a\n") << "line 1 has no column \"password\"";
    QTest::newRow("not UTF-8, after a good row")
        << Header.toUtf8() + good + "Caf\xe9,raq/c,,a,p,1\n"
        << "line 3 is not UTF-8 text";
    // The literal is split after \x7f because the hex escape would otherwise also take the E; the
    // length 7 keeps the two NUL bytes, which would otherwise end the array.
    QTest::newRow("binary") << Header.toUtf8() + good +
                                   QByteArray("\x7f"
                                              "ELF\0\0\1",
                                              7)
                            << "line 3 holds a NUL byte";
    // The 10 MB field passes the 65536-byte record limit; badFiles also checks that the message
    // stays short.
    QTest::newRow("a line of 10 MB")
        << Header.toUtf8() + good + "Big," + QByteArray(10 * 1024 * 1024, 'x') + ",,a,p,1\n"
        << "line 3 begins a record longer than 65536 bytes";
    QTest::newRow("a quote never closed") << Header.toUtf8() + good + "\"Open,raq/o,,a,p,1\n" + good
                                          << "line 3 opens a quoted field that is never closed";
    // 100,000 rows of the form "S1,raq/1,,a,p,1", ten times the limit of 10000.
    QByteArray many = Header.toUtf8();
    for (int i = 1; i <= 100000; ++i)
        many += "S" + QByteArray::number(i) + ",raq/" + QByteArray::number(i) + ",,a,p,1\n";
    QTest::newRow("100,000 rows") << many << "holds more than 10000 rows";
    QTest::newRow("a header broken by a quote")
        << QByteArray("na\"me,url\n") << "line 1 is no header of columns";
}

// A file that is no site list is refused whole, with the line at fault, and nothing is stored
// from the good rows before it.
void tst_SiteImport::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TempDb t;
    addTwoSites(t, true);
    const QStringList before = storedSites(t);
    const QString file = writeFile(t, "sites.csv", bytes);
    // The test's connection is closed before the program opens the database.
    t.db().close();

    const Run run = runProgram(t, {"--import-sites", file});
    // Status 2 means the file was refused whole.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains("nothing was stored"), qPrintable(run.err));
    // A short message, however long the bad line.
    QVERIFY(run.err.size() < 400);
    QCOMPARE(run.out, QString());
    t.reopen();
    QCOMPARE(storedSites(t), before);
}

void tst_SiteImport::fieldsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "Shop" << QByteArray("Shop");
    QTest::newRow("empty") << "" << QByteArray("");
    // A field with a comma or a quote is quoted and its quotes doubled.
    QTest::newRow("comma and quote") << "a,\"b\"" << QByteArray("\"a,\"\"b\"\"\"");
    QTest::newRow("line break") << "a\r\nb" << QByteArray("\"a\r\nb\"");
    // A field starting with = or - gets a leading apostrophe inside quotes, so a spreadsheet shows
    // it as text.
    QTest::newRow("formula") << "=1+2" << QByteArray("\"'=1+2\"");
    QTest::newRow("minus") << "-5" << QByteArray("\"'-5\"");
    // Leading apostrophes before such a character get one more, so the reader, taking one off,
    // gives the text back; "'tis" has no formula character after its apostrophe and stays as
    // written.
    QTest::newRow("apostrophe before a formula") << "'=1" << QByteArray("\"''=1\"");
    QTest::newRow("apostrophes before a formula") << "''@x" << QByteArray("\"'''@x\"");
    QTest::newRow("apostrophe alone") << "'tis" << QByteArray("'tis");
    QTest::newRow("non-ASCII") << "Zürich ✓" << QString("Zürich ✓").toUtf8();
}

// Each field is written so that a spreadsheet shows text, and read back exactly.
void tst_SiteImport::fieldsReadBack()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QCOMPARE(SiteCsv::writeField(text), written);
    // Two records: the text with a second field, then the text alone, which makes a record of one
    // field, an empty one in the "empty" row.
    QByteArray record = SiteCsv::writeRecord({text, "x"}) + SiteCsv::writeRecord({text});
    QBuffer in(&record);
    QVERIFY(in.open(QIODevice::ReadOnly));
    SiteCsv::Reader reader(in);
    SiteCsv::Record r;
    QVERIFY(reader.next(r));
    QCOMPARE(r.fields.size(), 2);
    // readField undoes the quoting and the added apostrophe.
    QCOMPARE(SiteCsv::readField(r.fields.at(0)), text);
    // A record of one empty field is no empty line.
    QVERIFY(reader.next(r));
    QCOMPARE(r.fields.size(), 1);
    QCOMPARE(SiteCsv::readField(r.fields.at(0)), text);
    QVERIFY(r.fault.isEmpty());
    // The reader finds no third record.
    QVERIFY(!reader.next(r));
}

// The export with passwords, imported into a new database, gives the same sites under the
// same numbers; without passwords it has no password column.
void tst_SiteImport::roundTrip()
{
    TempDb from;
    // Names with a comma, quotes and a line break, a formula, apostrophes, non-ASCII text and a
    // leading minus.
    const QStringList names{"Shop, \"the\" best\nline two",
                            "=HYPERLINK(\"x\")",
                            "'=quoted",
                            "'tis",
                            "Zürich ✓ 東京",
                            "-minus"};
    for (int i = 0; i < names.size(); ++i) {
        // Sites 1 to 6, every other one unchecked; each address holds a comma and quotes, and each
        // admin page after the first a comma and a line break.
        from.addSite(i + 1, names.at(i), QStringLiteral("http://raq/%1?a=1,b=\"2\"").arg(i),
                     i % 2 == 0, true, i == 0 ? QString() : "http://raq/admin,\n" + names.at(i));
        from.data().edit();
        // The password also holds a comma, a quote and a line break.
        from.data().setField("Pass", "secret,\"w\"\n" + names.at(i));
        from.data().update();
    }
    const QStringList sites = storedSites(from);
    from.db().close();

    const QString file = from.folder() + "/sites.csv";
    const Run withPasswords = runProgram(from, {"--export-sites", file, "--with-passwords"});
    QCOMPARE(withPasswords.status, 0);
    // With passwords the new file is readable and writable by its owner only.
    QCOMPARE(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);

    TempDb to;
    QFile::copy(file, to.folder() + "/sites.csv");
    to.db().close();
    const Run imported = runProgram(to, {"--import-sites", to.folder() + "/sites.csv"});
    QCOMPARE(imported.status, 0);
    QVERIFY2(imported.out.endsWith("6 sites added, 0 rows skipped.\n"), qPrintable(imported.out));
    to.reopen();
    // The new database is empty, so the import gives the same site numbers as in from.
    QCOMPARE(storedSites(to), sites);

    // An existing file keeps its mode without passwords; with them it becomes private.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOther));
    const Run without = runProgram(from, {"--export-sites", file});
    QCOMPARE(without.status, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Without passwords the header lacks the password column; the export ends lines with CR LF.
    QCOMPARE(f.readLine(), QByteArray("name,url,admin_url,login,checked\r\n"));
    QVERIFY(!f.readAll().contains("secret"));
    QVERIFY(QFile::permissions(file) & QFileDevice::ReadOther);
    QCOMPARE(runProgram(from, {"--export-sites", file, "--with-passwords"}).status, 0);
    // The export with passwords takes the others' read permission away.
    QVERIFY(!(QFile::permissions(file) & QFileDevice::ReadOther));
}

// The report names every row, the counts end it, and the exit status tells whether rows were
// skipped; --dry-run says the same and stores nothing.
void tst_SiteImport::commandReportAndDryRun()
{
    TempDb t;
    addTwoSites(t, true);
    const QString file = writeFile(
        t, "sites.csv",
        (Header + "New,raq/new,,a,p,1\nAlpha,raq/x,,a,p,1\n" + QString(60, 'L') + ",raq/y,,,p,1\n")
            .toUtf8());
    const QStringList before = storedSites(t);
    t.db().close();

    const Run dry = runProgram(t, {"--import-sites", file, "--dry-run"});
    QCOMPARE(dry.status, 1);
    QCOMPARE(dry.out.split('\n'),
             (QStringList{"line 2: would be added as Site2: \"New\"",
                          "line 3: skipped, the name is already the site Site1: "
                          "\"Alpha,raq/x,,a,p,1\"",
                          "line 4: skipped, no login: \"" + QString(40, 'L') + QChar(0x2026) + "\"",
                          "1 site would be added, 2 rows skipped; nothing was stored.", ""}));
    t.reopen();
    QCOMPARE(storedSites(t), before);
    t.db().close();

    const Run real = runProgram(t, {"--import-sites", file});
    QCOMPARE(real.status, 1);
    // The real run says added where the dry run says would be added.
    QVERIFY2(real.out.startsWith("line 2: added as Site2: \"New\"\n"), qPrintable(real.out));
    QVERIFY2(real.out.endsWith("\n1 site added, 2 rows skipped.\n"), qPrintable(real.out));
    t.reopen();
    QCOMPARE(storedSites(t).size(), before.size() + 1);
    t.db().close();

    // Everything added: 0. The command line wrong: 2.
    const QString clean = writeFile(t, "clean.csv", (Header + "Other,raq/o,,a,p,0\n").toUtf8());
    QCOMPARE(runProgram(t, {"--import-sites", clean}).status, 0);
    // --with-passwords belongs to the export, so the import refuses it with 2, as it does a
    // missing file name, a missing file, a folder, and --dry-run on the export.
    QCOMPARE(runProgram(t, {"--import-sites", clean, "--with-passwords"}).status, 2);
    QCOMPARE(runProgram(t, {"--import-sites"}).status, 2);
    QCOMPARE(runProgram(t, {"--import-sites", t.folder() + "/missing.csv"}).status, 2);
    QCOMPARE(runProgram(t, {"--import-sites", t.folder()}).status, 2);
    QCOMPARE(runProgram(t, {"--export-sites", "-", "--dry-run"}).status, 2);
}

void tst_SiteImport::standardInput()
{
    TempDb t;
    t.db().close();
    // "-" reads the file from standard input.
    const Run run =
        runProgram(t, {"--import-sites", "-"}, (Header + "Shop,raq/s,,a,p,1\n").toUtf8());
    QCOMPARE(run.status, 0);
    const Run out = runProgram(t, {"--export-sites", "-", "--with-passwords"});
    QCOMPARE(out.status, 0);
    QCOMPARE(out.out, QString("name,url,admin_url,login,password,checked\r\n"
                              "Shop,http://raq/s,,a,p,1\r\n"));
}

// The same rules for the target as the figures' export: never the database, never a device.
void tst_SiteImport::exportTargets()
{
    TempDb t;
    addTwoSites(t, true);
    t.db().close();
    // The database's bytes before the exports, to show afterwards that none of them touched it.
    const QByteArray database = [&t]() {
        QFile f(t.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A symbolic link to the database is refused as the database itself is, and /dev/null as a
    // device.
    QVERIFY(QFile::link(t.path(), t.folder() + "/link.csv"));
    for (const QString& target : {t.path(), t.folder() + "/link.csv", QString("/dev/null")}) {
        const Run run = runProgram(t, {"--export-sites", target});
        // A refused target ends with status 1.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("refusing to write"), qPrintable(run.err));
    }
    QFile f(t.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), database);
}

// A database that refuses the third new table mid-way keeps none of the new sites.
void tst_SiteImport::failingDatabaseStoresNothing()
{
    TempDb t;
    t.addSite(2, "Stored", "http://raq/stored", true, true);
    // The index that every site table gets, taken already: creating Site3 fails.
    t.db().exec("CREATE INDEX \"Site3_Date\" ON \"System\" (\"Schedule\")");
    const QStringList before = storedSites(t);
    const QString file = writeFile(
        t, "sites.csv", (Header + "A,raq/a,,a,p,1\nB,raq/b,,a,p,1\nC,raq/c,,a,p,1\n").toUtf8());
    t.db().close();

    const Run run = runProgram(t, {"--import-sites", file});
    // Status 2, as for a refused file.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("none was stored"), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    t.reopen();
    QCOMPARE(storedSites(t), before);
    QCOMPARE(SiteDatabase::siteNumbers(t.db()), QList<int>{2});
}

// Beside a program that holds the write lock, the import waits its busy time, then gives up
// whole with a message.
void tst_SiteImport::busyDatabaseStoresNothing()
{
    TempDb t;
    const QString file = writeFile(t, "sites.csv", (Header + "A,raq/a,,a,p,1\n").toUtf8());
    // This connection stays open and takes the write lock before the program starts, giving it up
    // only after the program has given up.
    t.db().exec("BEGIN IMMEDIATE");
    const Run run = runProgram(t, {"--import-sites", file});
    t.db().exec("ROLLBACK");
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("none was stored"), qPrintable(run.err));
    QCOMPARE(SiteDatabase::siteCount(t.db()), 0);
}

// A site imported with a login that CSV has to quote signs in to a real web server with it.
void tst_SiteImport::importedLoginSignsIn()
{
    NginxServer web;
    // The page shows 4096 bytes transferred and asks for a login and a password that hold a comma
    // and quotes.
    web.addPage("/stats",
                QByteArray("<html><body><table><tr>\n<td>Period Covered</td>\n"
                           "<td>2026/12/12 00:00 - 2026/12/12 23:59</td>\n</tr><tr>\n"
                           "<td>Bytes Transferred</td>\n<td>4096</td>\n"
                           "</tr></table></body></html>\n"),
                "ann, \"the\" admin", "pa,ss\"word");
    // The macro decides what happens when nginx cannot start.
    TARVO_START_NGINX(web);
    TempDb t;
    const QString file = writeFile(t, "sites.csv",
                                   (Header + "Shop," + web.url("/stats") +
                                    ",,\"ann, \"\"the\"\" admin\",\"pa,ss\"\"word\",1\n")
                                       .toUtf8());
    t.db().close();
    QCOMPARE(runProgram(t, {"--import-sites", file}).status, 0);
    // --check reads the page once with the imported login; the empty database gave the site Site1,
    // whose stored Bytes is 4096.
    const Run check = runProgram(t, {"--check"});
    QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
    QCOMPARE(web.requestCount("/stats"), 1);
    t.reopen();
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Bytes").toDouble(), 4096.0);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, as this test needs no widgets.
QTEST_GUILESS_MAIN(tst_SiteImport)
#include "tst_SiteImport.moc"
