/*
 * Builds the month graph's figures. load reads each checked site table once through
 * SiteFigures::read and keeps its month sum as a bar, in list order, under a title that names the
 * month and year of `today`. values and the average are worked out from those bars. ChartPaging
 * keeps its own page state, so setPointCount must follow any change in the number of points to
 * keep the current page between 1 and pageCount.
 */
#include "history/MonthGraph.h"

#include "history/SiteFigures.h"

#include <algorithm>

QString MonthGraph::storedTitle()
{
    return QStringLiteral("Tarvo Inc. - 3D Transferred Data View");
}

QString MonthGraph::monthName(int month)
{
    static const char* const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    if (month < 1 || month > 12)
        return QString();
    return QLatin1String(names[month - 1]);
}

QList<double> MonthGraph::exponentialAverage(const QList<double>& values, double weight)
{
    QList<double> line;
    line.reserve(values.size());
    // With weight 0.2 the values 10 and 20 give 10, then 0.2 * 20 + 0.8 * 10 = 12.
    for (double v : values)
        line << (line.isEmpty() ? v : weight * v + (1 - weight) * line.last());
    return line;
}

MonthGraph MonthGraph::load(Database& db, int rowCount, const QStringList& checkedTables,
                            const QDate& today)
{
    MonthGraph graph;
    // With no rows the graph keeps the stored title and has no bars, even when tables are checked.
    if (rowCount <= 0)
        return graph;
    graph.m_title =
        QStringLiteral("%1 For %2 %3")
            .arg(storedTitle(), monthName(today.month()), QString::number(today.year()));
    for (const QString& table : checkedTables) {
        const SiteFigures::Site site = SiteFigures::read(db, table, today);
        graph.m_bars << GraphBar{site.name, site.month.sum};
    }
    return graph;
}

QList<double> MonthGraph::values() const
{
    QList<double> v;
    v.reserve(m_bars.size());
    for (const GraphBar& bar : m_bars)
        v << bar.value;
    return v;
}

void ChartPaging::setPointCount(int count)
{
    m_count = std::max(0, count);
    // When the count shrinks, the current page is pulled back into range: page 3 of 25 points
    // becomes page 1 once the count drops to 5.
    m_page = std::clamp(m_page, 1, pageCount());
}

int ChartPaging::pageCount() const
{
    // Rounds up: 25 points at 12 a page give (25 + 11) / 12 = 3 pages, and zero points still give
    // one page.
    return std::max(1, (m_count + m_perPage - 1) / m_perPage);
}

bool ChartPaging::setPage(int page)
{
    const int wanted = std::clamp(page, 1, pageCount());
    if (wanted == m_page)
        return false;
    m_page = wanted;
    return true;
}

int ChartPaging::pagePointCount() const
{
    // On page 3 of 25 points at 12 a page this is 25 - 24 = 1 point; the clamp keeps it between
    // none and a full page.
    return std::clamp(m_count - firstPoint(), 0, m_perPage);
}

QString ChartPaging::caption() const
{
    return QStringLiteral(" %1 of  %2").arg(m_page).arg(pageCount());
}
