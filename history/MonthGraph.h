#pragma once

#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The figures of the month graph: one bar per checked site, in list order, with the bytes
// it transferred in the calendar month of `today`, and the title naming that month.
struct GraphBar
{
    QString label;
    double value = 0;
};

class MonthGraph
{
public:
    // The chart's title as designed, shown while the site list is empty.
    static QString storedTitle();
    // "January" to "December"; the empty text for any other number.
    static QString monthName(int month);
    // The exponential moving average: the first point is the first value, each further one
    // `weight` times its value plus (1 - weight) times the point before.
    static QList<double> exponentialAverage(const QList<double>& values, double weight = 0.2);

    // rowCount: rows of the site list; checkedTables: the checked rows' tables in list order.
    static MonthGraph load(Database& db, int rowCount, const QStringList& checkedTables,
                           const QDate& today);

    QString title() const { return m_title; }
    const QList<GraphBar>& bars() const { return m_bars; }
    QList<double> values() const;
    QList<double> average() const { return exponentialAverage(values()); }

private:
    QString m_title = storedTitle();
    QList<GraphBar> m_bars;
};

// Paging of the chart's points: pages run from 1 to the page count, a page number below 1
// means the first page and one above the count the last.
class ChartPaging
{
public:
    explicit ChartPaging(int pointsPerPage = 12) : m_perPage(pointsPerPage) {}

    void setPointCount(int count);
    int pointsPerPage() const { return m_perPage; }
    int pageCount() const;
    int page() const { return m_page; }
    // Each gives true when the page changed.
    bool setPage(int page);
    bool previousPage() { return setPage(m_page - 1); }
    bool nextPage() { return setPage(m_page + 1); }
    // The points of the current page: from firstPoint(), pagePointCount() of them.
    int firstPoint() const { return (m_page - 1) * m_perPage; }
    int pagePointCount() const;
    // The page and the count each with the blank of a non-negative number: " 1 of  3".
    QString caption() const;

private:
    int m_perPage;
    int m_count = 0;
    int m_page = 1;
};
