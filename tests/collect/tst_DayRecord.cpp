/*
 * Checks DayRecord::store against a temporary database made by TempDb. The first day fills the
 * site's existing record, and later days add rows that hold only the date and the bytes. A day
 * already present is not written again, and store returns true for it. A day string that is no
 * date, or a table that does not exist, raises EngineError. The records helper reads a whole site
 * table back through DataControl's selectTable, eof and moveNext cursor, so each test can compare
 * what landed; one test holds the write lock from a second connection on its own thread.
 */
#include "TestSupport.h"

#include "collect/DayRecord.h"

#include <QTest>
#include <chrono>
#include <future>
#include <thread>

using namespace TestSupport;

namespace {
// One row of a site table as the tests read it back. Bytes stays a QVariant so that an unset value
// (isValid false) can be told apart from zero.
struct Rec
{
    QDate date;
    QVariant bytes;
    QString siteName;
};

// Reads every row of the table in cursor order. Each call selects the table afresh, so it can be
// called twice on the same table and both calls see all rows.
QList<Rec> records(DataControl& data, const QString& table)
{
    QList<Rec> out;
    data.selectTable(table);
    for (; !data.eof(); data.moveNext())
        out << Rec{data.field("Date").toDate(), data.field("Bytes"),
                   data.field("SiteName").toString()};
    return out;
}
} // namespace

class tst_DayRecord : public QObject
{
    Q_OBJECT

private slots:
    void firstDayIntoSiteRecord_data();
    void firstDayIntoSiteRecord();
    void secondDayAdds();
    void sameDayStoredOnce();
    void waitsForAnotherWriter();
    void daysAreDurable();
    void dayThatIsNoDate_data();
    void dayThatIsNoDate();
    void unknownTable();
};

void tst_DayRecord::firstDayIntoSiteRecord_data()
{
    // Runs once with an admin site record and once with a user one; only the user record carries
    // Login and Pass, which are checked below.
    QTest::addColumn<bool>("userInstallation");
    QTest::newRow("Admin table") << false;
    QTest::newRow("User table") << true;
}

void tst_DayRecord::firstDayIntoSiteRecord()
{
    QFETCH(bool, userInstallation);
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true, userInstallation);
    DataControl& data = t.data();
    // store returns false because the day was not yet in the table. The string is month/day/year,
    // so 7/5/2001 becomes 5 July 2001, not 7 May.
    QCOMPARE(DayRecord::store(data, "Site1", "7/5/2001", 15234876), false);

    // The first day went into the existing site record rather than a new row: that single row
    // keeps its name and URL, and moveNext then reaches eof.
    data.selectTable("Site1");
    QCOMPARE(data.field("SiteName").toString(), QStringLiteral("alpha"));
    QCOMPARE(data.field("URL").toString(), QStringLiteral("http://a/"));
    QCOMPARE(data.field("Date").toDate(), QDate(2001, 7, 5));
    QCOMPARE(data.field("Bytes").toDouble(), 15234876.0);
    if (userInstallation) {
        QCOMPARE(data.field("Login").toString(), QStringLiteral("login1"));
        QCOMPARE(data.field("Pass").toString(), QStringLiteral("pass1"));
    }
    data.moveNext();
    QVERIFY(data.eof());
}

void tst_DayRecord::secondDayAdds()
{
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true, true);
    t.addSite(2, "bravo", "http://b/", true, true);
    DataControl& data = t.data();
    QCOMPARE(DayRecord::store(data, "Site1", "7/5/2001", 100), false);
    // 200.5 checks that fractional bytes come back unchanged as a double.
    QCOMPARE(DayRecord::store(data, "Site1", "7/6/2001", 200.5), false);

    const QList<Rec> recs = records(data, "Site1");
    QCOMPARE(recs.size(), 2);
    QCOMPARE(recs.at(0).date, QDate(2001, 7, 5));
    QCOMPARE(recs.at(1).date, QDate(2001, 7, 6));
    QCOMPARE(recs.at(1).bytes.toDouble(), 200.5);
    // A day record holds the date and the bytes only.
    QVERIFY(recs.at(1).siteName.isEmpty());
    // The other site's table is untouched.
    QCOMPARE(records(data, "Site2").size(), 1);
    // Site2's only row is its site record, whose date is still null.
    QVERIFY(records(data, "Site2").first().date.isNull());
}

void tst_DayRecord::sameDayStoredOnce()
{
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true);
    t.addDay(1, QDate(2001, 7, 4), 50);
    DataControl& data = t.data();
    // 5 July is new and returns false; the second 5 July and the earlier 4 July are both already
    // there, so they return true.
    QCOMPARE(DayRecord::store(data, "Site1", "7/5/2001", 100), false);
    QCOMPARE(DayRecord::store(data, "Site1", "7/5/2001", 999), true);
    QCOMPARE(DayRecord::store(data, "Site1", "7/4/2001", 999), true);

    const QList<Rec> recs = records(data, "Site1");
    QCOMPARE(recs.size(), 2);
    // Two rows holding 50 and 100: neither 999 was written over an existing day.
    QCOMPARE(recs.at(0).bytes.toDouble(), 50.0);
    QCOMPARE(recs.at(1).bytes.toDouble(), 100.0);
}

// Another connection (a second window, a check from the timer) holds the write lock for a
// moment and stores the same day meanwhile: the store waits for it, then finds the day.
void tst_DayRecord::waitsForAnotherWriter()
{
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true);
    // Lets the main thread wait until the other connection really holds the write lock before it
    // calls store.
    std::promise<void> holding;
    std::thread other([&t, &holding]() {
        Database db;
        db.open(t.path(), ConnectString{QStringLiteral("tarvo"), testPassword()});
        DataControl data(db);
        // An immediate transaction takes the write lock at once and keeps it through the 300 ms
        // sleep until commit.
        Transaction hold(db, Transaction::Immediate);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        DayRecord::store(data, "Site1", "7/5/2001", 100);
        hold.commit();
    });
    holding.get_future().wait();
    bool storedBefore = false;
    QString failure;
    // The exception is caught into failure instead of leaving the function, so other.join() always
    // runs.
    try {
        storedBefore = DayRecord::store(t.data(), "Site1", "7/5/2001", 999);
    } catch (const EngineError& e) {
        failure = e.description();
    }
    // Joined before any check: a failing QCOMPARE returns at once, and a std::thread destroyed
    // while still joinable calls std::terminate.
    other.join();
    QCOMPARE(failure, QString());
    // true because the other connection's 5 July, with 100 bytes, was committed before this store
    // could read the table.
    QVERIFY(storedBefore);
    const QList<Rec> recs = records(t.data(), "Site1");
    QCOMPARE(recs.size(), 1);
    QCOMPARE(recs.at(0).bytes.toDouble(), 100.0);
}

void tst_DayRecord::daysAreDurable()
{
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true);
    DataControl& data = t.data();
    DayRecord::store(data, "Site1", "7/5/2001", 100);
    DayRecord::store(data, "Site1", "7/6/2001", 200);
    // Both days are read back only after reopen, so they must outlive the connection that wrote
    // them.
    t.reopen();
    const QList<Rec> recs = records(t.data(), "Site1");
    QCOMPARE(recs.size(), 2);
    QCOMPARE(recs.at(1).date, QDate(2001, 7, 6));
}

void tst_DayRecord::dayThatIsNoDate_data()
{
    QTest::addColumn<QString>("day");
    QTest::newRow("no period line") << QString();
    QTest::newRow("month 13") << QStringLiteral("13/45/2001");
    QTest::newRow("30 February") << QStringLiteral("2/30/2001");
    QTest::newRow("letters") << QStringLiteral("Jul/5/2001");
}

void tst_DayRecord::dayThatIsNoDate()
{
    QFETCH(QString, day);
    TempDb t;
    t.addSite(1, "alpha", "http://a/", true);
    DataControl& data = t.data();
    try {
        DayRecord::store(data, "Site1", day, 100);
        QFAIL("a day that is no date was stored");
    } catch (const EngineError& e) {
        // The description must name the day between hash signs, for example #2/30/2001# for the
        // February row, or ## for the empty day.
        QVERIFY2(e.description().contains(QStringLiteral("#%1#").arg(day)),
                 qPrintable(e.description()));
    }
    // The failed store left the table as it was: only the site record, with a null date and no
    // bytes.
    const QList<Rec> recs = records(data, "Site1");
    QCOMPARE(recs.size(), 1);
    QVERIFY(recs.first().date.isNull());
    QVERIFY(!recs.first().bytes.isValid());
}

void tst_DayRecord::unknownTable()
{
    TempDb t;
    // No site was added, so no Site7 table exists and store must throw EngineError.
    QVERIFY_THROWS_EXCEPTION(EngineError, DayRecord::store(t.data(), "Site7", "7/5/2001", 1));
}

// Runs every private slot under a core application with no GUI; the moc include is needed because
// tst_DayRecord's Q_OBJECT is declared in this file.
QTEST_GUILESS_MAIN(tst_DayRecord)
#include "tst_DayRecord.moc"
