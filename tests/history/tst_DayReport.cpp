/*
 * Checks DayReport's placing of a clicked date against today, and the text that collect and text
 * give for a date and a list of site tables in a temporary database filled by fill. The report
 * lists the given tables in the given order, with No Data where a site has no record for the date.
 * It then gives the date's total and average, and the month's average and total over that date's
 * month and year. It also checks that collect throws EngineError for tables that are not site
 * tables, and NoCurrentRecord for a site table without its site record.
 */
#include "TestSupport.h"

#include "db/SiteDatabase.h"
#include "history/DayReport.h"

#include <QTest>

using namespace TestSupport;

class tst_DayReport : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void report_data();
    void report();
    void refusesOtherTables();
    void siteTableWithoutSiteRecord();
};

namespace {
// Site 3 is unchecked in every case: its figures must show nowhere.
void fill(TempDb& t)
{
    t.addSite(1, "alpha", "http://a/", true);
    t.addSite(2, "beta", "http://b/", true);
    t.addSite(3, "gamma", "http://c/", false);
    t.addSite(4, "delta", "http://d/", true);
    t.addSite(5, "zero", "http://e/", true);
    // Alpha's April record and beta's 2000 record lie outside May 2001 and show only in their own
    // months' reports.
    t.addDay(1, QDate(2001, 4, 30), 2048);
    t.addDay(1, QDate(2001, 5, 3), 1572864);
    t.addDay(1, QDate(2001, 5, 20), 1048576);
    t.addDay(2, QDate(2001, 5, 1), 1000);
    t.addDay(2, QDate(2000, 5, 1), 99999);
    t.addDay(3, QDate(2001, 5, 3), 700000);
    t.addDay(3, QDate(2001, 4, 30), 700000);
    t.addDay(5, QDate(2001, 6, 2), 0);
}

// Builds the report with CR LF line ends: a heading, a blank line, one line per site each after
// its own CR LF, the date's figures, a rule of 98 dashes, then the month's figures.
QString expected(const QString& date, const QStringList& siteLines, const QString& total,
                 const QString& average, const QString& monthAverage, const QString& monthTotal)
{
    QString text = "Here is the information for the selected sites on " + date + ".\r\n\r\n";
    for (const QString& line : siteLines)
        text += "\r\n" + line;
    return text + "\r\n\r\nTotal For This Date Was:  " + total +
           "\r\nAverage Data Transferred For This Date Was:  " + average + "\r\n" +
           QString(98, '-') + "\r\nTotal Average For This Entire Month Was:  " + monthAverage +
           "\r\nTotal Data Transferred For This Entire Month Was:  " + monthTotal;
}
} // namespace

void tst_DayReport::classify_data()
{
    QTest::addColumn<QDate>("clicked");
    QTest::addColumn<int>("kind");
    const auto today = int(DayReport::DateKind::Today);
    const auto later = int(DayReport::DateKind::Later);
    const auto past = int(DayReport::DateKind::Past);
    QTest::newRow("today") << QDate(2001, 5, 21) << today;
    QTest::newRow("tomorrow") << QDate(2001, 5, 22) << later;
    QTest::newRow("a later month") << QDate(2001, 6, 1) << later;
    // Whole dates are compared, not months: January 2002 is later even though its month number is
    // lower.
    QTest::newRow("a later year, earlier month") << QDate(2002, 1, 3) << later;
    QTest::newRow("yesterday") << QDate(2001, 5, 20) << past;
    QTest::newRow("an earlier year, later month") << QDate(2000, 12, 31) << past;
}

void tst_DayReport::classify()
{
    QFETCH(QDate, clicked);
    QFETCH(int, kind);
    QCOMPARE(int(DayReport::classify(clicked, QDate(2001, 5, 21))), kind);
}

void tst_DayReport::report_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("text");
    const QStringList alphaBeta{"Site1", "Site2"};
    // Month figures cover the listed sites' records in May 2001, averaged per record: (1572864 +
    // 1048576 + 1000) / 3 = 874146.67 bytes = 853.66 KB, and the sum of 2622440 bytes shows as
    // 2.50 MB.
    QTest::newRow("a site without a record for the date; unchecked site left out")
        << QDate(2001, 5, 3) << alphaBeta
        << expected("5/3/2001", {"alpha    1.50 MB", "beta    No Data"}, "1.50 MB", "1.50 MB",
                    "853.66 KB", "2.50 MB");
    // The date's average divides by the one site that has a record, not by both listed sites.
    QTest::newRow("average over the sites with a record")
        << QDate(2001, 5, 1) << alphaBeta
        << expected("5/1/2001", {"alpha    No Data", "beta    1000 Bytes"}, "1000 Bytes",
                    "1000 Bytes", "853.66 KB", "2.50 MB");
    QTest::newRow("list order") << QDate(2001, 5, 3) << QStringList{"Site2", "Site1"}
                                << expected("5/3/2001", {"beta    No Data", "alpha    1.50 MB"},
                                            "1.50 MB", "1.50 MB", "853.66 KB", "2.50 MB");
    QTest::newRow("no checked site")
        << QDate(2001, 5, 3) << QStringList{}
        << expected("5/3/2001", {}, "0 Bytes", "0 Bytes", "Unavailable", "0 Bytes");
    QTest::newRow("only the site record") << QDate(2001, 5, 3) << QStringList{"Site4"}
                                          << expected("5/3/2001", {"delta    No Data"}, "0 Bytes",
                                                      "0 Bytes", "Unavailable", "0 Bytes");
    // A month whose records sum to 0 bytes shows its average as Unavailable, just as a month with
    // no records does.
    QTest::newRow("a month summing to 0") << QDate(2001, 6, 2) << QStringList{"Site5"}
                                          << expected("6/2/2001", {"zero    0 Bytes"}, "0 Bytes",
                                                      "0 Bytes", "Unavailable", "0 Bytes");
    QTest::newRow("a date in an earlier month reports that month")
        << QDate(2001, 4, 30) << alphaBeta
        << expected("4/30/2001", {"alpha    2.00 KB", "beta    No Data"}, "2.00 KB", "2.00 KB",
                    "2.00 KB", "2.00 KB");
    // 99999 bytes / 1024 = 97.66 KB; beta's May 2001 record of 1000 bytes is not counted.
    QTest::newRow("the same month of another year")
        << QDate(2000, 5, 1) << alphaBeta
        << expected("5/1/2000", {"alpha    No Data", "beta    97.66 KB"}, "97.66 KB", "97.66 KB",
                    "97.66 KB", "97.66 KB");
}

void tst_DayReport::report()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, tables);
    QFETCH(QString, text);
    TempDb t;
    fill(t);
    QCOMPARE(DayReport::text(DayReport::collect(t.db(), tables, date)), text);
}

void tst_DayReport::refusesOtherTables()
{
    TempDb t;
    fill(t);
    // A table that is not a site, a name with a statement appended and an unknown site must each
    // make collect throw, even beside the valid Site1; afterwards the database still holds Site1.
    for (const QString& table : {QStringLiteral("System"), QStringLiteral("Site1; DROP TABLE x"),
                                 QStringLiteral("Site9")}) {
        QVERIFY_THROWS_EXCEPTION(EngineError,
                                 DayReport::collect(t.db(), {"Site1", table}, QDate(2001, 5, 3)));
    }
    QVERIFY(SiteDatabase::TableExists(t.db(), "Site1"));
}

void tst_DayReport::siteTableWithoutSiteRecord()
{
    TempDb t;
    // Made with no rows, so the table has columns but no site record to read.
    t.db().createTable("Site1", SiteDatabase::siteTableFields(false));
    try {
        DayReport::collect(t.db(), {"Site1"}, QDate(2001, 5, 3));
        QFAIL("an empty site table was read");
    } catch (const EngineError& e) {
        QCOMPARE(e.number(), EngineErrors::NoCurrentRecord);
    }
}

QTEST_GUILESS_MAIN(tst_DayReport)
#include "tst_DayReport.moc"
