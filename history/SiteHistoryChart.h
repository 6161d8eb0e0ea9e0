#pragma once

#include "history/SiteHistory.h"

#include <QChartView>
#include <optional>

class QBarSeries;
class QCategoryAxis;
class QLineSeries;

// The chart of a site's history: a bar a day (or a month) with its stored bytes, no bar where
// nothing is stored; in the days view the month's running total on a second axis. The monthly
// limit, where set, is a horizontal line on the axis of month totals. Rubber-band zoom with the
// left button, zoom out with the right; the tool tip names the day under the pointer.
class SiteHistoryChart : public QChartView
{
    Q_OBJECT

public:
    explicit SiteHistoryChart(QWidget* parent = nullptr);

    void setPeriod(const SiteHistory::Period& period, std::optional<double> limit);

    // The tool tip of a bar: its label and bytes, or "No Data".
    QString toolTipOf(int bar) const;
    // The bar under a point of the viewport; -1 for none.
    int barAt(const QPoint& viewportPoint) const;

    QBarSeries* barSeries() const { return m_bars; }
    // Null in the months view.
    QLineSeries* runningSeries() const { return m_running; }
    // Null without a limit.
    QLineSeries* limitSeries() const { return m_limit; }
    QCategoryAxis* barAxis() const { return m_barAxis; }
    // The axis of the running total and the limit in the days view; the bar axis otherwise.
    QCategoryAxis* totalAxis() const { return m_totalAxis; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QCategoryAxis* byteAxis(double top, Qt::Alignment side);

    SiteHistory::Period m_period;
    QBarSeries* m_bars = nullptr;
    QLineSeries* m_running = nullptr;
    QLineSeries* m_limit = nullptr;
    QCategoryAxis* m_barAxis = nullptr;
    QCategoryAxis* m_totalAxis = nullptr;
};
