#pragma once

#include "db/Database.h"
#include "history/SiteFigures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The plain-text report for one past date over the checked sites: each site's bytes that
// day, the day's total and average, and the average and total of the date's month.
namespace DayReport {

enum class DateKind
{
    Today,
    Later,
    Past
};
// Only a past date has data to report.
DateKind classify(const QDate& clicked, const QDate& today);

struct SiteLine
{
    QString name;
    std::optional<double> bytes;
};

struct Figures
{
    QDate date;
    QList<SiteLine> sites;
    SiteFigures::MonthSum month;
};

// The figures of the checked sites' tables, in list order.
Figures collect(Database& db, const QStringList& checkedTables, const QDate& date);

// Mode 0 or less: the month's average per stored day record, "Unavailable" when the month
// sums to 0. Mode above 0: the month's total.
QString MonthSummary(const SiteFigures::MonthSum& month, int mode);

// The report's lines joined by CR LF, without a line end after the last.
QString text(const Figures& figures);

} // namespace DayReport
