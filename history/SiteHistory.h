#pragma once

#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One site's stored days and months: the figures of its history window, of the month-end
// estimate and of the alert that warns ahead of the limit.
namespace SiteHistory {

struct Day
{
    QDate date;
    double bytes = 0;
};

// The bytes stored for each day from `first` to `last` that has a readable record, in date
// order; one statement through the table's Date index. Records whose Bytes are no number,
// negative or beyond any page's count are left out, as are dates that are no day: such a day
// has no data. Several records of one day add up, as in the month totals. Only site table
// names are accepted.
QList<Day> days(Database& db, const QString& table, const QDate& first, const QDate& last);

// The month-end estimate: the stored days' sum divided by the number of days that have a
// record, times the days of the month. None without a record.
std::optional<double> estimate(double sum, int daysWithData, int daysInMonth);
// The day on which the month's total reaches `limit` at the pace of the estimate (a day's
// average on each day of the month), not before `today`, not after the month's last day.
// None when the estimate stays under the limit.
std::optional<QDate> passDay(double sum, int daysWithData, const QDate& today, double limit);

// A month or a year of one site, a bar a day or a bar a month.
class Period
{
public:
    enum class Kind
    {
        Days,
        Months
    };

    // The days of the month of `day`.
    static Period month(Database& db, const QString& table, const QDate& day);
    // The months of `year`.
    static Period year(Database& db, const QString& table, int year);

    Kind kind() const { return m_kind; }
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    // A bar for each day or month; none where nothing readable is stored.
    const QList<std::optional<double>>& bars() const { return m_bars; }
    // The date a bar stands for: the day, or the first day of the month.
    QDate barDate(int index) const;
    // "12/3/2026" for a day, "March 2026" for a month.
    QString barLabel(int index) const;
    // The month's total up to each day, to the last day with data at most: the days view's
    // second line.
    QList<double> runningTotal() const;

    double total() const { return m_total; }
    int daysWithData() const { return m_daysWithData; }
    std::optional<Day> largestDay() const { return m_largest; }
    // For the month of `today` only: where the month is heading.
    std::optional<double> estimate(const QDate& today) const;

    // The figures as text a screen reader reads.
    QString totalText() const;
    QString daysText() const;
    QString largestText() const;
    // The empty text for any other period than the month of `today`.
    QString estimateText(const QDate& today) const;
    // One line a bar: its label, a tab and the bytes as a plain number, or "No Data".
    QString copyText() const;

private:
    Kind m_kind = Kind::Days;
    QDate m_first;
    QDate m_last;
    QList<std::optional<double>> m_bars;
    double m_total = 0;
    int m_daysWithData = 0;
    std::optional<Day> m_largest;
};

// The month-end estimate over several sites: each site's own estimate, summed over those with
// a record this month; none when no site has one. A table that cannot be read adds nothing.
std::optional<double> estimateOfSites(Database& db, const QStringList& tables, const QDate& today);
// The tool tip of the month's total: the estimate, or that there is none yet.
QString estimateToolTip(const std::optional<double>& estimate);

} // namespace SiteHistory
