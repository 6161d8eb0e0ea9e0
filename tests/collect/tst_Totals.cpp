/*
 * Checks that Totals sums the Bytes of the given site tables for the calendar month of a date and
 * for the day before it, all over one shared fixture database. Only the tables passed in count, so
 * a site left out of the list adds nothing even when its days match. A table that is not a site
 * table, or that does not exist, makes Totals throw EngineError.
 */
#include "TestSupport.h"

#include "collect/Totals.h"

#include <QTest>

using namespace TestSupport;

class tst_Totals : public QObject
{
    Q_OBJECT

private slots:
    void sums_data();
    void sums();
    void matchesWalkOverEveryRecord();
    void refusesOtherTables();
};

namespace {
// Site 1 checked, site 2 checked, site 3 unchecked in the callers' eyes: the caller passes
// only the tables of checked rows.
void fill(TempDb& t)
{
    t.addSite(1, "one", "http://a/", true);
    t.addSite(2, "two", "http://b/", true);
    t.addSite(3, "three", "http://c/", false);
    t.addDay(1, QDate(2001, 4, 30), 1000); // last day of the previous month
    t.addDay(1, QDate(2001, 5, 1), 200);
    t.addDay(1, QDate(2001, 5, 20), 30); // later in the month: a clock set back
    t.addDay(2, QDate(2001, 5, 1), 4);
    t.addDay(2, QDate(2000, 5, 1), 50000);   // the same month of another year
    t.addDay(3, QDate(2001, 4, 30), 700000); // an unchecked site
}
} // namespace

void tst_Totals::sums_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("yesterday");
    const QStringList checked{"Site1", "Site2"};
    // On 5/1/2001 the month is 200 + 30 + 4 = 234 from Site1 and Site2, and yesterday is 4/30 =
    // 1000; Site3's 700000 on that day is left out because its table is not passed.
    QTest::newRow("first day of the month") << QDate(2001, 5, 1) << checked << 234.0 << 1000.0;
    // Yesterday 5/1 gives 200 + 4 = 204, and the 50000 of May 2000 never counts, because month and
    // year must both match.
    QTest::newRow("second day") << QDate(2001, 5, 2) << checked << 234.0 << 204.0;
    // April holds only Site1's 1000, and 4/29 has nothing.
    QTest::newRow("month of April") << QDate(2001, 4, 30) << checked << 1000.0 << 0.0;
    QTest::newRow("one site only") << QDate(2001, 5, 2) << QStringList{"Site2"} << 4.0 << 4.0;
    QTest::newRow("no checked site") << QDate(2001, 5, 2) << QStringList{} << 0.0 << 0.0;
    QTest::newRow("no records that month") << QDate(2001, 7, 1) << checked << 0.0 << 0.0;
}

void tst_Totals::sums()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, tables);
    QFETCH(double, month);
    QFETCH(double, yesterday);
    TempDb t;
    fill(t);
    QCOMPARE(Totals::month(t.db(), tables, today), month);
    QCOMPARE(Totals::yesterday(t.db(), tables, today), yesterday);
}

void tst_Totals::matchesWalkOverEveryRecord()
{
    TempDb t;
    fill(t);
    const QDate today(2001, 5, 21);
    double month = 0;
    double yesterday = 0;
    for (const QString& table : {QStringLiteral("Site1"), QStringLiteral("Site2")}) {
        for (t.data().selectTable(table); !t.data().eof(); t.data().moveNext()) {
            const QDate d = t.data().field("Date").toDate();
            // A record without a date, such as a site record before its first day, adds nothing.
            if (!d.isValid())
                continue;
            if (d.year() == today.year() && d.month() == today.month())
                month += t.data().field("Bytes").toDouble();
            if (d == today.addDays(-1))
                yesterday += t.data().field("Bytes").toDouble();
        }
    }
    QCOMPARE(Totals::month(t.db(), {"Site1", "Site2"}, today), month);
    QCOMPARE(Totals::yesterday(t.db(), {"Site1", "Site2"}, today), yesterday);
    // The walk gives 234 for the month and 30 for 5/20, and Totals must give the same.
    QCOMPARE(yesterday, 30.0);
}

void tst_Totals::refusesOtherTables()
{
    TempDb t;
    fill(t);
    QVERIFY_THROWS_EXCEPTION(EngineError, Totals::month(t.db(), {"System"}, QDate(2001, 5, 1)));
    QVERIFY_THROWS_EXCEPTION(EngineError, Totals::month(t.db(), {"Site9"}, QDate(2001, 5, 1)));
}

QTEST_GUILESS_MAIN(tst_Totals)
#include "tst_Totals.moc"
