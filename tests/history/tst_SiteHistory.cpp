/*
 * Checks SiteHistory, which reads a month or a year of a site as one optional bar per day or per
 * month, with the total, the count of days with data and the largest day; each figure is compared
 * with a walk over the records through the cursor. Further cases check which stored values count
 * as bytes, that the read query runs through the date index, the month-end estimate, and the day a
 * limit is passed, both for one period and summed over several sites, along with the texts built
 * from these figures. Reading a table that is missing, or whose name is not plain, must throw
 * EngineError.
 */
#include "TestSupport.h"

#include "db/EngineError.h"
#include "history/SiteHistory.h"

#include <QMap>
#include <QTest>
#include <sqlite3.h>

using namespace TestSupport;

// A site's days and months from the engine against a walk over every record through the
// cursor, the month-end estimate's arithmetic and the day the limit is passed.
class tst_SiteHistory : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheWalk_data();
    void matchesTheWalk();
    void impossibleBytesAreNoData();
    void readsThroughTheDateIndex();
    void estimate_data();
    void estimate();
    void passDay_data();
    void passDay();
    void periodEstimateOnlyForTheCurrentMonth();
    void runningTotalAndCopyText();
    void estimateOfSites();
    void unreadableTableThrows();
};

namespace {
// 3 February 2024 gets two records, 170 and 5, that make one day of 175; 1 July holds a zero and
// 20 July a very large count, so both zero days and big sums count as data.
void fill(TempDb& t)
{
    t.addSite(1, "gaps", "http://a/", true);
    t.addSite(2, "empty", "http://b/", true);
    const QList<QPair<QDate, double>> days{
        {QDate(2024, 1, 31), 11},   {QDate(2024, 2, 1), 13}, {QDate(2024, 2, 3), 170},
        {QDate(2024, 2, 29), 19},   {QDate(2024, 3, 1), 23}, {QDate(2023, 2, 28), 29},
        {QDate(2024, 7, 15), 31.5}, {QDate(2024, 7, 1), 0},  {QDate(2024, 7, 20), 1e12},
        {QDate(2024, 12, 31), 37},  {QDate(2025, 1, 1), 41}, {QDate(2024, 2, 3), 5}};
    for (const auto& [day, bytes] : days)
        t.addDay(1, day, bytes);
}

// What the figures stand for: every record dated within the period with a count that is a
// number of bytes, summed a day.
QMap<QDate, double> walk(DataControl& data, const QString& table, const QDate& first,
                         const QDate& last)
{
    QMap<QDate, double> stored;
    for (data.selectTable(table); !data.eof(); data.moveNext()) {
        const QDate d = data.field("Date").toDate();
        const QVariant bytes = data.field("Bytes");
        // Only values that the cursor returns as doubles and that are not below zero count;
        // several records on one date add up into one map entry.
        if (!d.isValid() || d < first || d > last || bytes.typeId() != QMetaType::Double ||
            bytes.toDouble() < 0)
            continue;
        stored[d] += bytes.toDouble();
    }
    return stored;
}
} // namespace

void tst_SiteHistory::matchesTheWalk_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("wholeYear");
    QTest::addColumn<int>("daysWithData");
    // The days with data in February 2024 are the 1st, the 3rd and the 29th; the records of 31
    // January and 1 March fall outside.
    QTest::newRow("month with gaps, leap February") << "Site1" << QDate(2024, 2, 10) << false << 3;
    QTest::newRow("first day of a month") << "Site1" << QDate(2024, 3, 1) << false << 1;
    // The zero on 1 July counts as data, along with the 15th and the 20th.
    QTest::newRow("a zero day and gaps") << "Site1" << QDate(2024, 7, 31) << false << 3;
    QTest::newRow("February of a common year") << "Site1" << QDate(2023, 2, 1) << false << 1;
    QTest::newRow("month with no record") << "Site1" << QDate(2024, 5, 5) << false << 0;
    QTest::newRow("site with no day") << "Site2" << QDate(2024, 2, 1) << false << 0;
    // All nine dates of 2024 in fill, from 31 January to 31 December; the records of 2023 and 2025
    // are left out.
    QTest::newRow("year with records in some months") << "Site1" << QDate(2024, 1, 1) << true << 9;
    QTest::newRow("year of one record") << "Site1" << QDate(2025, 6, 1) << true << 1;
    QTest::newRow("year with no record") << "Site1" << QDate(2010, 6, 1) << true << 0;
}

void tst_SiteHistory::matchesTheWalk()
{
    QFETCH(QString, table);
    QFETCH(QDate, day);
    QFETCH(bool, wholeYear);
    QFETCH(int, daysWithData);
    TempDb t;
    fill(t);
    const SiteHistory::Period p = wholeYear ? SiteHistory::Period::year(t.db(), table, day.year())
                                            : SiteHistory::Period::month(t.db(), table, day);
    const QMap<QDate, double> w = walk(t.data(), table, p.first(), p.last());

    // A month gives one bar per calendar day (29 for February 2024), and a year always gives
    // twelve, whether or not there are records.
    QCOMPARE(p.bars().size(), wholeYear ? 12 : day.daysInMonth());
    QMap<int, double> expected;
    // The walk's dates map to bar indexes from 0: the day minus 1 for a month, and the month minus
    // 1 for a year.
    for (auto it = w.cbegin(); it != w.cend(); ++it)
        expected[wholeYear ? it.key().month() - 1 : it.key().day() - 1] += it.value();
    for (int i = 0; i < p.bars().size(); ++i) {
        // A bar holds a value exactly where some record exists, so a zero day is a present 0, not
        // an empty bar.
        QCOMPARE(p.bars().at(i).has_value(), expected.contains(i));
        if (expected.contains(i))
            QCOMPARE(*p.bars().at(i), expected.value(i));
    }
    double total = 0;
    std::optional<SiteHistory::Day> largest;
    for (auto it = w.cbegin(); it != w.cend(); ++it) {
        total += it.value();
        // The strict comparison keeps the earliest date when two days tie, since the map runs in
        // date order; the period must pick the same day.
        if (!largest || it.value() > largest->bytes)
            largest = SiteHistory::Day{it.key(), it.value()};
    }
    QCOMPARE(p.total(), total);
    QCOMPARE(p.daysWithData(), daysWithData);
    QCOMPARE(p.daysWithData(), int(w.size()));
    QCOMPARE(p.largestDay().has_value(), largest.has_value());
    if (largest) {
        QCOMPARE(p.largestDay()->date, largest->date);
        QCOMPARE(p.largestDay()->bytes, largest->bytes);
    }
}

void tst_SiteHistory::impossibleBytesAreNoData()
{
    TempDb t;
    t.addSite(1, "old file", "http://a/", true);
    t.addDay(1, QDate(2004, 2, 2), 100);
    // What older files may hold: text, a negative count, an endless one, a day that is none.
    t.db().exec("INSERT INTO \"Site1\" (\"Date\", \"Bytes\") VALUES "
                "('2004-02-03', 'lots'), ('2004-02-04', -5), ('2004-02-05', 9e999), "
                "('2004-02-30', 7), ('2004-02-06', NULL), ('2004-02-07', '12')");
    // February 2004: the 3rd holds text, the 4th a negative count, the 5th an endless one, the 6th
    // NULL, and 30 February is no day at all, so none of these lands on a bar.
    const SiteHistory::Period p = SiteHistory::Period::month(t.db(), "Site1", QDate(2004, 2, 1));
    QCOMPARE(p.bars().size(), 29);
    for (int day : {3, 4, 5, 6})
        QVERIFY2(!p.bars().at(day - 1), qPrintable(QString::number(day)));
    // A number written as text is a number to the engine's Bytes column.
    QCOMPARE(p.bars().at(6), std::optional(12.0));
    // Only the 100 of the 2nd and the 12 of the 7th count, which makes 112 over two days.
    QCOMPARE(p.total(), 112.0);
    QCOMPARE(p.daysWithData(), 2);
    // Dates in the copied text put the month first without leading zeros, and a day without data
    // reads No Data.
    QVERIFY(p.copyText().contains("2/4/2004\tNo Data\n"));
}

void tst_SiteHistory::readsThroughTheDateIndex()
{
    TempDb t;
    t.addSite(1, "indexed", "http://a/", true);
    // The query plan is asked for only after SiteHistory::days has read this table once.
    SiteHistory::days(t.db(), "Site1", QDate(2024, 1, 1), QDate(2024, 12, 31));
    sqlite3_stmt* plan = nullptr;
    const QByteArray sql = "EXPLAIN QUERY PLAN SELECT \"Date\", total(\"Bytes\") FROM \"Site1\" "
                           "WHERE \"Date\" BETWEEN '2024-01-01' AND '2024-12-31' "
                           "AND typeof(\"Bytes\") IN ('integer', 'real') "
                           "AND \"Bytes\" BETWEEN 0 AND 1 GROUP BY \"Date\" ORDER BY \"Date\"";
    QCOMPARE(sqlite3_prepare_v2(t.db().handle(), sql.constData(), -1, &plan, nullptr), SQLITE_OK);
    QString steps;
    // Column 3 of an EXPLAIN QUERY PLAN row holds its detail text; the steps are joined so that a
    // failure shows the whole plan.
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + '\n';
    sqlite3_finalize(plan);
    // Using the Site1_Date index with no temporary B-tree means the index serves both the date
    // range and the grouping and ordering by Date.
    QVERIFY2(steps.contains("USING INDEX Site1_Date"), qPrintable(steps));
    QVERIFY2(!steps.contains("TEMP B-TREE"), qPrintable(steps));
}

void tst_SiteHistory::estimate_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("daysInMonth");
    QTest::addColumn<double>("expected");
    // The estimate is the sum divided by the days with data, times the days in the month: 100 / 1
    // × 31 = 3100, and 300 / 12 × 30 = 750.
    QTest::newRow("first day") << 100.0 << 1 << 31 << 3100.0;
    QTest::newRow("middle, a gap") << 300.0 << 12 << 30 << 750.0;
    QTest::newRow("last day, all days") << 2900.0 << 29 << 29 << 2900.0;
    QTest::newRow("zeros only") << 0.0 << 4 << 28 << 0.0;
    // An expected value of -1 marks the case with no estimate, because without a day of data there
    // is no pace.
    QTest::newRow("no data") << 0.0 << 0 << 31 << -1.0;
}

void tst_SiteHistory::estimate()
{
    QFETCH(double, sum);
    QFETCH(int, days);
    QFETCH(int, daysInMonth);
    QFETCH(double, expected);
    const std::optional<double> end = SiteHistory::estimate(sum, days, daysInMonth);
    QCOMPARE(end.has_value(), expected >= 0);
    if (end)
        QCOMPARE(*end, expected);
}

void tst_SiteHistory::passDay_data()
{
    QTest::addColumn<double>("sum");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QDate>("expected");
    // 100 a day over 31 days heads for 3100.
    QTest::newRow("passes on the 20th")
        << 500.0 << 5 << QDate(2026, 5, 6) << 2000.0 << QDate(2026, 5, 20);
    // Reaching the limit counts as passing it: at 100 a day, 2000 is reached on the 20th and 2100
    // on the 21st.
    QTest::newRow("exactly on a day")
        << 500.0 << 5 << QDate(2026, 5, 6) << 2100.0 << QDate(2026, 5, 21);
    // A pace of 100 a day would reach 1000 on the 10th, which is already past on the 25th, so the
    // day given is today.
    QTest::newRow("a past day counts as today")
        << 200.0 << 2 << QDate(2026, 5, 25) << 1000.0 << QDate(2026, 5, 25);
    QTest::newRow("last day") << 500.0 << 5 << QDate(2026, 5, 6) << 3099.0 << QDate(2026, 5, 31);
    // A date is given only when the month-end estimate goes above the limit: an estimate of 3100
    // against a limit of 3100 gives none, while a limit of 3099 gives the 31st.
    QTest::newRow("heads for the limit exactly")
        << 500.0 << 5 << QDate(2026, 5, 6) << 3100.0 << QDate();
    QTest::newRow("under the limit") << 500.0 << 5 << QDate(2026, 5, 6) << 5000.0 << QDate();
    QTest::newRow("no data") << 0.0 << 0 << QDate(2026, 5, 6) << 10.0 << QDate();
}

void tst_SiteHistory::passDay()
{
    QFETCH(double, sum);
    QFETCH(int, days);
    QFETCH(QDate, today);
    QFETCH(double, limit);
    QFETCH(QDate, expected);
    // No date compares as an invalid QDate.
    QCOMPARE(SiteHistory::passDay(sum, days, today, limit).value_or(QDate()), expected);
}

void tst_SiteHistory::periodEstimateOnlyForTheCurrentMonth()
{
    TempDb t;
    t.addSite(1, "pace", "http://a/", true);
    t.addDay(1, QDate(2024, 2, 1), 100);
    t.addDay(1, QDate(2024, 2, 3), 300);
    const auto p = SiteHistory::Period::month(t.db(), "Site1", QDate(2024, 2, 1));
    // 200 a day with data, 29 days.
    QCOMPARE(p.estimate(QDate(2024, 2, 4)), std::optional(5800.0));
    // 5800 bytes shown in KB is 5800 / 1024 = 5.66.
    QVERIFY(p.estimateText(QDate(2024, 2, 4)).contains("5.66 KB"));
    // A day outside the period's month gives no estimate and an empty text.
    QCOMPARE(p.estimate(QDate(2024, 3, 1)), std::nullopt);
    QCOMPARE(p.estimateText(QDate(2024, 3, 1)), QString());
    const auto empty = SiteHistory::Period::month(t.db(), "Site1", QDate(2024, 3, 1));
    QCOMPARE(empty.estimate(QDate(2024, 3, 1)), std::nullopt);
    // The current month without any record has no estimate, yet its text still says none.
    QVERIFY(empty.estimateText(QDate(2024, 3, 1)).contains("none"));
    const auto year = SiteHistory::Period::year(t.db(), "Site1", 2024);
    // A year period never gives an estimate.
    QCOMPARE(year.estimate(QDate(2024, 2, 4)), std::nullopt);
}

void tst_SiteHistory::runningTotalAndCopyText()
{
    TempDb t;
    t.addSite(1, "line", "http://a/", true);
    t.addDay(1, QDate(2024, 2, 1), 100);
    t.addDay(1, QDate(2024, 2, 3), 0.5);
    t.addDay(1, QDate(2024, 4, 30), 7);
    const auto p = SiteHistory::Period::month(t.db(), "Site1", QDate(2024, 2, 1));
    // The running total stops at the 3rd, the last day with a record, and the gap day on the 2nd
    // repeats the 100 before it; the record of 30 April lies outside February.
    QCOMPARE(p.runningTotal(), (QList<double>{100, 100, 100.5}));
    const QStringList lines = p.copyText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 29);
    QCOMPARE(lines.at(0), "2/1/2024\t100");
    QCOMPARE(lines.at(1), "2/2/2024\tNo Data");
    QCOMPARE(lines.at(2), "2/3/2024\t0.5");
    // A total of 100.5 is shown as 100 Bytes.
    QCOMPARE(p.totalText(), "Total: 100 Bytes");
    QCOMPARE(p.daysText(), "Days with data: 2 of 29");
    QCOMPARE(p.largestText(), "Largest day: 2/1/2024, 100 Bytes");
    const auto year = SiteHistory::Period::year(t.db(), "Site1", 2024);
    const QStringList months = year.copyText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(1), "February 2024\t100.5");
    QCOMPARE(months.at(2), "March 2024\tNo Data");
    QCOMPARE(months.at(3), "April 2024\t7");
    QCOMPARE(year.runningTotal(), QList<double>());
    // A year counts its days with data out of 366 for leap 2024: 1 and 3 February and 30 April.
    QCOMPARE(year.daysText(), "Days with data: 3 of 366");
}

void tst_SiteHistory::estimateOfSites()
{
    TempDb t;
    t.addSite(1, "a", "http://a/", true);
    t.addSite(2, "b", "http://b/", true);
    t.addSite(3, "none this month", "http://c/", true);
    t.addDay(1, QDate(2026, 4, 1), 10);
    t.addDay(1, QDate(2026, 4, 2), 30);
    t.addDay(2, QDate(2026, 4, 2), 3);
    t.addDay(3, QDate(2026, 3, 31), 1000);
    const QDate today(2026, 4, 3);
    // 20 a day and 3 a day over 30 days; the third site and a missing table add nothing.
    QCOMPARE(SiteHistory::estimateOfSites(t.db(), {"Site1", "Site2", "Site3", "Site9"}, today),
             std::optional(690.0));
    // Site1 makes 600 and Site2 makes 90, so 690; a site whose only record is from an earlier
    // month adds no pace, so alone it gives no estimate.
    QCOMPARE(SiteHistory::estimateOfSites(t.db(), {"Site3"}, today), std::nullopt);
    QVERIFY(SiteHistory::estimateToolTip(std::nullopt).contains("no record this month"));
    QCOMPARE(SiteHistory::estimateToolTip(690.0),
             "Estimate for the month's end at this pace: 690 Bytes");
}

void tst_SiteHistory::unreadableTableThrows()
{
    TempDb t;
    // With no site added, Site4 does not exist, and a name that is not a plain table name is
    // refused as well; both throw, whereas estimateOfSites passes over a missing table.
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             SiteHistory::Period::month(t.db(), "Site4", QDate(2024, 1, 1)));
    QVERIFY_THROWS_EXCEPTION(EngineError, SiteHistory::days(t.db(), "System; DROP",
                                                            QDate(2024, 1, 1), QDate(2024, 1, 2)));
}

QTEST_GUILESS_MAIN(tst_SiteHistory)
#include "tst_SiteHistory.moc"
