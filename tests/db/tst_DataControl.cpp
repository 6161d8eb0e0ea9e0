/*
 * Exercises DataControl, the cursor over one table of the site Database, together with
 * Database::open and its error list. A cursor starts on System; selectTable moves it to the first
 * record of a table, moveNext walks records in the order they were added until eof, and field
 * reads the current record, with null fields read as invalid QVariants. A record is written with
 * edit or addNew, then setField and update; findFirst accepts only a Date = #m/d/yyyy# criterion
 * and sets noMatch. Bad names, criteria, values and files raise EngineError with a number from
 * EngineErrors, and a missing table or a failed open also adds an entry to Database::errors.
 */
#include "TestSupport.h"

#include "db/SiteDatabase.h"

#include <QFile>
#include <QTest>

using namespace TestSupport;

class tst_DataControl : public QObject
{
    Q_OBJECT

private slots:
    void startsOnSystem();
    void recordsInOrderAdded();
    void nullReads();
    void findFirst_data();
    void findFirst();
    void malformedCriteria_data();
    void malformedCriteria();
    void editAndAdd();
    void refusedTextLeavesRecord_data();
    void refusedTextLeavesRecord();
    void dropMovesToSystem();
    void invalidTableNames_data();
    void invalidTableNames();
    void unknownField();
    void openFailures_data();
    void openFailures();
    void errorList();
    void writtenDayTextAndDigits();
    void invalidFieldNames_data();
    void invalidFieldNames();
    void dayTexts_data();
    void dayTexts();
};

void tst_DataControl::startsOnSystem()
{
    TempDb t;
    DataControl data(t.db());
    QCOMPARE(data.recordSource(), QStringLiteral("System"));
    // A fresh database holds a System record with default values such as Blank and True.
    QCOMPARE(data.field("Schedule").toString(), QStringLiteral("Blank"));
    QCOMPARE(data.field("Gridlines").toString(), QStringLiteral("True"));
    data.moveNext();
    // System has a single record, so one step reaches eof.
    QVERIFY(data.eof());
}

void tst_DataControl::recordsInOrderAdded()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    // Dates added out of calendar order must come back in the order added.
    const QList<QDate> days{QDate(2001, 7, 5), QDate(2001, 7, 3), QDate(2001, 7, 9),
                            QDate(2001, 7, 4)};
    for (const QDate& d : days)
        t.addDay(1, d, d.day() * 100.0);
    DataControl& data = t.data();
    data.selectTable("Site1");
    // The first record is the site record, and it also carries the first day added.
    QCOMPARE(data.field("SiteName").toString(), QStringLiteral("one"));
    QList<QDate> seen;
    for (; !data.eof(); data.moveNext())
        seen << data.field("Date").toDate();
    QCOMPARE(seen, days);
    QCOMPARE(data.recordSource(), QStringLiteral("Site1"));
}

void tst_DataControl::nullReads()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    DataControl& data = t.data();
    data.selectTable("Site1");
    // Before any day is added, Date and Bytes of the site record are null, while Checked is
    // already set.
    QVERIFY(!data.field("Date").isValid());
    QVERIFY(!data.field("Bytes").isValid());
    QCOMPARE(data.field("Checked").toBool(), true);
    QCOMPARE(data.field("Indiv").toString(), QString());
    t.addDay(1, QDate(2001, 7, 5), 10);
    t.addDay(1, QDate(2001, 7, 6), 20);
    data.selectTable("Site1");
    // The second day gets a record of its own, in which the site fields are null.
    data.moveNext();
    QVERIFY(!data.field("SiteName").isValid());
    QVERIFY(!data.field("Checked").isValid());
    QCOMPARE(data.field("Bytes").toDouble(), 20.0);
}

void tst_DataControl::findFirst_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<bool>("noMatch");
    QTest::addColumn<double>("bytes");
    // The search starts from the first record, not from the cursor, so 7/5 is found in the site
    // record even with the cursor on 7/6.
    QTest::newRow("first day, in the site record") << "Date = #7/5/2001#" << false << 500.0;
    QTest::newRow("later day") << "Date = #10/20/2001#" << false << 2000.0;
    QTest::newRow("leading zeros read as the same day") << "Date = #07/05/2001#" << false << 500.0;
    QTest::newRow("blanks around") << "  Date=#7/6/2001#  " << false << 600.0;
    // Without a match, noMatch is set and the cursor stays on 7/6 with its 600.
    QTest::newRow("no such day") << "Date = #7/7/2001#" << true << 600.0;
}

void tst_DataControl::findFirst()
{
    QFETCH(QString, criteria);
    QFETCH(bool, noMatch);
    QFETCH(double, bytes);
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addDay(1, QDate(2001, 7, 5), 500);
    t.addDay(1, QDate(2001, 7, 6), 600);
    t.addDay(1, QDate(2001, 10, 20), 2000);
    DataControl& data = t.data();
    data.selectTable("Site1");
    data.moveNext(); // on 7/6
    data.findFirst(criteria);
    QCOMPARE(data.noMatch(), noMatch);
    QCOMPARE(data.field("Bytes").toDouble(), bytes);
}

void tst_DataControl::malformedCriteria_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::newRow("empty date") << "Date = ##";
    QTest::newRow("no date at all") << "Date = #abc#";
    QTest::newRow("month 13") << "Date = #13/1/2001#";
    // A day that does not exist is refused rather than taken as another day.
    QTest::newRow("31 February") << "Date = #2/31/2001#";
    QTest::newRow("two-part date") << "Date = #7/2001#";
    // Only the Date field may be searched.
    QTest::newRow("other field") << "Bytes = #7/5/2001#";
    // Anything after the closing # is refused rather than ignored.
    QTest::newRow("injection attempt") << "Date = #7/5/2001# OR 1=1";
}

void tst_DataControl::malformedCriteria()
{
    QFETCH(QString, criteria);
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    DataControl& data = t.data();
    data.selectTable("Site1");
    try {
        data.findFirst(criteria);
        QFAIL("a malformed criterion was accepted");
    } catch (const EngineError& e) {
        QCOMPARE(e.number(), EngineErrors::SyntaxInCriteria);
        // The error names the whole criterion, and the cursor stays on the site record.
        QVERIFY(e.description().contains(criteria));
    }
    QCOMPARE(data.field("SiteName").toString(), QStringLiteral("one"));
}

void tst_DataControl::editAndAdd()
{
    TempDb t;
    DataControl& data = t.data();
    data.selectTable("System");
    data.edit();
    data.setField("Schedule", "2:20 AM");
    data.update();
    QCOMPARE(data.field("Schedule").toString(), QStringLiteral("2:20 AM"));
    // Reopening reads the System record back from the file, showing that update wrote it there.
    t.reopen();
    t.data().selectTable("System");
    QCOMPARE(t.data().field("Schedule").toString(), QStringLiteral("2:20 AM"));

    t.addSite(3, "three", "http://c/", false);
    DataControl& d2 = t.data();
    d2.selectTable("Site3");
    d2.addNew();
    // Date and Bytes are given as text and are read back as a date and a number.
    d2.setField("Date", "7/5/2001");
    d2.setField("Bytes", "15234876");
    d2.update();
    // The cursor stays on the record it stood on before the addition.
    QCOMPARE(d2.field("SiteName").toString(), QStringLiteral("three"));
    // The new record follows the site record, and the table ends after it.
    d2.moveNext();
    QCOMPARE(d2.field("Date").toDate(), QDate(2001, 7, 5));
    QCOMPARE(d2.field("Bytes").toDouble(), 15234876.0);
    d2.moveNext();
    QVERIFY(d2.eof());
}

void tst_DataControl::refusedTextLeavesRecord_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // Text fields hold at most 150 characters; SiteName, URL and Login must not be empty, while
    // Indiv may be.
    QTest::newRow("name of 150") << "SiteName" << QString(150, 'n') << false;
    QTest::newRow("name of 151") << "SiteName" << QString(151, 'n') << true;
    QTest::newRow("empty name") << "SiteName" << QString("") << true;
    QTest::newRow("empty URL") << "URL" << QString("") << true;
    QTest::newRow("URL of 151") << "URL" << QString(151, 'u') << true;
    QTest::newRow("empty Indiv") << "Indiv" << QString("") << false;
    QTest::newRow("Indiv of 151") << "Indiv" << QString(151, 'i') << true;
    QTest::newRow("empty login") << "Login" << QString("") << true;
    QTest::newRow("password of 151") << "Pass" << QString(151, 'p') << true;
    // A quote is stored as plain text, and System still exists afterwards.
    QTest::newRow("quote in name") << "SiteName" << QString("a'); DROP TABLE System; --") << false;
}

void tst_DataControl::refusedTextLeavesRecord()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    TempDb t;
    t.addSite(1, "one", "http://a/", true, true, "http://admin/");
    DataControl& data = t.data();
    data.selectTable("Site1");
    const QVariant before = data.field(field);
    data.edit();
    data.setField(field, value);
    bool threw = false;
    try {
        // A refused value fails at update, not at setField, with an error that names a constraint.
        data.update();
    } catch (const EngineError& e) {
        threw = true;
        QVERIFY(e.description().contains("constraint", Qt::CaseInsensitive));
    }
    QCOMPARE(threw, refused);
    // Reselecting reads the record from the table again, so seeing the old value shows that
    // nothing of a refused update was kept.
    data.selectTable("Site1");
    QCOMPARE(data.field(field), refused ? before : QVariant(value));
    QVERIFY(SiteDatabase::TableExists(t.db(), "System"));
}

void tst_DataControl::dropMovesToSystem()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addSite(2, "two", "http://b/", true);
    DataControl& data = t.data();
    data.selectTable("Site2");
    // Dropping the table the cursor is on moves the cursor to System.
    data.dropTable("Site2");
    QCOMPARE(data.recordSource(), QStringLiteral("System"));
    QCOMPARE(data.field("Minimized").toString(), QStringLiteral("no"));
    QVERIFY(!SiteDatabase::TableExists(t.db(), "Site2"));
    QVERIFY(SiteDatabase::TableExists(t.db(), "Site1"));
    // System can never be dropped.
    QVERIFY_THROWS_EXCEPTION(EngineError, data.dropTable("System"));
    QVERIFY(SiteDatabase::TableExists(t.db(), "System"));
}

void tst_DataControl::invalidTableNames_data()
{
    QTest::addColumn<QString>("name");
    // Site numbers take no leading zero and no zero alone, names are case-sensitive, and any
    // blank, quote, line break or extra text makes a name invalid.
    for (const char* n : {"Site", "Site0", "Site01", "site1", "Site1; DROP TABLE System", "Site1\"",
                          "sqlite_master", "System2", "", "Site1 ", "Site12345678901", "Site1\n",
                          "System\n", "Site1\r\n", "\nSite1", "Site1\nSite2"})
        QTest::newRow(QByteArray(n).replace('\n', "\\n").replace('\r', "\\r").constData())
            << QString::fromLatin1(n);
}

void tst_DataControl::invalidTableNames()
{
    QFETCH(QString, name);
    TempDb t;
    try {
        t.data().selectTable(name);
        QFAIL("an invalid table name was accepted");
    } catch (const EngineError& e) {
        QCOMPARE(e.number(), EngineErrors::InvalidName);
    }
    // createTable refuses the same names, and System survives every attempt.
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             t.db().createTable(name, SiteDatabase::siteTableFields(false)));
    QVERIFY(SiteDatabase::TableExists(t.db(), "System"));
}

void tst_DataControl::unknownField()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true, false);
    DataControl& data = t.data();
    data.selectTable("Site1");
    // A site added without logins has no Login field, and reading that field throws rather than
    // giving null.
    QVERIFY(!data.hasField("Login"));
    try {
        data.field("Login");
        QFAIL("a missing field was read");
    } catch (const EngineError& e) {
        QCOMPARE(e.number(), EngineErrors::ItemNotFound);
    }
    // Selecting a table that does not exist throws as well.
    QVERIFY_THROWS_EXCEPTION(EngineError, data.selectTable("Site2"));
}

void tst_DataControl::openFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("wrong password") << "wrongpwd";
    QTest::newRow("no password") << "nopwd";
    QTest::newRow("garbage file") << "garbage";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("folder") << "folder";
}

void tst_DataControl::openFailures()
{
    QFETCH(QString, kind);
    TempDb t;
    // The test database is closed before its file is opened again, rewritten or replaced.
    t.db().close();
    QString path = t.path();
    ConnectString connect{"tarvo", testPassword()};
    if (kind == "missing") {
        path = t.folder() + "/none.mdb";
    } else if (kind == "wrongpwd") {
        connect.pwd = "wrong";
    } else if (kind == "nopwd") {
        connect.pwd.clear();
    } else if (kind == "garbage" || kind == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Neither an empty file nor one of 8192 'x' bytes is a database.
        if (kind == "garbage")
            f.write(QByteArray(8192, 'x'));
    } else if (kind == "folder") {
        path = t.folder();
    }
    Database db;
    try {
        db.open(path, connect);
        QFAIL("the database opened");
    } catch (const EngineError& e) {
        QVERIFY(e.number() != 0);
        QVERIFY(!e.description().isEmpty());
        // The thrown error is also the first entry of the database's error list.
        QCOMPARE(db.errors().value(0).description, e.description());
    }
    QVERIFY(!db.isOpen());
    if (kind == "missing")
        QVERIFY(!QFile::exists(path));
}

void tst_DataControl::errorList()
{
    TempDb t;
    // The list starts empty; one failed select adds one entry, with TableNotFound and the table's
    // name.
    QVERIFY(t.db().errors().isEmpty());
    QVERIFY_THROWS_EXCEPTION(EngineError, t.data().selectTable("Site9"));
    QCOMPARE(t.db().errors().size(), 1);
    QCOMPARE(t.db().errors().first().number, EngineErrors::TableNotFound);
    QVERIFY(t.db().errors().first().description.contains("Site9"));
}

void tst_DataControl::writtenDayTextAndDigits()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    DataControl& data = t.data();
    data.selectTable("Site1");
    data.addNew();
    // setField checks date text and byte digits at once, before update: February 30 and a unit
    // suffix are refused.
    QVERIFY_THROWS_EXCEPTION(EngineError, data.setField("Date", "2/30/2001"));
    QVERIFY_THROWS_EXCEPTION(EngineError, data.setField("Bytes", "12 KB"));
    data.setField("Date", "12/31/1999");
    data.setField("Bytes", "1024");
    data.update();
    // A day written as text is found again by findFirst.
    data.findFirst("Date = #12/31/1999#");
    QVERIFY(!data.noMatch());
    QCOMPARE(data.field("Bytes").toDouble(), 1024.0);
}

void tst_DataControl::invalidFieldNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line break after") << "Date\n";
    QTest::newRow("CR LF after") << "SiteName\r\n";
    QTest::newRow("line break before") << "\nDate";
    QTest::newRow("quote") << "Da\"te";
    QTest::newRow("blank") << "Site Name";
}

void tst_DataControl::invalidFieldNames()
{
    QFETCH(QString, name);
    TempDb t;
    try {
        // Names with line breaks, quotes or blanks are refused, and no table is left behind.
        t.db().createTable("Site1", {{name, FieldType::Text, 150, false}});
        QFAIL("an invalid field name was accepted");
    } catch (const EngineError& e) {
        QCOMPARE(e.number(), EngineErrors::InvalidName);
    }
    QVERIFY(!SiteDatabase::TableExists(t.db(), "Site1"));
}

void tst_DataControl::dayTexts_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("text");
    QTest::newRow("2001") << QDate(2001, 7, 5) << "7/5/2001";
    // Years below 1000 are padded to four digits, while month and day keep no leading zero.
    QTest::newRow("999") << QDate(999, 12, 31) << "12/31/0999";
    QTest::newRow("45") << QDate(45, 1, 2) << "1/2/0045";
    QTest::newRow("1") << QDate(1, 1, 1) << "1/1/0001";
    QTest::newRow("9999") << QDate(9999, 12, 31) << "12/31/9999";
}

// Every day is written with a four-digit year, and what is written is read back and found.
void tst_DataControl::dayTexts()
{
    QFETCH(QDate, day);
    QFETCH(QString, text);
    QCOMPARE(DataControl::dayText(day), text);
    // parseDayText reads the text back to the same day.
    QCOMPARE(DataControl::parseDayText(text), day);
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addDay(1, day, 77);
    DataControl& data = t.data();
    data.selectTable("Site1");
    // The criterion is built with dayText, so findFirst must accept whatever dayText writes.
    data.findFirst("Date = #" + DataControl::dayText(day) + "#");
    QVERIFY(!data.noMatch());
    QCOMPARE(data.field("Date").toDate(), day);
    QCOMPARE(data.field("Bytes").toDouble(), 77.0);
}

QTEST_GUILESS_MAIN(tst_DataControl)
#include "tst_DataControl.moc"
