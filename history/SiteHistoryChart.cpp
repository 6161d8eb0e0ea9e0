/*
 * Shows a SiteHistory::Period as a chart: a bar per day or month on a left byte axis, a running
 * total on a right axis for the days view, and the monthly limit as an optional dashed line.
 * setPeriod rebuilds every series and axis, and keeps a copy of the period in m_period, which
 * toolTipOf and barAt read. Tool tips come from viewportEvent, which maps the cursor through the
 * bar series to a bar index.
 */
#include "history/SiteHistoryChart.h"

#include "collect/SetBytes.h"
#include "history/ChartTools.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QHelpEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {
const QColor BarColour(40, 90, 220);
const QColor RunningColour(230, 120, 20);
const QColor LimitColour(200, 30, 30);
} // namespace

SiteHistoryChart::SiteHistoryChart(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("chtHistory"));
    setAccessibleName(QStringLiteral("Chart of the site's transferred data"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    QFont titleFont = chart()->titleFont();
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
}

QCategoryAxis* SiteHistoryChart::byteAxis(double top, Qt::Alignment side)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // 10% of headroom above the top; a top of zero gives the range 0 to 1 so the axis still has a
    // span.
    axis->setRange(0, top > 0 ? top * 1.1 : 1);
    axis->applyNiceNumbers();
    ChartTools::labelInBytes(axis);
    chart()->addAxis(axis, side);
    // Zooming out about the middle would reach below zero, where no count lies.
    connect(axis, &QValueAxis::rangeChanged, this, [axis](qreal min, qreal max) {
        if (min < 0)
            axis->setRange(0, max - min);
        else
            ChartTools::labelInBytes(axis);
    });
    return axis;
}

void SiteHistoryChart::setPeriod(const SiteHistory::Period& period, std::optional<double> limit)
{
    m_period = period;
    QChart* c = chart();
    // The zoom is reset first so that a zoom into the old period does not carry over to the new
    // one.
    c->zoomReset();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        // removeAxis gives the axis back to the caller, so it is deleted here.
        c->removeAxis(axis);
        delete axis;
    }
    // removeAllSeries has already deleted the lines; clearing the pointers lets the loop at the
    // end skip lines that this period does not have.
    m_running = nullptr;
    m_limit = nullptr;

    const bool days = period.kind() == SiteHistory::Period::Kind::Days;
    const QList<std::optional<double>>& values = period.bars();
    auto* set = new QBarSet(days ? QStringLiteral("Bytes a day") : QStringLiteral("Bytes a month"));
    set->setColor(BarColour);
    QStringList labels;
    double topBar = 0;
    for (int i = 0; i < values.size(); ++i) {
        // A day without data has no bar; its tool tip tells it from a day of nothing.
        *set << values.at(i).value_or(0);
        topBar = std::max(topBar, values.at(i).value_or(0));
        // Days are labelled 1 onward, and months by their short names.
        labels << (days ? QString::number(i + 1)
                        : period.barDate(i).toString(QStringLiteral("MMM")));
    }
    m_bars = new QBarSeries;
    m_bars->append(set);
    c->addSeries(m_bars);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // Two digits under each of 31 narrow bars.
    QFont labelFont = categories->labelsFont();
    labelFont.setPointSizeF(labelFont.pointSizeF() * (days ? 0.8 : 1.0));
    categories->setLabelsFont(labelFont);
    c->addAxis(categories, Qt::AlignBottom);
    m_bars->attachAxis(categories);

    const QList<double> running = period.runningTotal();
    if (days) {
        m_running = new QLineSeries;
        m_running->setName(QStringLiteral("Running total"));
        m_running->setPen(QPen(RunningColour, 2));
        m_running->setPointsVisible(true);
        for (int i = 0; i < running.size(); ++i)
            m_running->append(i, running.at(i));
        c->addSeries(m_running);
    }
    if (limit) {
        m_limit = new QLineSeries;
        m_limit->setName(QStringLiteral("Monthly limit"));
        m_limit->setPen(QPen(LimitColour, 2, Qt::DashLine));
        // Running from -0.5 to size - 0.5 makes the line span the outer edges of the first and
        // last bars on the category axis.
        m_limit->append(-0.5, *limit);
        m_limit->append(values.size() - 0.5, *limit);
        c->addSeries(m_limit);
    }
    const double topTotal =
        std::max(running.isEmpty() ? 0.0 : running.constLast(), limit.value_or(0));
    // In the days view the limit goes on the right axis with the running total. In the year view
    // it shares the left axis, so that axis must reach the limit.
    m_barAxis = byteAxis(days ? topBar : std::max(topBar, limit.value_or(0)), Qt::AlignLeft);
    m_bars->attachAxis(m_barAxis);
    // In the year view both lines, if any, attach to the bar axis itself.
    m_totalAxis = days ? byteAxis(topTotal, Qt::AlignRight) : m_barAxis;
    for (QLineSeries* line : {m_running, m_limit}) {
        if (!line)
            continue;
        line->attachAxis(categories);
        line->attachAxis(m_totalAxis);
    }
}

QString SiteHistoryChart::toolTipOf(int bar) const
{
    // The -1 that barAt gives off the bars lands here and gives the empty tip.
    if (bar < 0 || bar >= m_period.bars().size())
        return QString();
    const std::optional<double>& bytes = m_period.bars().at(bar);
    return m_period.barLabel(bar) + QStringLiteral(": ") +
           (bytes ? SetBytes(*bytes) : QStringLiteral("No Data"));
}

int SiteHistoryChart::barAt(const QPoint& viewportPoint) const
{
    if (!m_bars || !chart()->plotArea().contains(mapToScene(viewportPoint)))
        return -1;
    const QPointF value = chart()->mapToValue(mapToScene(viewportPoint), m_bars);
    // Bars are centred on whole x values, so rounding picks the nearest bar.
    const int bar = int(std::lround(value.x()));
    return bar >= 0 && bar < m_period.bars().size() ? bar : -1;
}

bool SiteHistoryChart::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipOf(barAt(help->pos()));
        // An empty tip hides any tip that is showing. Returning true in both cases keeps the base
        // class from handling the tool tip event.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QChartView::viewportEvent(event);
}
