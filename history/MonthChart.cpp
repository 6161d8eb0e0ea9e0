/*
 * Draws the month graph as a chart view. addBar stores bars and ChartPaging picks the slice one
 * page shows; updateAverage adds the exponential-average line, and showPage rebuilds series and
 * axes for the present page. Each bar has its own bar set in a stacked series so that it can have
 * its own colour. Depth faces and labelled marks are graphics items laid over the chart by
 * placeDecorations, which runs again when the plot area, category range or value range changes.
 * Setters only mark the page stale; it is redrawn by updateAverage, a page change or the next
 * showing.
 */
#include "history/MonthChart.h"

#include "collect/SetBytes.h"
#include "history/ChartTools.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace {
const QColor Silver(192, 192, 192);
const QColor DarkPurple(64, 0, 64);
const QColor LightBlue(128, 128, 255);
const QColor Olive(128, 128, 0);
// Share of a category's width taken by a bar, in category units.
constexpr double BarWidth = 0.5;
// Length in pixels of the line under each mark.
constexpr int MarkArrow = 20;
// The most pixels a bar's depth faces may reach to the right and upwards.
constexpr double MaxDepth = 12;

QBrush barBrush(const QColor& colour)
{
    // Lighter on the left, darker on the right: the front face of a lit bar.
    QLinearGradient gradient(0, 0, 1, 0);
    // In bounding mode, 0 and 1 mean each bar's own left and right edges, so every bar gets the
    // whole gradient.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, colour.lighter(140));
    gradient.setColorAt(1, colour.darker(120));
    return QBrush(gradient);
}

} // namespace

MonthChart::MonthChart(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("TChart1"));
    setAccessibleName(QStringLiteral("Chart of this month's transferred data"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    QChart* c = chart();
    QLinearGradient panel(0, 0, 0, 1);
    panel.setCoordinateMode(QGradient::ObjectBoundingMode);
    panel.setColorAt(0, Silver);
    panel.setColorAt(1, DarkPurple);
    c->setBackgroundBrush(panel);
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundVisible(true);
    c->setPlotAreaBackgroundBrush(QColor(255, 255, 255, 60));
    c->setPlotAreaBackgroundPen(QPen(Silver));
    QFont titleFont = c->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    c->setTitleFont(titleFont);
    c->setTitleBrush(Qt::black);
    c->setTitle(MonthGraph::storedTitle());
    QLegend* legend = c->legend();
    legend->setAlignment(Qt::AlignRight);
    legend->setBackgroundVisible(true);
    legend->setBrush(Olive);
    legend->setPen(QPen(Qt::black));
    legend->setLabelColor(Qt::white);
    m_decorations = new QGraphicsRectItem(c);
    m_decorations->setPen(Qt::NoPen);
    // Depth faces are clipped to this container's rect, which placeDecorations sets; z value 10
    // puts them above the series.
    m_decorations->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    m_decorations->setZValue(10);
    // Marks stand above their bars and may reach past the plot area.
    m_marks = new QGraphicsRectItem(c);
    m_marks->setPen(Qt::NoPen);
    m_marks->setZValue(11);
    connect(c, &QChart::plotAreaChanged, this, &MonthChart::placeDecorations);
    // An empty first page gives the view its series and axes before any bar is added.
    showPage();
}

void MonthChart::setTitleText(const QString& title)
{
    chart()->setTitle(title);
}

QString MonthChart::titleText() const
{
    return chart()->title();
}

void MonthChart::clearBars()
{
    m_bars.clear();
    m_average.clear();
    // The average is cleared with the bars, so no line remains from an earlier set of bars.
    m_paging.setPointCount(0);
    m_stale = true;
}

void MonthChart::setPointsPerPage(int points)
{
    // A new ChartPaging replaces the old one and is then told how many bars there are.
    m_paging = ChartPaging(points);
    m_paging.setPointCount(int(m_bars.size()));
    m_stale = true;
}

void MonthChart::addBar(double value, const QString& label)
{
    // Nothing is redrawn here: a new bar shows after updateAverage, a page change or the next
    // showing.
    m_bars << GraphBar{label, value};
    m_paging.setPointCount(int(m_bars.size()));
    m_stale = true;
}

void MonthChart::updateAverage()
{
    QList<double> values;
    for (const GraphBar& bar : std::as_const(m_bars))
        values << bar.value;
    // The average runs over all the bars, not only the page's; showPage draws the page's slice of
    // it.
    m_average = MonthGraph::exponentialAverage(values);
    showPage();
}

void MonthChart::setPage(int page)
{
    // Redraws and signals only when the paging accepts the page, so stepping past either end does
    // nothing.
    if (m_paging.setPage(page)) {
        showPage();
        emit pageChanged();
    }
}

void MonthChart::previousPage()
{
    setPage(m_paging.page() - 1);
}

void MonthChart::nextPage()
{
    setPage(m_paging.page() + 1);
}

QColor MonthChart::barColour(int index)
{
    static const QColor colours[] = {
        QColor(220, 40, 40),  QColor(40, 150, 60),  QColor(240, 200, 30), QColor(40, 90, 220),
        QColor(230, 120, 20), QColor(140, 60, 170), QColor(0, 160, 160),  QColor(200, 60, 140),
        QColor(120, 90, 40),  QColor(110, 200, 40), QColor(30, 40, 130),  QColor(150, 150, 150)};
    // Colours repeat every 12 bars: index 12, the thirteenth bar, takes the first colour again.
    return colours[index % int(std::size(colours))];
}

void MonthChart::showPage()
{
    m_stale = false;
    QChart* c = chart();
    // Zoom is reset before the series go, so a new page always opens unzoomed.
    c->zoomReset();
    // removeAllSeries deletes the old series, but the axes are only removed, so the two axes made
    // by the last call are deleted below; their connections go with them.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes())
        c->removeAxis(axis);
    delete m_categories;
    delete m_values;

    const int first = m_paging.firstPoint();
    const int count = m_paging.pagePointCount();
    m_barSeries = new QStackedBarSeries;
    m_barSeries->setName(QStringLiteral("Series2"));
    m_barSeries->setBarWidth(BarWidth);
    m_lineSeries = new QLineSeries;
    m_lineSeries->setName(QStringLiteral("Average"));
    m_lineSeries->setPen(QPen(LightBlue, 2));
    m_lineSeries->setPointsVisible(true);
    m_lineSeries->setMarkerSize(4);
    QStringList labels;
    double top = 0;
    // Bars of their own colours: one set a bar, holding its value at its own place only.
    for (int k = 0; k < count; ++k) {
        const GraphBar& bar = m_bars.at(first + k);
        auto* set = new QBarSet(bar.label);
        // Example: with 3 bars on the page, bar 1's set holds 0, value, 0, so in the stacked
        // series each category shows only its own colour.
        for (int j = 0; j < count; ++j)
            *set << (j == k ? bar.value : 0.0);
        set->setBrush(barBrush(barColour(first + k)));
        set->setPen(QPen(barColour(first + k).darker(150)));
        m_barSeries->append(set);
        labels << bar.label;
        top = std::max(top, bar.value);
        // The average can be shorter than the bars when bars were added after the last
        // updateAverage; such bars get no point.
        if (first + k < m_average.size()) {
            // Points use the bar's place on the page, matching its category index.
            m_lineSeries->append(k, m_average.at(first + k));
            top = std::max(top, m_average.at(first + k));
        }
    }
    c->addSeries(m_barSeries);
    c->addSeries(m_lineSeries);
    m_categories = new QBarCategoryAxis;
    m_categories->append(labels);
    // Under narrow bars the names would be cut to nothing: the marks and the legend name them.
    m_categories->setLabelsVisible(false);
    m_values = new QCategoryAxis;
    m_values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values->setTitleBrush(Qt::black);
    m_values->setLabelsBrush(Qt::black);
    // Room above the highest bar for its mark.
    m_values->setRange(0, top > 0 ? top * 1.2 : 1);
    m_values->applyNiceNumbers();
    c->addAxis(m_categories, Qt::AlignBottom);
    c->addAxis(m_values, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(m_barSeries),
                                    static_cast<QAbstractSeries*>(m_lineSeries)}) {
        series->attachAxis(m_categories);
        series->attachAxis(m_values);
    }
    // The average line is kept out of the legend, which lists the bar sets.
    for (QLegendMarker* marker : c->legend()->markers(m_lineSeries))
        marker->setVisible(false);
    labelValues();
    // The axes are new on each call, so connecting them here never doubles a connection.
    connect(m_values, &QValueAxis::rangeChanged, this, &MonthChart::valueRangeChanged);
    connect(m_categories, &QBarCategoryAxis::rangeChanged, this, &MonthChart::placeDecorations);
    placeDecorations();
}

void MonthChart::valueRangeChanged()
{
    // Zooming out about the middle would reach below zero: no site sends negative bytes, so
    // the same span is shown from zero instead.
    if (m_values->min() < 0) {
        // Example: 0 to 100 zoomed out to -50 to 150 becomes 0 to 200. setRange emits rangeChanged
        // again, and that call, with min at 0, relabels and redraws, so this one returns.
        m_values->setRange(0, m_values->max() - m_values->min());
        return;
    }
    labelValues();
    placeDecorations();
}

void MonthChart::labelValues()
{
    // labelInBytes replaces the axis's labels with byte-unit ones for the present range.
    ChartTools::labelInBytes(m_values);
}

void MonthChart::placeDecorations()
{
    QChart* c = chart();
    for (QGraphicsRectItem* container : {m_decorations, m_marks}) {
        // The items of the last layout are deleted before the new ones are made.
        for (QGraphicsItem* item : container->childItems())
            delete item;
    }
    const QRectF plot = c->plotArea();
    // Marks may stand above the plot area, depth faces past its right edge.
    m_decorations->setRect(plot.adjusted(0, -plot.top(), MaxDepth, 0));
    if (!m_barSeries || plot.isEmpty())
        return;
    const int first = m_paging.firstPoint();
    const int count = m_paging.pagePointCount();
    const QLegend* legend = c->legend();
    // With the legend to the right of the plot, marks stop 2 pixels before it; otherwise they stop
    // 2 pixels before the chart's right edge.
    const double rightLimit = legend->isVisible() && legend->geometry().left() > plot.right()
                                  ? legend->geometry().left() - 2
                                  : c->size().width() - 2;
    for (int k = 0; k < count; ++k) {
        const GraphBar& bar = m_bars.at(first + k);
        // Bar k spans k ± BarWidth / 2 in category units; mapping both corners gives its front
        // face in chart pixels.
        const QPointF topLeft = c->mapToPosition(QPointF(k - BarWidth / 2, bar.value), m_barSeries);
        const QPointF bottomRight = c->mapToPosition(QPointF(k + BarWidth / 2, 0), m_barSeries);
        const QRectF front = QRectF(topLeft, bottomRight).normalized();
        // While zoomed, a bar wholly outside the plot gets no decorations.
        if (front.right() < plot.left() || front.left() > plot.right())
            continue;
        const QColor colour = barColour(first + k);
        // The depth: a top and a side face drawn behind the front face's upper right edge.
        const double depth = std::clamp(front.width() * 0.3, 3.0, MaxDepth);
        const double bottom = std::min(front.bottom(), plot.bottom());
        // The side face's top and bottom are clamped to the plot, so a bar zoomed past the plot's
        // top or bottom still gets a side within it.
        QPolygonF side{{front.right(), std::max(front.top(), plot.top())},
                       {front.right() + depth, std::max(front.top(), plot.top()) - depth},
                       {front.right() + depth, bottom - depth},
                       {front.right(), bottom}};
        auto* sideFace = new QGraphicsPolygonItem(side, m_decorations);
        sideFace->setBrush(colour.darker(170));
        sideFace->setPen(QPen(colour.darker(200)));
        // The lid is drawn only when the bar's top lies within the plot.
        if (front.top() >= plot.top()) {
            QPolygonF lid{{front.left(), front.top()},
                          {front.left() + depth, front.top() - depth},
                          {front.right() + depth, front.top() - depth},
                          {front.right(), front.top()}};
            auto* topFace = new QGraphicsPolygonItem(lid, m_decorations);
            topFace->setBrush(colour.lighter(130));
            topFace->setPen(QPen(colour.darker(150)));
        }
        // The mark: label and value on grey, on an arrow above the bar, the label cut to the
        // bar's share of the width so that neighbouring marks never cover each other.
        const double anchorX = front.center().x() + depth / 2;
        // The arrow starts at the middle of the lid's top, or at the plot's top when the bar
        // reaches past it.
        const double anchorY = std::max(front.top() - depth, plot.top());
        auto* arrow =
            new QGraphicsLineItem(anchorX, anchorY, anchorX, anchorY - MarkArrow, m_marks);
        arrow->setPen(QPen(Qt::black));
        // slot is one category's width in pixels at the present zoom.
        const double slot = c->mapToPosition(QPointF(k + 0.5, 0), m_barSeries).x() -
                            c->mapToPosition(QPointF(k - 0.5, 0), m_barSeries).x();
        auto* text = new QGraphicsSimpleTextItem;
        QFont markFont = text->font();
        markFont.setPointSizeF(std::max(6.0, markFont.pointSizeF() * 0.85));
        text->setFont(markFont);
        const QString value = SetBytes(bar.value);
        const QFontMetricsF metrics(markFont);
        // The label may use the slot less 10 pixels, but never less than the width of the value
        // line beneath it.
        const double room = std::max(slot - 10, metrics.horizontalAdvance(value));
        text->setText(metrics.elidedText(bar.label, Qt::ElideRight, room) + QLatin1Char('\n') +
                      value);
        const QRectF textRect = text->boundingRect();
        auto* mark = new QGraphicsRectItem(textRect.adjusted(-3, -1, 3, 1), m_marks);
        mark->setBrush(QColor(200, 200, 200));
        mark->setPen(QPen(Qt::black));
        // Parented to the mark, the text moves with it and sits at its origin, 3 pixels inside its
        // left edge.
        text->setParentItem(mark);
        // A mark near the right edge is moved left rather than drawn over the legend.
        const double markWidth = mark->rect().width();
        // The mark's rect starts 3 pixels left of its position, so a position of rightLimit -
        // markWidth + 3 puts its right edge on rightLimit. Otherwise the mark is centred over the
        // arrow, and it never starts left of the plot.
        const double left = std::max(
            plot.left(), std::min(anchorX - textRect.width() / 2, rightLimit - markWidth + 3));
        // This puts the mark's lower edge, 1 pixel below the text, on the arrow's top.
        mark->setPos(left, anchorY - MarkArrow - textRect.height() - 1);
    }
}

void MonthChart::showEvent(QShowEvent* event)
{
    // Changes made while the view was hidden are drawn only now.
    if (m_stale)
        showPage();
    QChartView::showEvent(event);
}

void MonthChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // The decorations are placed after the base class has laid out the chart for the new size.
    placeDecorations();
}

void MonthChart::printTo(QPrinter* printer)
{
    // Printing goes through ChartTools, which keeps the present zoom.
    ChartTools::printTo(this, printer);
}
