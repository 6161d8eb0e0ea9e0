/*
 * Checks the month chart window against a temporary database whose figures are set up in init,
 * with the clock fixed at 21 May 2001 so that May is the current month. Each test builds its
 * window through load, which runs Form_Load with a row count and a list of tables and then shows
 * the window; a few tests instead go through HistoryCommands to check single-instance opening.
 * pageValues and pageLabels read the bars of the page now shown, and the tests check titles, bar
 * values, the exponential average line, paging at twelve bars a page, stepping through months,
 * failure messages, printing to PDF, saving images, zooming, axis units, marks near the legend and
 * the window's layout.
 */
#include "TestSupport.h"

#include "base/Clock.h"
#include "history/HistoryCommands.h"
#include "history/MonthChart.h"
#include "history/frmGraph.h"
#include "ui/Dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>

#include "ModalAnswerer.h"

using namespace TestSupport;

class tst_frmGraph : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleBarsAndAverage();
    void thirteenSitesGiveTwoPages();
    void stepsThroughMonths();
    void monthStepStartsAtFirstPage();
    void previousMonthCrossesTheYear();
    void monthThatCannotBeReadKeepsTheChart();
    void emptyList();
    void noneChecked();
    void loadFailureTellsAndUnloads();
    void openTwiceOnlyBringsForward();
    void printsToPdf();
    void savesImage();
    void zooms();
    void axisReadsInByteUnits();
    void zoomingOutStaysAboveZero();
    void marksStayOffTheLegend();
    void layout();

private:
    std::unique_ptr<frmGraph> load(int rows, const QStringList& tables);
    static QList<double> pageValues(const MonthChart* chart);
    static QStringList pageLabels(const MonthChart* chart);

    std::unique_ptr<TempDb> m_db;
};

void tst_frmGraph::initTestCase()
{
    Dialogs::setStrict(true);
}

void tst_frmGraph::init()
{
    Dialogs::clear();
    // The fixed time makes May 2001 the month shown at load and the month beyond which stepping
    // forward stops.
    Clock::setNow(QDateTime(QDate(2001, 5, 21), QTime(10, 0)));
    m_db = std::make_unique<TempDb>();
    // Site 14 is the only one added with the last argument false; tests that pass 14 rows list
    // only Site1 to Site13.
    for (int n = 1; n <= 14; ++n)
        m_db->addSite(n, QStringLiteral("site %1").arg(n), "http://a/", n != 14);
    for (int n = 1; n <= 14; ++n) {
        m_db->addDay(n, QDate(2001, 4, 30), 1e9); // the previous month never counts
        // Site 2 gets no 1 May record, so its May total is only the 20 May figure of 48.
        if (n != 2)
            m_db->addDay(n, QDate(2001, 5, 1), 1000.0 * n);
        // Every other site's May total is 1000n + 24n = 1024n, so site 3 gives 3072 and site 13
        // gives 13312.
        m_db->addDay(n, QDate(2001, 5, 20), 24.0 * n);
    }
}

void tst_frmGraph::cleanup()
{
    m_db.reset();
    Clock::reset();
}

std::unique_ptr<frmGraph> tst_frmGraph::load(int rows, const QStringList& tables)
{
    auto graph = std::make_unique<frmGraph>(nullptr);
    // Closing must not delete the window, because the returned unique_ptr owns it.
    graph->setAttribute(Qt::WA_DeleteOnClose, false);
    // A null result makes the caller's QVERIFY(graph) fail whether loading or showing went wrong.
    if (!graph->Form_Load(m_db->db(), rows, tables))
        return nullptr;
    graph->show();
    if (!QTest::qWaitForWindowExposed(graph.get()))
        return nullptr;
    return graph;
}

// Returns an empty list when the bars are not laid out one set per slot, so a QCOMPARE against the
// expected values fails instead of reading the wrong slot.
QList<double> tst_frmGraph::pageValues(const MonthChart* chart)
{
    QList<double> values;
    const QList<QBarSet*> sets = chart->barSeries()->barSets();
    for (int k = 0; k < sets.size(); ++k) {
        // Each bar is a set of its own that holds its value at its own place only.
        for (int j = 0; j < sets[k]->count(); ++j) {
            if (j != k && sets[k]->at(j) != 0)
                return {};
        }
        values << sets[k]->at(k);
    }
    return values;
}

QStringList tst_frmGraph::pageLabels(const MonthChart* chart)
{
    QStringList labels;
    for (const QBarSet* set : chart->barSeries()->barSets())
        labels << set->label();
    return labels;
}

void tst_frmGraph::titleBarsAndAverage()
{
    // The bars follow the order of the table list, not the order of the site numbers.
    auto graph = load(4, {"Site3", "Site1", "Site2"});
    QVERIFY(graph);
    const MonthChart* chart = graph->TChart1;
    QCOMPARE(chart->titleText(), "Tarvo Inc. - 3D Transferred Data View For May 2001");
    QCOMPARE(pageLabels(chart), (QStringList{"site 3", "site 1", "site 2"}));
    // From init: site 3 totals 3072, site 1 totals 1024 and site 2 totals 48.
    QCOMPARE(pageValues(chart), (QList<double>{3072, 1024, 48}));
    auto* categories =
        qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(categories);
    QCOMPARE(categories->categories(), (QStringList{"site 3", "site 1", "site 2"}));
    auto* values = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
    // The largest figure is 3072 bytes: the axis counts in KB and says so.
    QCOMPARE(values->titleText(), "Bytes Transferred (KB)");
    // 3072, then 0.2 * 1024 + 0.8 * 3072, then 0.2 * 48 + 0.8 * 2662.4.
    const QList<QPointF> line = chart->averageSeries()->points();
    QCOMPARE(line, (QList<QPointF>{{0, 3072}, {1, 2662.4}, {2, 0.2 * 48 + 0.8 * 2662.4}}));
    // The average line has no visible legend entry.
    for (QLegendMarker* marker : chart->chart()->legend()->markers(chart->averageSeries()))
        QVERIFY(!marker->isVisible());
    // The last gradient stop of each bar gives its colour, and the three bars must give three
    // different colours.
    QSet<QRgb> colours;
    for (const QBarSet* set : chart->barSeries()->barSets())
        colours << set->brush().gradient()->stops().last().second.rgb();
    QCOMPARE(colours.size(), 3);
    // With every bar on one page the frame caption stays "Pages".
    QCOMPARE(graph->Frame2->title(), "Pages");
}

void tst_frmGraph::thirteenSitesGiveTwoPages()
{
    QStringList tables;
    for (int n = 1; n <= 13; ++n)
        tables << QStringLiteral("Site%1").arg(n);
    auto graph = load(14, tables);
    QVERIFY(graph);
    MonthChart* chart = graph->TChart1;
    // All 13 bars are kept in the chart, but a page shows only the first 12.
    QCOMPARE(chart->bars().size(), 13);
    QCOMPARE(pageLabels(chart).size(), 12);
    QCOMPARE(pageLabels(chart).first(), "site 1");
    QCOMPARE(graph->Frame2->title(), "Pages");
    // Each step clicks one page label and checks the caption (numbers padded to two places) and
    // the first bar on the page that results. From page 1, lbl3 and lbl4 go to page 2; from page
    // 2, lbl2 and lbl1 go back to page 1.
    const struct
    {
        PageLabel* label;
        QString caption;
        QString firstBar;
    } steps[] = {{graph->lbl3, " 2 of  2", "site 13"},
                 {graph->lbl2, " 1 of  2", "site 1"},
                 {graph->lbl4, " 2 of  2", "site 13"},
                 {graph->lbl1, " 1 of  2", "site 1"}};
    for (const auto& step : steps) {
        QTest::mouseClick(step.label, Qt::LeftButton);
        QCOMPARE(graph->Frame2->title(), step.caption);
        QCOMPARE(pageLabels(chart).first(), step.firstBar);
    }
    QCOMPARE(pageLabels(chart).size(), 12);
    graph->lbl4->setFocus();
    // Space on the focused label pages as a click does.
    QTest::keyClick(graph->lbl4, Qt::Key_Space);
    QCOMPARE(pageLabels(chart), QStringList{"site 13"});
    QCOMPARE(pageValues(chart), QList<double>{13 * 1024.0});
    // The line goes on from the first page's last point.
    const QList<double> all = MonthGraph::exponentialAverage([&] {
        QList<double> v;
        for (const GraphBar& bar : chart->bars())
            v << bar.value;
        return v;
    }());
    QCOMPARE(chart->averageSeries()->points(), QList<QPointF>{QPointF(0, all.last())});
}

void tst_frmGraph::stepsThroughMonths()
{
    auto graph = load(4, {"Site3", "Site1", "Site2"});
    QVERIFY(graph);
    const MonthChart* chart = graph->TChart1;
    // In the current month only stepping back is enabled.
    QVERIFY(!graph->actNextMonth->isEnabled());
    QVERIFY(graph->actPreviousMonth->isEnabled());
    const struct
    {
        Qt::Key key;
        QString month;
        QList<double> values;
        bool nextEnabled;
    } steps[] = {{Qt::Key_PageUp, "April 2001", {1e9, 1e9, 1e9}, true},
                 // No records at all: the bars are there, at nought.
                 {Qt::Key_PageUp, "March 2001", {0, 0, 0}, true},
                 {Qt::Key_PageDown, "April 2001", {1e9, 1e9, 1e9}, true},
                 {Qt::Key_PageDown, "May 2001", {3072, 1024, 48}, false},
                 // Never beyond the current month.
                 {Qt::Key_PageDown, "May 2001", {3072, 1024, 48}, false}};
    for (const auto& step : steps) {
        QTest::keyClick(graph.get(), step.key, Qt::ControlModifier);
        QCOMPARE(chart->titleText(),
                 QStringLiteral("Tarvo Inc. - 3D Transferred Data View For %1").arg(step.month));
        QCOMPARE(pageLabels(chart), (QStringList{"site 3", "site 1", "site 2"}));
        QCOMPARE(pageValues(chart), step.values);
        QList<QPointF> line;
        // The expected line is rebuilt from the step's values, with one point at each bar's index.
        const QList<double> average = MonthGraph::exponentialAverage(step.values);
        for (int k = 0; k < average.size(); ++k)
            line << QPointF(k, average[k]);
        QCOMPARE(chart->averageSeries()->points(), line);
        QCOMPARE(graph->actNextMonth->isEnabled(), step.nextEnabled);
    }
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmGraph::monthStepStartsAtFirstPage()
{
    QStringList tables;
    for (int n = 1; n <= 13; ++n)
        tables << QStringLiteral("Site%1").arg(n);
    auto graph = load(14, tables);
    QVERIFY(graph);
    // Going to page 2 first shows that the month step then returns to page 1.
    QTest::mouseClick(graph->lbl4, Qt::LeftButton);
    QCOMPARE(graph->Frame2->title(), " 2 of  2");
    graph->actPreviousMonth->trigger();
    QCOMPARE(graph->Frame2->title(), "Pages");
    QCOMPARE(graph->TChart1->paging().page(), 1);
    QCOMPARE(graph->TChart1->paging().pageCount(), 2);
    QCOMPARE(pageLabels(graph->TChart1).size(), 12);
    QCOMPARE(pageLabels(graph->TChart1).first(), "site 1");
    QTest::mouseClick(graph->lbl3, Qt::LeftButton);
    // Page 2 of April holds only site 13, whose April total is its 30 April figure.
    QCOMPARE(pageValues(graph->TChart1), QList<double>{1e9});
}

void tst_frmGraph::previousMonthCrossesTheYear()
{
    // On 3 January 2002 the current month has no records, so its single bar is zero.
    Clock::setNow(QDateTime(QDate(2002, 1, 3), QTime(9, 0)));
    m_db->addDay(1, QDate(2001, 12, 31), 5000);
    auto graph = load(4, {"Site1"});
    QVERIFY(graph);
    QCOMPARE(graph->month(), QDate(2002, 1, 1));
    QCOMPARE(pageValues(graph->TChart1), QList<double>{0});
    // Stepping back from January must reach December of the previous year.
    graph->actPreviousMonth->trigger();
    QCOMPARE(graph->month(), QDate(2001, 12, 1));
    QCOMPARE(graph->TChart1->titleText(),
             "Tarvo Inc. - 3D Transferred Data View For December 2001");
    QCOMPARE(pageValues(graph->TChart1), QList<double>{5000});
}

void tst_frmGraph::monthThatCannotBeReadKeepsTheChart()
{
    auto graph = load(4, {"Site1"});
    QVERIFY(graph);
    // With the database closed the April figures cannot be read.
    m_db->db().close();
    Dialogs::queueAnswer(QMessageBox::Ok);
    graph->actPreviousMonth->trigger();
    // One message names the month that failed, and the month, title and bar values stay those of
    // May.
    QCOMPARE(Dialogs::asked(), QStringList{"|The figures of April 2001 could not be read."});
    QCOMPARE(graph->month(), QDate(2001, 5, 1));
    QCOMPARE(graph->TChart1->titleText(), "Tarvo Inc. - 3D Transferred Data View For May 2001");
    QCOMPARE(pageValues(graph->TChart1), QList<double>{1024});
}

void tst_frmGraph::emptyList()
{
    auto graph = load(0, {});
    QVERIFY(graph);
    // With no rows the title carries no month and there are no bars.
    QCOMPARE(graph->TChart1->titleText(), "Tarvo Inc. - 3D Transferred Data View");
    QVERIFY(graph->TChart1->barSeries()->barSets().isEmpty());
    // Clicking lbl4 with no bars leaves the caption unchanged.
    QTest::mouseClick(graph->lbl4, Qt::LeftButton);
    QCOMPARE(graph->Frame2->title(), "Pages");
}

void tst_frmGraph::noneChecked()
{
    auto graph = load(14, {});
    QVERIFY(graph);
    // With rows but no tables chosen, the title still names the month and there are no bars.
    QCOMPARE(graph->TChart1->titleText(), "Tarvo Inc. - 3D Transferred Data View For May 2001");
    QVERIFY(graph->TChart1->barSeries()->barSets().isEmpty());
}

void tst_frmGraph::loadFailureTellsAndUnloads()
{
    QWidget main;
    QStringList tables{"Site1", "Site99"};
    // The lambda captures tables by reference, so the second click below sees the list as changed
    // in between.
    HistoryCommands commands(
        m_db->db(),
        [&]() {
            return SiteSelection{2, tables};
        },
        &main);
    Dialogs::queueAnswer(QMessageBox::Ok);
    // Site99 is not in the database, so the first load fails.
    commands.cmdGraph_Click();
    QCOMPARE(Dialogs::asked(),
             QStringList{"|There was an error loading the graphical data. Please try clicking the "
                         "button again to reload it."});
    // After the failure no window is kept and none is left as a child of main.
    QVERIFY(!commands.graph());
    QVERIFY(main.findChildren<frmGraph*>().isEmpty());
    // Clicking again loads it once the cause is gone.
    tables = QStringList{"Site1"};
    commands.cmdGraph_Click();
    QVERIFY(commands.graph() && commands.graph()->isVisible());
    QCOMPARE(commands.graph()->TChart1->bars().size(), 1);
}

void tst_frmGraph::openTwiceOnlyBringsForward()
{
    QWidget main;
    HistoryCommands commands(
        m_db->db(),
        []() {
            return SiteSelection{1, {"Site1"}};
        },
        &main);
    commands.cmdGraph_Click();
    QPointer<frmGraph> graph = commands.graph();
    QVERIFY(graph);
    // The window is shown without being modal.
    QVERIFY(!graph->isModal());
    m_db->addDay(1, QDate(2001, 5, 21), 5000);
    // The new record is added before the second click, so the unchanged value of 1024 shows the
    // open window was only brought forward, not reloaded.
    commands.cmdGraph_Click();
    QCOMPARE(commands.graph(), graph.data());
    QCOMPARE(graph->TChart1->bars().at(0).value, 1024.0);
    QTest::mouseClick(graph->cmdExit, Qt::LeftButton);
    // Processing the deferred deletes lets the QPointer go null once the Exit button has closed
    // the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!graph);
    commands.cmdGraph_Click();
    // A window built after the first one was destroyed reads the new record: 1024 + 5000 = 6024.
    QCOMPARE(commands.graph()->TChart1->bars().at(0).value, 6024.0);
}

namespace {
// The share of pixels of a picture that are not near white.
double inkShare(const QImage& image)
{
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as ink when any of its channels is below 230.
            if (c.red() < 230 || c.green() < 230 || c.blue() < 230)
                ++ink;
        }
    }
    // The result is a fraction from 0 to 1; the product is formed in qint64.
    return double(ink) / (qint64(image.width()) * image.height());
}

// The middle of the strong pixels of a bar's hue, or (-1, -1) when there are too few of them.
// The bars are drawn with a gradient, so their hue is what they keep.
QPoint colourCentre(const QImage& image, const QColor& colour)
{
    const int hue = colour.hsvHue();
    qint64 count = 0;
    qint64 sumX = 0;
    qint64 sumY = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Hue distance is taken round the circle: hues 355 and 5 are 350 apart directly but 10
            // the short way, which is over 8, so that pixel would not count.
            const int apart = std::abs(c.hsvHue() - hue);
            // Greys have zero saturation, so the saturation limit keeps them out even though their
            // hue does not mean anything.
            if (c.hsvSaturation() >= 150 && c.value() >= 80 && std::min(apart, 360 - apart) <= 8) {
                ++count;
                sumX += x;
                sumY += y;
            }
        }
    }
    // Under 20 matching pixels is treated as the colour not being on the page.
    if (count < 20)
        return QPoint(-1, -1);
    return QPoint(int(sumX / count), int(sumY / count));
}
} // namespace

void tst_frmGraph::printsToPdf()
{
    // The PDF is rendered to a PNG by pdftoppm, which must be found on the PATH.
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
    auto graph = load(5, {"Site1", "Site3", "Site4", "Site5"});
    QVERIFY(graph);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    graph->printer().setOutputFormat(QPrinter::PdfFormat);
    graph->printer().setOutputFileName(pdf);
    bool dialogSeen = false;
    // The next modal dialog is accepted, and its object name shows whether it was the print
    // dialog.
    answerNextModal([&](QWidget* dialog) {
        dialogSeen = dialog->objectName() == "printDialog";
        qobject_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(graph->cmdPrint, Qt::LeftButton);
    QVERIFY(dialogSeen);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QProcess render;
    // At 60 dpi with -singlefile, pdftoppm writes a single page.png without a page-number suffix.
    render.start(pdftoppm, {"-png", "-r", "60", "-singlefile", pdf, dir.filePath("page")});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!page.isNull());
    // More than 30% of the page must be ink.
    QVERIFY2(inkShare(page) > 0.3, "the printed page is nearly blank");
    // Every bar is printed in its own colour, in the order shown, across the page's width.
    QList<double> places;
    // Yellow is left out: the legend's olive is near its hue.
    for (int k : {0, 1, 3}) {
        const QPoint at = colourCentre(page, MonthChart::barColour(k));
        QVERIFY2(at.x() >= 0, qPrintable(QStringLiteral("bar %1 is not on the page").arg(k)));
        places << double(at.x()) / page.width();
    }
    // The three bars must appear left to right in the order listed and spread over more than 30%
    // of the page width.
    QVERIFY(places[0] < places[1] && places[1] < places[2]);
    QVERIFY(places[2] - places[0] > 0.3);
}

void tst_frmGraph::savesImage()
{
    auto graph = load(4, {"Site1", "Site3"});
    QVERIFY(graph);
    QTemporaryDir dir;
    QVERIFY(graph->saveImage(dir.filePath("chart.png")));
    const QImage image(dir.filePath("chart.png"));
    // The saved image has the widget's size in device pixels.
    QCOMPARE(image.size(), graph->TChart1->size() * graph->TChart1->devicePixelRatio());
    QVERIFY(inkShare(image) > 0.5);
    Dialogs::queueAnswer(QMessageBox::Ok);
    // Saving into a missing folder fails and shows a message that starts with the text checked
    // below.
    QVERIFY(!graph->saveImage(dir.filePath("missing/chart.png")));
    QVERIFY(Dialogs::asked().last().startsWith("|The chart could not be saved as"));
    Dialogs::queueAnswer(QMessageBox::Ok);
    // An unknown file extension also fails and leaves no file behind.
    QVERIFY(!graph->saveImage(dir.filePath("chart.nosuchformat")));
    QVERIFY(!QFileInfo::exists(dir.filePath("chart.nosuchformat")));
}

void tst_frmGraph::zooms()
{
    auto graph = load(4, {"Site1", "Site3", "Site4"});
    QVERIFY(graph);
    auto* values = qobject_cast<QValueAxis*>(graph->TChart1->chart()->axes(Qt::Vertical).value(0));
    const double top = values->max();
    graph->actZoomIn->trigger();
    QVERIFY(values->max() < top);
    graph->actZoomReset->trigger();
    QCOMPARE(values->max(), top);
    // Dragging a rectangle with the left button zooms into it; the right button zooms out.
    QWidget* viewport = graph->TChart1->viewport();
    const QRectF plot = graph->TChart1->chart()->plotArea();
    // The drag runs from the left of the plot at half its height down to near its bottom right, so
    // it covers only the lower half of the value range.
    const QPoint from =
        graph->TChart1->mapFromScene(plot.topLeft() + QPointF(10, plot.height() / 2));
    const QPoint to = graph->TChart1->mapFromScene(plot.bottomRight() - QPointF(10, 5));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    const double zoomed = values->max();
    // Keeping only the lower half puts the new top well under three quarters of the old one.
    QVERIFY(zoomed < top * 0.75);
    QTest::mouseClick(viewport, Qt::RightButton, {}, (from + to) / 2);
    // A right click zooms back out past the dragged range.
    QVERIFY(values->max() > zoomed * 1.2);
}

void tst_frmGraph::axisReadsInByteUnits()
{
    // A 5.5e9-byte record for site 1 makes its May total large enough for the axis to count in GB.
    m_db->addDay(1, QDate(2001, 5, 21), 5.5e9);
    auto graph = load(4, {"Site1", "Site3"});
    QVERIFY(graph);
    auto* values =
        qobject_cast<QCategoryAxis*>(graph->TChart1->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(values);
    QCOMPARE(values->titleText(), "Bytes Transferred (GB)");
    const QStringList labels = values->categoriesLabels();
    // Between 3 and 12 labels, each no longer than 4 characters.
    QVERIFY2(labels.size() >= 3 && labels.size() <= 12, qPrintable(labels.join(' ')));
    // Short numbers in the unit, each at the place on the axis of the bytes it reads.
    for (const QString& label : labels) {
        QVERIFY2(label.size() <= 4, qPrintable(label));
        const double gb = label.toDouble();
        // Each label sits at its value in GB times 2^30 bytes, so a label "2" stands at
        // 2147483648.
        QCOMPARE(values->endValue(label), gb * 1073741824.0);
    }
    // Zoomed in, the labels follow the range shown.
    graph->actZoomIn->trigger();
    graph->actZoomIn->trigger();
    QVERIFY(values->categoriesLabels() != labels);
    // The last label lies within the zoomed range, with a small tolerance for rounding.
    QVERIFY(values->endValue(values->categoriesLabels().last()) <= values->max() * 1.000001);
}

void tst_frmGraph::zoomingOutStaysAboveZero()
{
    auto graph = load(4, {"Site1", "Site3", "Site4"});
    QVERIFY(graph);
    auto* values = qobject_cast<QValueAxis*>(graph->TChart1->chart()->axes(Qt::Vertical).value(0));
    const double span = values->max() - values->min();
    graph->actZoomOut->trigger();
    // Zooming out keeps the bottom of the axis at zero instead of going below it.
    QCOMPARE(values->min(), 0.0);
    // The same span as zooming out about the middle shows, taken from zero.
    QVERIFY(values->max() > span * 1.5);
    // And with the right button on the chart.
    QTest::mouseClick(graph->TChart1->viewport(), Qt::RightButton, {},
                      graph->TChart1->viewport()->rect().center());
    QCOMPARE(values->min(), 0.0);
    // A second zoom out, by right click, widens the range again from zero.
    QVERIFY(values->max() > span * 3);
    auto* labelled = qobject_cast<QCategoryAxis*>(values);
    QVERIFY(labelled);
    // No label is negative.
    for (const QString& label : labelled->categoriesLabels())
        QVERIFY2(!label.startsWith('-'), qPrintable(label));
}

void tst_frmGraph::marksStayOffTheLegend()
{
    auto graph = load(4, {"Site1", "Site3", "Site4"});
    QVERIFY(graph);
    QChart* chart = graph->TChart1->chart();
    // Lists the bars whose "site " marks overlap the legend, using only the first line of each
    // mark's text; returns "no marks" when none are found, so the check cannot pass with no marks
    // at all.
    const auto marksOverLegend = [chart]() {
        const QRectF legend = chart->legend()->sceneBoundingRect();
        QStringList over;
        int marks = 0;
        for (QGraphicsItem* item : chart->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            if (!text || !text->text().startsWith("site "))
                continue;
            ++marks;
            if (text->parentItem()->sceneBoundingRect().intersects(legend))
                over << text->text().section('\n', 0, 0);
        }
        return marks > 0 ? over : QStringList{"no marks"};
    };
    QCOMPARE(marksOverLegend(), QStringList());
    // Zoomed so that the last bar's middle stands on the plot's right edge: its mark would
    // reach half its width past the edge, where the legend begins.
    const QRectF plot = chart->plotArea();
    // Position of the middle of the third bar (category 2), which becomes the right edge of the
    // zoomed plot.
    const double middle = chart->mapToPosition(QPointF(2, 0), graph->TChart1->barSeries()).x();
    chart->zoomIn(
        QRectF(QPointF(middle - plot.width() / 3, plot.top()), QPointF(middle, plot.bottom())));
    QCOMPARE(marksOverLegend(), QStringList());
}

void tst_frmGraph::layout()
{
    auto graph = load(1, {"Site1"});
    QVERIFY(graph);
    QCOMPARE(graph->windowTitle(), "Tarvo Inc. - History and Averages");
    // Opens at its design size, which is also its least; the chart takes what it gains and
    // the row of controls below keeps its height.
    QCOMPARE(graph->size(), QSize(960, 640));
    QCOMPARE(graph->minimumSize(), QSize(960, 640));
    // The window has no minimize button.
    QVERIFY(!(graph->windowFlags() & Qt::WindowMinimizeButtonHint));
    const QSize chart = graph->TChart1->size();
    const int row = graph->Frame1->height();
    graph->resize(graph->size() + QSize(240, 160));
    // All of the extra width and height goes to the chart, while Frame1 keeps its height.
    QTRY_COMPARE(graph->TChart1->size(), chart + QSize(240, 160));
    QCOMPARE(graph->Frame1->height(), row);
    QCOMPARE(graph->lbl1->text(), "<<");
    QCOMPARE(graph->lbl4->text(), ">>");
    QVERIFY(graph->lbl2->font().bold());
    QVERIFY(graph->Label1->font().bold());
    QCOMPARE(
        graph->Label1->text(),
        "You can zoom in and out by right or left clicking on the bar and dragging the mouse.");
    QCOMPARE(graph->cmdPrint->text(), "Print");
    QCOMPARE(graph->cmdExit->text(), "E&xit");
    // Left to right under the chart: pages, toolbar, hint, Print, Exit.
    QVERIFY(graph->TChart1->geometry().bottom() < graph->Frame1->geometry().top());
    const QList<QWidget*> order{graph->Frame2, graph->TeeCommander1, graph->Label1, graph->cmdPrint,
                                graph->cmdExit};
    // Each control ends to the left of where the next one begins.
    for (int i = 1; i < order.size(); ++i)
        QVERIFY(order[i - 1]->geometry().right() < order[i]->geometry().left());
    // The toolbar has seven actions, and every one of them has a shortcut.
    QCOMPARE(graph->TeeCommander1->actions().size(), 7);
    for (QAction* action : graph->TeeCommander1->actions())
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
}

QTEST_MAIN(tst_frmGraph)
#include "tst_frmGraph.moc"
