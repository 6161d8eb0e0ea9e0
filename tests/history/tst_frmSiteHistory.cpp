/*
 * Drives frmSiteHistory windows through a SiteHistoryWindows registry on a temporary database,
 * with the clock fixed on 10 March 2024 so that March 2024 is the current month. init stores five
 * days for site 1 (three in March with a gap on the 3rd, one on 29 February and one in November
 * 2023) and none for site 2. It hands the registry a limit callback that reads m_limit on each
 * call, so a test can change the limit before opening a window. Each test opens windows through
 * open() and reads labels, chart series and navigation actions by object name. cleanup deletes
 * every history window before the registry and the database, then resets the clock.
 */
#include "TestSupport.h"

#include "base/Clock.h"
#include "history/ChartTools.h"
#include "history/SiteHistoryChart.h"
#include "history/SiteHistoryWindows.h"
#include "history/frmSiteHistory.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// The history window of one site: its figures as labels, the chart's bars, gaps, running total
// and limit, stepping through months and years, one window a site, and a site that cannot be
// read.
class tst_frmSiteHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void currentMonthLabelsAndEstimate();
    void gapsAreNoDataNotZero();
    void runningTotalAndLimitLine();
    void stepsMonthsNeverPastThisMonth();
    void monthsOfAYear();
    void oneWindowASite();
    void unreadableSiteGetsNoWindow();
    void copiesFiguresAsText();
    void reloadsAfterACheck();
    void savesAndPrints();

private:
    frmSiteHistory* open(const QString& table = QStringLiteral("Site1"));

    std::unique_ptr<TempDb> m_db;
    std::unique_ptr<SiteHistoryWindows> m_windows;
    // Byte limit returned by the callback given to the registry; an empty value means the site has
    // no limit.
    std::optional<double> m_limit;
};

void tst_frmSiteHistory::initTestCase()
{
    Dialogs::setStrict(true);
}

void tst_frmSiteHistory::init()
{
    Dialogs::clear();
    // Fixes today at 10 March 2024, so March is the current month, "next" stops there, and only
    // March gets an estimate.
    Clock::setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    m_db = std::make_unique<TempDb>();
    m_db->addSite(1, QStringLiteral("shop.example.com"), "http://a/", true);
    m_db->addSite(2, QStringLiteral("blog.example.com"), "http://b/", true);
    // March: days 1, 2 and 4 stored, the 3rd missing.
    m_db->addDay(1, QDate(2024, 3, 1), 1024);
    m_db->addDay(1, QDate(2024, 3, 2), 2048);
    m_db->addDay(1, QDate(2024, 3, 4), 1024);
    // 2024 is a leap year, so this day lies inside February's 29 bars; 5 MB here makes February's
    // total dwarf March's 4 KB.
    m_db->addDay(1, QDate(2024, 2, 29), 5 * 1024 * 1024);
    m_db->addDay(1, QDate(2023, 11, 5), 3 * 1024);
    // 100 KB, well above March's 4 KB, so the total axis must be stretched to keep the limit line
    // in sight.
    m_limit = 100.0 * 1024;
    // The lambda captures this rather than the value, so resetting m_limit later (as
    // runningTotalAndLimitLine does) changes what windows opened afterwards receive.
    m_windows = std::make_unique<SiteHistoryWindows>(
        m_db->db(), [this](const QString&) { return m_limit; }, nullptr);
}

void tst_frmSiteHistory::cleanup()
{
    // QPointer entries turn null if a window is destroyed while another is being deleted, so
    // qDeleteAll never deletes one twice.
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmSiteHistory*>(w))
            shown << w;
    }
    qDeleteAll(shown);
    // The registry was built on m_db's database and the windows reference it, so the windows go
    // first, then the registry, then the database.
    m_windows.reset();
    m_db.reset();
    Clock::reset();
}

frmSiteHistory* tst_frmSiteHistory::open(const QString& table)
{
    // Only the two sites set up in init are known here; any other table name is given the second
    // site's name.
    frmSiteHistory* w =
        m_windows->open(table, table == "Site1" ? "shop.example.com" : "blog.example.com");
    // Waiting for exposure lets key clicks reach the window and isVisible checks hold; a window
    // that never shows turns into nullptr so QVERIFY(w) fails.
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

void tst_frmSiteHistory::currentMonthLabelsAndEstimate()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("History of shop.example.com"));
    QCOMPARE(control<QGroupBox>(*w, "fraFigures")->title(), "Figures of March 2024");
    QCOMPARE(control<QLabel>(*w, "lblTotal")->text(), "Total: 4.00 KB");
    // Three stored days (1st, 2nd and 4th) out of March's 31; the missing 3rd does not count.
    QCOMPARE(control<QLabel>(*w, "lblDays")->text(), "Days with data: 3 of 31");
    QCOMPARE(control<QLabel>(*w, "lblLargest")->text(), "Largest day: 3/2/2024, 2.00 KB");
    // 4 KB over 3 days with data, 31 days: 41.33 KB.
    auto* estimate = control<QLabel>(*w, "lblEstimate");
    QVERIFY(estimate->isVisible());
    QCOMPARE(estimate->text(), "Estimate for the month: 41.33 KB at this pace");
    QVERIFY(control<QRadioButton>(*w, "optDays")->isChecked());
    // March is the current month under the fixed clock, so there is nothing later to step to.
    QVERIFY(!w->actNext->isEnabled());
    QVERIFY(w->actPrevious->isEnabled());
}

void tst_frmSiteHistory::gapsAreNoDataNotZero()
{
    // A stored zero on the 5th, to tell a real zero apart from a day with no row.
    m_db->addDay(1, QDate(2024, 3, 5), 0);
    frmSiteHistory* w = open();
    QVERIFY(w);
    auto* chart = control<SiteHistoryChart>(*w, "chtHistory");
    QBarSet* set = chart->barSeries()->barSets().value(0);
    QVERIFY(set);
    // One bar for each day of March, whether or not the day has data.
    QCOMPARE(set->count(), 31);
    QCOMPARE(set->at(1), 2048.0);
    QCOMPARE(chart->toolTipOf(1), "3/2/2024: 2.00 KB");
    QCOMPARE(chart->toolTipOf(2), "3/3/2024: No Data");
    QCOMPARE(chart->toolTipOf(4), "3/5/2024: 0 Bytes");
    QCOMPARE(chart->toolTipOf(30), "3/31/2024: No Data");
    // Index 31 lies past March's last bar (index 30), so no tooltip is given.
    QCOMPARE(chart->toolTipOf(31), QString());
    // The pointer over the third day's place names that day.
    const QPointF third = chart->chart()->mapToPosition(QPointF(2, 10), chart->barSeries());
    QCOMPARE(chart->barAt(chart->mapFromScene(third)), 2);
    QCOMPARE(chart->barAt(QPoint(1, 1)), -1);
}

void tst_frmSiteHistory::runningTotalAndLimitLine()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    auto* chart = control<SiteHistoryChart>(*w, "chtHistory");
    QVERIFY(chart->runningSeries());
    const QList<QPointF> running = chart->runningSeries()->points();
    // The running total ends at the 4th, the last day with data: points for x 0 to 3 with 1024,
    // 3072, 3072 and 4096, the gap on the 3rd carrying 3072 forward.
    QCOMPARE(running.size(), 4);
    QCOMPARE(running.at(2), QPointF(2, 3072));
    QCOMPARE(running.at(3), QPointF(3, 4096));
    QVERIFY(chart->limitSeries());
    for (const QPointF& p : chart->limitSeries()->points())
        QCOMPARE(p.y(), 100.0 * 1024);
    // The running total and the limit share the second axis, and the limit is in sight.
    QVERIFY(chart->totalAxis() != chart->barAxis());
    QVERIFY(chart->runningSeries()->attachedAxes().contains(chart->totalAxis()));
    QVERIFY(chart->limitSeries()->attachedAxes().contains(chart->totalAxis()));
    // March's total reaches only 4 KB, so the axis maximum must be raised to at least the 100 KB
    // limit.
    QVERIFY(chart->totalAxis()->max() >= 100.0 * 1024);
    QVERIFY(chart->totalAxis()->titleText().contains("KB"));

    // With no limit the callback returns an empty value, so a window opened from here on draws no
    // limit line.
    m_limit.reset();
    frmSiteHistory* other = open("Site2");
    QVERIFY(other);
    QVERIFY(!control<SiteHistoryChart>(*other, "chtHistory")->limitSeries());
}

void tst_frmSiteHistory::stepsMonthsNeverPastThisMonth()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    // Ctrl+PageUp steps back one month, from March to February 2024.
    QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w->shown(), QDate(2024, 2, 1));
    QCOMPARE(w->period().bars().size(), 29);
    // Only the 5 MB day of 29 February lies in this month.
    QCOMPARE(control<QLabel>(*w, "lblTotal")->text(), "Total: 5.00 MB");
    QCOMPARE(control<QLabel>(*w, "lblDays")->text(), "Days with data: 1 of 29");
    // Only the current month is heading somewhere.
    QVERIFY(!control<QLabel>(*w, "lblEstimate")->isVisible());
    QVERIFY(w->actNext->isEnabled());
    // Three more steps: January, December, then November 2023.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w->shown(), QDate(2023, 11, 1));
    QCOMPARE(control<QLabel>(*w, "lblLargest")->text(), "Largest day: 11/5/2023, 3.00 KB");
    // Six steps forward from November reach March after four; the last two are refused because
    // March is the current month.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->shown(), QDate(2024, 3, 1));
    QVERIFY(!w->actNext->isEnabled());
    QVERIFY(control<QLabel>(*w, "lblEstimate")->isVisible());
    // Being refused at the current month raises no message.
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmSiteHistory::monthsOfAYear()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    // Switching to months shows the whole year of the month shown, starting at January 2024.
    QTest::mouseClick(control<QRadioButton>(*w, "optMonths"), Qt::LeftButton);
    QVERIFY(w->showsMonths());
    QCOMPARE(w->shown(), QDate(2024, 1, 1));
    QCOMPARE(w->period().bars().size(), 12);
    // Bar index 1 is February with its 5 MB; index 2 is March's 4096 bytes; January has no rows
    // and stays empty rather than zero.
    QCOMPARE(w->period().bars().at(1), std::optional(5.0 * 1024 * 1024));
    QCOMPARE(w->period().bars().at(2), std::optional(4096.0));
    QCOMPARE(w->period().bars().at(0), std::nullopt);
    auto* chart = control<SiteHistoryChart>(*w, "chtHistory");
    // The month view draws no running total, and its limit line sits on the bar axis so monthly
    // bars compare with the limit directly.
    QVERIFY(!chart->runningSeries());
    QCOMPARE(chart->toolTipOf(0), "January 2024: No Data");
    QVERIFY(chart->limitSeries()->attachedAxes().contains(chart->barAxis()));
    QCOMPARE(control<QGroupBox>(*w, "fraFigures")->title(), "Figures of 2024");
    QCOMPARE(w->actPrevious->text(), "Previous year");
    QVERIFY(!w->actNext->isEnabled());
    // 2024 is the current year, so stepping forward leaves the year unchanged.
    QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w->shown(), QDate(2024, 1, 1));
    QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w->shown(), QDate(2023, 1, 1));
    // In 2023 only the 3 KB day in November is stored.
    QCOMPARE(control<QLabel>(*w, "lblTotal")->text(), "Total: 3.00 KB");
    QVERIFY(!control<QLabel>(*w, "lblEstimate")->isVisible());
    // Back to the days: January of the year shown.
    QTest::mouseClick(control<QRadioButton>(*w, "optDays"), Qt::LeftButton);
    QVERIFY(!w->showsMonths());
    QCOMPARE(w->shown(), QDate(2023, 1, 1));
    QCOMPARE(w->actPrevious->text(), "Previous month");
}

void tst_frmSiteHistory::oneWindowASite()
{
    frmSiteHistory* first = open();
    QVERIFY(first);
    QTest::keyClick(first, Qt::Key_PageUp, Qt::ControlModifier);
    // Opening the same site again returns the existing window instead of a new one.
    QCOMPARE(open(), first);
    // Brought forward as it was, not read again.
    QCOMPARE(first->shown(), QDate(2024, 2, 1));
    // Held in a QPointer because this window is closed and may be destroyed later in the test.
    QPointer<frmSiteHistory> second = open("Site2");
    QVERIFY(second && second != first);
    QCOMPARE(second->period().daysWithData(), 0);
    QCOMPARE(control<QLabel>(*second, "lblEstimate")->text(),
             "Estimate for the month: none, no record this month yet");
    // A site added under the number of a deleted one is another site.
    QPointer<frmSiteHistory> renamed = m_windows->open("Site2", "new.example.com");
    QVERIFY(renamed && renamed != second);
    QCOMPARE(renamed->windowTitle(), "History of new.example.com");
    // QTRY_VERIFY lets the event loop run until the old window is hidden or destroyed.
    QTRY_VERIFY(!second || !second->isVisible());
    first->close();
    // Once closed, the window is no longer registered, so opening the site again builds a fresh
    // one.
    QTRY_VERIFY(!m_windows->window("Site1"));
    frmSiteHistory* again = open();
    QVERIFY(again);
    // A fresh window starts at the current month, not at the February the closed one showed.
    QCOMPARE(again->shown(), QDate(2024, 3, 1));
}

void tst_frmSiteHistory::unreadableSiteGetsNoWindow()
{
    // With the table gone the site's history cannot be read.
    m_db->db().dropTable("Site2");
    // Answers the one message box the failed open is expected to show.
    Dialogs::queueAnswer(QMessageBox::Ok);
    QVERIFY(!m_windows->open("Site2", "blog.example.com"));
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY2(Dialogs::asked().at(0).contains("The history of \"blog.example.com\" cannot be read"),
             qPrintable(Dialogs::asked().at(0)));
    // No half-built history window may be left among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmSiteHistory*>(w));
    QVERIFY(!m_windows->window("Site2"));
}

void tst_frmSiteHistory::copiesFiguresAsText()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    QApplication::clipboard()->clear();
    // Ctrl+C copies one line per day: the date, a tab, then the raw byte count or "No Data".
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    // SkipEmptyParts drops an empty piece after a trailing line break, so 31 lines remain for
    // March's 31 days.
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(1), "3/2/2024\t2048");
    QCOMPARE(lines.at(2), "3/3/2024\tNo Data");
}

void tst_frmSiteHistory::reloadsAfterACheck()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    // 1 MB added to February raises its total from 5 MB to 6 MB and its days with data from 1 to
    // 2.
    m_db->addDay(1, QDate(2024, 2, 10), 1024 * 1024);
    // Added to March, which is not shown, so February's figures must not pick it up.
    m_db->addDay(1, QDate(2024, 3, 9), 1024);
    m_windows->reload();
    // The month shown stays, with the day the check stored.
    QCOMPARE(w->shown(), QDate(2024, 2, 1));
    QCOMPARE(control<QLabel>(*w, "lblTotal")->text(), "Total: 6.00 MB");
    QCOMPARE(control<QLabel>(*w, "lblDays")->text(), "Days with data: 2 of 29");
    // A table gone meanwhile leaves the window as it was, without a message.
    m_db->db().dropTable("Site1");
    m_windows->reload();
    QCOMPARE(control<QLabel>(*w, "lblTotal")->text(), "Total: 6.00 MB");
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmSiteHistory::savesAndPrints()
{
    frmSiteHistory* w = open();
    QVERIFY(w);
    QTemporaryDir dir;
    QVERIFY(w->tools()->saveImage(dir.filePath("history.png")));
    const QImage image(dir.filePath("history.png"));
    QVERIFY(!image.isNull());
    // The saved image matches the chart widget's size scaled by the window's device pixel ratio.
    QCOMPARE(image.size(),
             control<SiteHistoryChart>(*w, "chtHistory")->size() * w->devicePixelRatio());
    Dialogs::queueAnswer(QMessageBox::Ok);
    // A file path inside a folder that does not exist, so saving fails and the queued answer
    // closes the message box.
    QVERIFY(!w->tools()->saveImage(dir.filePath("missing/history.png")));
    QVERIFY(Dialogs::asked().last().startsWith("|The chart could not be saved as"));
    QPrinter& printer = w->tools()->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("history.pdf"));
    ChartTools::printTo(control<SiteHistoryChart>(*w, "chtHistory"), &printer);
    QFile pdf(dir.filePath("history.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // More than 1000 bytes and the PDF header show that the chart was really printed to the file.
    QVERIFY(pdf.size() > 1000);
    QVERIFY(pdf.read(5) == "%PDF-");
}

QTEST_MAIN(tst_frmSiteHistory)
#include "tst_frmSiteHistory.moc"
