/*
 * Compares what SiteFigures::read reports for a site table and a date with a plain walk over the
 * same table through the DataControl cursor. The figures are the month's sum and record count, the
 * bytes of the first record of that day, and the site name. The dates sit at month and year edges
 * and on leap days, and fill puts records on the days around them, so an off-by-one in the month
 * or day match shows up as a different sum.
 */
#include "TestSupport.h"

#include "history/SiteFigures.h"

#include <QTest>

using namespace TestSupport;

// The engine's sums against the walk over every record through the cursor, which is what
// they stand for, on days at the edges of months and years.
class tst_SiteFigures : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheWalk_data();
    void matchesTheWalk();
    void firstRecordOfTheDayCounts();
};

namespace {
void fill(TempDb& t)
{
    t.addSite(1, "edges", "http://a/", true);
    t.addSite(2, "only the site record", "http://b/", true);
    t.addSite(3, "leap", "http://c/", true);
    const QList<QPair<QDate, double>> days{
        {QDate(2004, 1, 31), 11}, {QDate(2004, 2, 1), 13},   {QDate(2004, 2, 28), 17},
        {QDate(2004, 2, 29), 19}, {QDate(2004, 3, 1), 23},   {QDate(2003, 2, 28), 29},
        {QDate(2005, 2, 1), 31},  {QDate(2004, 12, 31), 37}, {QDate(2005, 1, 1), 41}};
    for (const auto& [day, bytes] : days)
        t.addDay(1, day, bytes);
    t.addDay(3, QDate(2000, 2, 29), 1e12);
    t.addDay(3, QDate(2004, 2, 29), 0.5);
}

// The walk's result: the month's totals, plus the day's bytes, which stay empty when no record
// carries that date.
struct Walked
{
    SiteFigures::MonthSum month;
    std::optional<double> day;
};

Walked walk(DataControl& data, const QString& table, const QDate& date)
{
    Walked w;
    // Records without a valid date are skipped, and the month match needs the year as well, so the
    // Februaries of 2003 and 2005 stay out of February 2004.
    for (data.selectTable(table); !data.eof(); data.moveNext()) {
        const QDate d = data.field("Date").toDate();
        if (!d.isValid())
            continue;
        if (d.year() == date.year() && d.month() == date.month()) {
            w.month.sum += data.field("Bytes").toDouble();
            ++w.month.records;
        }
    }
    // The loop leaves the cursor at its end, so the table is selected again and the search for the
    // day starts from the first record.
    data.selectTable(table);
    // Only the first matching record is taken, the same rule that firstRecordOfTheDayCounts checks
    // on the engine.
    data.findFirst("Date = #" + DataControl::dayText(date) + "#");
    if (!data.noMatch())
        w.day = data.field("Bytes").toDouble();
    return w;
}
} // namespace

void tst_SiteFigures::matchesTheWalk_data()
{
    QTest::addColumn<QDate>("date");
    for (const QDate& d :
         {QDate(2004, 2, 1), QDate(2004, 2, 29), QDate(2004, 2, 28), QDate(2004, 1, 31),
          QDate(2004, 3, 1), QDate(2003, 2, 28), QDate(2004, 12, 31), QDate(2005, 1, 1),
          QDate(2000, 2, 29), QDate(2004, 7, 15)})
        QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d;
}

void tst_SiteFigures::matchesTheWalk()
{
    QFETCH(QDate, date);
    TempDb t;
    fill(t);
    // Site2 has no day records, so its sum is 0 with no records and no day value; 15 July 2004 has
    // no record in any table.
    for (const QString& table :
         {QStringLiteral("Site1"), QStringLiteral("Site2"), QStringLiteral("Site3")}) {
        const Walked w = walk(t.data(), table, date);
        const SiteFigures::Site site = SiteFigures::read(t.db(), table, date);
        QCOMPARE(site.month.sum, w.month.sum);
        QCOMPARE(site.month.records, w.month.records);
        QCOMPARE(site.dayBytes, w.day);
        // The name is read from the cursor's first record after the table is selected.
        t.data().selectTable(table);
        QCOMPARE(site.name, t.data().field("SiteName").toString());
    }
    // The walk itself sees the edges: February 2004 holds three days of site 1.
    if (date == QDate(2004, 2, 29)) {
        QCOMPARE(SiteFigures::read(t.db(), "Site1", date).month.records, 3);
        QCOMPARE(SiteFigures::read(t.db(), "Site1", date).month.sum, 13.0 + 17 + 19);
    }
}

void tst_SiteFigures::firstRecordOfTheDayCounts()
{
    TempDb t;
    t.addSite(1, "twice", "http://a/", true);
    t.addDay(1, QDate(2001, 5, 3), 100);
    t.addDay(1, QDate(2001, 5, 4), 7);
    t.data().selectTable("Site1");
    // A second record for 3 May, added after the 4 May one: the day's bytes stay the 100 of the
    // first record, while the month sums all three, 100 + 7 + 200 = 307.
    t.data().addNew();
    t.data().setField("Date", QDate(2001, 5, 3));
    t.data().setField("Bytes", 200.0);
    t.data().update();
    const SiteFigures::Site site = SiteFigures::read(t.db(), "Site1", QDate(2001, 5, 3));
    QCOMPARE(site.dayBytes, std::optional(100.0));
    QCOMPARE(site.month.sum, 307.0);
}

QTEST_GUILESS_MAIN(tst_SiteFigures)
#include "tst_SiteFigures.moc"
