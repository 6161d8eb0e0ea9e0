/*
 * Builds the day report in two steps. collect reads each checked table's figures for the date
 * through SiteFigures, keeping one line per site and adding up the month sums. text then formats
 * those figures as CR LF separated lines, with byte amounts written by SetBytes. classify tells a
 * clicked date apart from today.
 */
#include "history/DayReport.h"

#include "collect/SetBytes.h"
#include "db/DataControl.h"

namespace DayReport {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

DateKind classify(const QDate& clicked, const QDate& today)
{
    if (clicked == today)
        return DateKind::Today;
    return clicked > today ? DateKind::Later : DateKind::Past;
}

Figures collect(Database& db, const QStringList& checkedTables, const QDate& date)
{
    Figures figures;
    figures.date = date;
    for (const QString& table : checkedTables) {
        const SiteFigures::Site site = SiteFigures::read(db, table, date);
        // A site with no record for the date keeps an empty bytes value, which text shows as "No
        // Data".
        figures.sites << SiteLine{site.name, site.dayBytes};
        // The month figures of all checked sites are added into one sum.
        figures.month += site.month;
    }
    return figures;
}

QString MonthSummary(const SiteFigures::MonthSum& month, int mode)
{
    if (mode > 0)
        return SetBytes(month.sum);
    if (month.sum == 0)
        return QStringLiteral("Unavailable");
    // Example: 3,000 bytes over 3 day records gives SetBytes(1000).
    return SetBytes(month.sum / double(month.records));
}

QString text(const Figures& figures)
{
    QString siteLines;
    double dayTotal = 0;
    // withRecord counts only the sites with a record. When no site has one, the total stays 0 and
    // the average is taken as 0 instead of dividing by a count of 0.
    int withRecord = 0;
    for (const SiteLine& site : figures.sites) {
        siteLines += CrLf + site.name + QStringLiteral("    ");
        // A site without a record adds to neither the total nor the count.
        if (!site.bytes) {
            siteLines += QStringLiteral("No Data");
            continue;
        }
        siteLines += SetBytes(*site.bytes);
        dayTotal += *site.bytes;
        ++withRecord;
    }
    // Averaged over the sites that have a record for the date, not over all checked sites.
    const QString dayAverage = SetBytes(dayTotal != 0 ? dayTotal / withRecord : dayTotal);
    // Each site line brings the line end before it: with no site the first line is followed
    // by three empty lines, with sites by two.
    return QStringLiteral("Here is the information for the selected sites on %1.")
               .arg(DataControl::dayText(figures.date)) +
           CrLf + CrLf + siteLines + CrLf + CrLf +
           QStringList{QStringLiteral("Total For This Date Was:  ") + SetBytes(dayTotal),
                       QStringLiteral("Average Data Transferred For This Date Was:  ") + dayAverage,
                       QString(98, QLatin1Char('-')),
                       QStringLiteral("Total Average For This Entire Month Was:  ") +
                           MonthSummary(figures.month, 0),
                       QStringLiteral("Total Data Transferred For This Entire Month Was:  ") +
                           MonthSummary(figures.month, 1)}
               .join(CrLf);
}

} // namespace DayReport
