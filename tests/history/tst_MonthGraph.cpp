/*
 * Checks the month graph: month names from numbers, a month's title and bars read from a database
 * of sites and daily byte counts, the smoothing of a series, and the paging of chart points twelve
 * to a page. The load cases share one database filled by fill, whose records just outside the
 * month (the day before it, and the same month a year earlier) must never reach a bar. Paging
 * keeps its state across calls, so the order of calls in paging and pagingOfFewPoints is part of
 * what is checked.
 */
#include "TestSupport.h"

#include "history/MonthGraph.h"

#include <QTest>

using namespace TestSupport;

class tst_MonthGraph : public QObject
{
    Q_OBJECT

private slots:
    void monthName_data();
    void monthName();
    void load_data();
    void load();
    void exponentialAverage();
    void paging();
    void pagingOfFewPoints();
};

namespace {
// Site 3 is unchecked and site 4 has no record at all; the load cases pass their own table lists,
// so what they check is the list order and the month filter.
void fill(TempDb& t)
{
    t.addSite(1, "alpha", "http://a/", true);
    t.addSite(2, "beta", "http://b/", true);
    t.addSite(3, "gamma", "http://c/", false);
    t.addSite(4, "new", "http://d/", true);
    t.addDay(1, QDate(2001, 4, 30), 5000); // the previous month
    t.addDay(1, QDate(2001, 5, 1), 100);
    t.addDay(1, QDate(2001, 5, 31), 20);
    t.addDay(2, QDate(2000, 5, 10), 7777); // the same month a year before
    t.addDay(2, QDate(2001, 5, 2), 3);
    t.addDay(3, QDate(2001, 5, 2), 900);
}

using Bars = QList<QPair<QString, double>>;
} // namespace

void tst_MonthGraph::monthName_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "January";
    QTest::newRow("5") << 5 << "May";
    QTest::newRow("12") << 12 << "December";
    // Numbers outside 1 to 12 give an empty name rather than failing.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("13") << 13 << "";
}

void tst_MonthGraph::monthName()
{
    QFETCH(int, month);
    QFETCH(QString, name);
    QCOMPARE(MonthGraph::monthName(month), name);
}

void tst_MonthGraph::load_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Bars>("bars");
    const QString may = "Tarvo Inc. - 3D Transferred Data View For May 2001";
    // For 31 May 2001: alpha sums 100 + 20 = 120 and leaves out the 5000 of 30 April; beta gets 3,
    // not the 7777 of May 2000; new has no record and shows 0.
    QTest::newRow("bars in list order; a site without a record this month gets 0")
        << QDate(2001, 5, 31) << 4 << QStringList{"Site2", "Site1", "Site4"} << may
        << Bars{{"beta", 3}, {"alpha", 120}, {"new", 0}};
    QTest::newRow("first day: the previous month never counts")
        << QDate(2001, 6, 1) << 4 << QStringList{"Site1", "Site2"}
        << "Tarvo Inc. - 3D Transferred Data View For June 2001" << Bars{{"alpha", 0}, {"beta", 0}};
    // The title follows the row count, not the list: four rows with nothing checked still name the
    // month, while zero rows give the bare title.
    QTest::newRow("rows but none checked")
        << QDate(2001, 5, 2) << 4 << QStringList{} << may << Bars{};
    QTest::newRow("empty list") << QDate(2001, 5, 2) << 0 << QStringList{}
                                << "Tarvo Inc. - 3D Transferred Data View" << Bars{};
}

void tst_MonthGraph::load()
{
    QFETCH(QDate, today);
    QFETCH(int, rows);
    QFETCH(QStringList, tables);
    QFETCH(QString, title);
    QFETCH(Bars, bars);
    TempDb t;
    fill(t);
    // The row count and the table list are passed separately, so the title and the bars can
    // disagree, as the last two rows show.
    const MonthGraph graph = MonthGraph::load(t.db(), rows, tables, today);
    QCOMPARE(graph.title(), title);
    Bars got;
    for (const GraphBar& bar : graph.bars())
        got << qMakePair(bar.label, bar.value);
    QCOMPARE(got, bars);
}

void tst_MonthGraph::exponentialAverage()
{
    // An empty series stays empty and a single value is its own average; each later value weighs
    // 0.2 against 0.8 for the average before it.
    QCOMPARE(MonthGraph::exponentialAverage({}), QList<double>{});
    QCOMPARE(MonthGraph::exponentialAverage({500}), QList<double>{500});
    // 1000, then 0.2 * 0 + 0.8 * 1000, then 0.2 * 2000 + 0.8 * 800.
    QCOMPARE(MonthGraph::exponentialAverage({1000, 0, 2000}), (QList<double>{1000, 800, 1040}));
}

void tst_MonthGraph::paging()
{
    // Thirteen points at twelve a page make two pages; pages count from 1 and points from 0, so
    // page 2 starts at point 12 and holds the one point left over.
    ChartPaging paging;
    paging.setPointCount(13);
    QCOMPARE(paging.pageCount(), 2);
    QCOMPARE(paging.page(), 1);
    QCOMPARE(paging.pagePointCount(), 12);
    // previousPage and setPage report whether the page changed: going back from page 1, or asking
    // for page 0 while on page 1, leaves it and returns false.
    QVERIFY(!paging.previousPage());
    QVERIFY(!paging.setPage(0));
    QVERIFY(paging.nextPage());
    QCOMPARE(paging.caption(), " 2 of  2");
    QCOMPARE(paging.firstPoint(), 12);
    QCOMPARE(paging.pagePointCount(), 1);
    QVERIFY(!paging.nextPage());
    // Page 0 is raised to page 1, which is a change from page 2, so this call returns true.
    QVERIFY(paging.setPage(0));
    QCOMPARE(paging.caption(), " 1 of  2");
    QVERIFY(paging.setPage(paging.pageCount()));
    QCOMPARE(paging.caption(), " 2 of  2");
    QVERIFY(paging.previousPage());
    QCOMPARE(paging.caption(), " 1 of  2");
    // Forty points make four pages of 12, 12, 12 and 4; page 99 is lowered to 4.
    paging.setPointCount(40);
    QVERIFY(paging.setPage(99));
    QCOMPARE(paging.caption(), " 4 of  4");
    QCOMPARE(paging.pagePointCount(), 4);
}

void tst_MonthGraph::pagingOfFewPoints()
{
    ChartPaging paging;
    // Even no points make one page, so the caption never reads 0 of 0.
    for (int count : {0, 1, 12}) {
        paging.setPointCount(count);
        QCOMPARE(paging.pageCount(), 1);
        QCOMPARE(paging.caption(), " 1 of  1");
        QCOMPARE(paging.pagePointCount(), count);
    }
    paging.setPointCount(30);
    QVERIFY(paging.setPage(3));
    // Shrinking the count to a single page moves the page from 3 back to 1.
    paging.setPointCount(5);
    QCOMPARE(paging.page(), 1);
}

QTEST_GUILESS_MAIN(tst_MonthGraph)
#include "tst_MonthGraph.moc"
