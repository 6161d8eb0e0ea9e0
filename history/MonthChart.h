#pragma once

#include "history/MonthGraph.h"

#include <QChartView>
#include <QColor>
#include <QList>

class QBarCategoryAxis;
class QCategoryAxis;
class QGraphicsRectItem;
class QLineSeries;
class QPainter;
class QPrinter;
class QStackedBarSeries;

// The chart of the month graph: bars in their own colours with marks of label and value,
// drawn with depth, the moving average line over them, paged a number of points at a time,
// rubber-band zoom with the left button and zoom out with the right.
class MonthChart : public QChartView
{
    Q_OBJECT

public:
    explicit MonthChart(QWidget* parent = nullptr);

    // Changes of the bars show with the average line, the next page or the next showing.
    void setTitleText(const QString& title);
    QString titleText() const;
    void clearBars();
    void setPointsPerPage(int points);
    void addBar(double value, const QString& label);
    // Computes the average line from the bars.
    void updateAverage();

    const QList<GraphBar>& bars() const { return m_bars; }
    QList<double> averagePoints() const { return m_average; }
    const ChartPaging& paging() const { return m_paging; }
    void setPage(int page);
    void previousPage();
    void nextPage();

    QStackedBarSeries* barSeries() const { return m_barSeries; }
    QLineSeries* averageSeries() const { return m_lineSeries; }
    // The colour of a bar, by its place among all bars.
    static QColor barColour(int index);

    // Draws the chart as shown into the page of a printer.
    void printTo(QPrinter* printer);

signals:
    void pageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage();
    void placeDecorations();
    void valueRangeChanged();
    // Labels the value axis in byte units for its present range.
    void labelValues();

    QList<GraphBar> m_bars;
    QList<double> m_average;
    ChartPaging m_paging;
    QStackedBarSeries* m_barSeries = nullptr;
    QLineSeries* m_lineSeries = nullptr;
    QBarCategoryAxis* m_categories = nullptr;
    QCategoryAxis* m_values = nullptr;
    // Holds the depth faces, clipped to the plot area.
    QGraphicsRectItem* m_decorations = nullptr;
    QGraphicsRectItem* m_marks = nullptr;
    bool m_stale = false;
};
