/*
 * Reads a site table's stored bytes per day with one grouped query and builds on them: the month
 * and year views of Period, the month-end estimate and the day the limit is passed, and an
 * estimate over several sites for the total's tool tip. Period::month and Period::year fill the
 * bars, the total, the count of days with data and the largest day once; the text methods and
 * runningTotal only read these. A bar with no readable record stays an empty optional, which keeps
 * "No Data" apart from a day that transferred zero bytes.
 */
#include "history/SiteHistory.h"

#include "collect/SetBytes.h"
#include "db/DataControl.h"
#include "history/MonthGraph.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace SiteHistory {

namespace {
void bindDay(sqlite3_stmt* st, int index, const QDate& day)
{
    const QByteArray text = day.toString(Qt::ISODate).toLatin1();
    sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

QString plainNumber(double bytes)
{
    // The C locale with 'f' and the shortest digits gives no group separators and no exponent, so
    // copied numbers paste as plain numbers whatever the user's locale.
    return QLocale::c().toString(bytes, 'f', QLocale::FloatingPointShortest);
}
} // namespace

QList<Day> days(Database& db, const QString& table, const QDate& first, const QDate& last)
{
    if (!Database::isSiteTableName(table))
        db.fail(EngineErrors::InvalidName, QStringLiteral("'%1' is not a site table.").arg(table));
    // Dates are ISO text, so a range of text is a range of days and the index serves it; the
    // grouping walks the same index. Older files may hold text or negative counts in Bytes.
    sqlite3_stmt* st = db.statement(QStringLiteral("SELECT \"Date\", total(\"Bytes\") FROM %1 "
                                                   "WHERE \"Date\" BETWEEN ?1 AND ?2 "
                                                   "AND typeof(\"Bytes\") IN ('integer', 'real') "
                                                   "AND \"Bytes\" BETWEEN 0 AND ?3 "
                                                   "GROUP BY \"Date\" ORDER BY \"Date\"")
                                        .arg(quoteIdentifier(table)));
    bindDay(st, 1, first);
    bindDay(st, 2, last);
    // The upper bound leaves out records beyond LargestByteCount, just as the lower bound leaves
    // out negative ones.
    sqlite3_bind_double(st, 3, LargestByteCount);
    QList<Day> result;
    int rc;
    // The query groups by Date, so each row is one distinct date with its records' bytes added up.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QDate date = QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        // "2026-02-30" and the like sort inside the range but are no day.
        if (date.isValid() && date >= first && date <= last)
            result.append({date, sqlite3_column_double(st, 1)});
    }
    sqlite3_reset(st);
    // Any end other than SQLITE_DONE fails after the reset, even when rows were already read.
    if (rc != SQLITE_DONE)
        db.failFromEngine(rc);
    return result;
}

std::optional<double> estimate(double sum, int daysWithData, int daysInMonth)
{
    if (daysWithData <= 0)
        return std::nullopt;
    // 300 bytes over 3 days with data in a 30-day month give 300 / 3 * 30 = 3000.
    return sum / daysWithData * daysInMonth;
}

std::optional<QDate> passDay(double sum, int daysWithData, const QDate& today, double limit)
{
    const std::optional<double> end = estimate(sum, daysWithData, today.daysInMonth());
    // An estimate at or below the limit gives no day, as does a month with no records.
    if (!end || *end <= limit)
        return std::nullopt;
    const double pace = sum / daysWithData;
    // At a pace of 100 a day, a limit of 2050 is passed on day ceil(20.5) = 21; if today is
    // already day 25, the clamp gives today.
    const int day = std::clamp(int(std::ceil(limit / pace)), today.day(), today.daysInMonth());
    return QDate(today.year(), today.month(), day);
}

Period Period::month(Database& db, const QString& table, const QDate& day)
{
    Period p;
    p.m_kind = Kind::Days;
    p.m_first = QDate(day.year(), day.month(), 1);
    p.m_last = p.m_first.addMonths(1).addDays(-1);
    // There is one empty slot per day; only the days that come back from days() get a value.
    p.m_bars.resize(day.daysInMonth());
    for (const Day& d : days(db, table, p.m_first, p.m_last))
        p.m_bars[d.date.day() - 1] = d.bytes;
    for (int i = 0; i < p.m_bars.size(); ++i) {
        // Only empty slots are skipped, so a recorded day of zero bytes still counts as a day with
        // data.
        if (!p.m_bars.at(i))
            continue;
        const double bytes = *p.m_bars.at(i);
        p.m_total += bytes;
        ++p.m_daysWithData;
        // The strict comparison keeps the earliest of several equally large days.
        if (!p.m_largest || bytes > p.m_largest->bytes)
            p.m_largest = Day{p.m_first.addDays(i), bytes};
    }
    return p;
}

Period Period::year(Database& db, const QString& table, int year)
{
    Period p;
    p.m_kind = Kind::Months;
    p.m_first = QDate(year, 1, 1);
    p.m_last = QDate(year, 12, 31);
    p.m_bars.resize(12);
    for (const Day& d : days(db, table, p.m_first, p.m_last)) {
        std::optional<double>& bar = p.m_bars[d.date.month() - 1];
        // value_or(0) starts a month's bar from zero at its first stored day, then adds every
        // later day to it.
        bar = bar.value_or(0) + d.bytes;
        p.m_total += d.bytes;
        // In the year view this counts days, not months, and the largest entry is the largest
        // single day.
        ++p.m_daysWithData;
        if (!p.m_largest || d.bytes > p.m_largest->bytes)
            p.m_largest = d;
    }
    return p;
}

QDate Period::barDate(int index) const
{
    return m_kind == Kind::Days ? m_first.addDays(index) : m_first.addMonths(index);
}

QString Period::barLabel(int index) const
{
    const QDate date = barDate(index);
    if (m_kind == Kind::Days)
        return DataControl::dayText(date);
    return MonthGraph::monthName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
}

QList<double> Period::runningTotal() const
{
    QList<double> line;
    if (m_kind != Kind::Days)
        return line;
    // The line stops at the last day with data, so the days still to come in the current month are
    // not drawn as flat points.
    qsizetype lastWithData = -1;
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        if (m_bars.at(i))
            lastWithData = i;
    }
    double sum = 0;
    for (qsizetype i = 0; i <= lastWithData; ++i) {
        // A day without data inside the line adds zero and keeps the line level.
        sum += m_bars.at(i).value_or(0);
        line << sum;
    }
    return line;
}

std::optional<double> Period::estimate(const QDate& today) const
{
    // Only a Days period that contains `today` has an estimate; every other period gives none.
    if (m_kind != Kind::Days || today < m_first || today > m_last)
        return std::nullopt;
    return SiteHistory::estimate(m_total, m_daysWithData, m_first.daysInMonth());
}

QString Period::totalText() const
{
    return QStringLiteral("Total: %1").arg(SetBytes(m_total));
}

QString Period::daysText() const
{
    return QStringLiteral("Days with data: %1 of %2")
        .arg(m_daysWithData)
        .arg(m_first.daysTo(m_last) + 1);
}

QString Period::largestText() const
{
    if (!m_largest)
        return QStringLiteral("Largest day: No Data");
    return QStringLiteral("Largest day: %1, %2")
        .arg(DataControl::dayText(m_largest->date), SetBytes(m_largest->bytes));
}

QString Period::estimateText(const QDate& today) const
{
    // Other periods give the empty text, while the month of `today` with no records gives the
    // "none" text.
    if (m_kind != Kind::Days || today < m_first || today > m_last)
        return QString();
    const std::optional<double> end = estimate(today);
    if (!end)
        return QStringLiteral("Estimate for the month: none, no record this month yet");
    return QStringLiteral("Estimate for the month: %1 at this pace").arg(SetBytes(*end));
}

QString Period::copyText() const
{
    QString text;
    for (int i = 0; i < m_bars.size(); ++i) {
        text += barLabel(i) + QLatin1Char('\t') +
                (m_bars.at(i) ? plainNumber(*m_bars.at(i)) : QStringLiteral("No Data")) +
                QLatin1Char('\n');
    }
    return text;
}

std::optional<double> estimateOfSites(Database& db, const QStringList& tables, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    std::optional<double> sum;
    for (const QString& table : tables) {
        // An exception derived from std::exception while reading one table skips only that table,
        // and the loop goes on to the rest.
        try {
            double bytes = 0;
            const QList<Day> stored = days(db, table, first, last);
            for (const Day& d : stored)
                bytes += d.bytes;
            // days() gives one entry per date, so its size is the number of days with data.
            if (const auto end = estimate(bytes, int(stored.size()), today.daysInMonth()))
                sum = sum.value_or(0) + *end;
        } catch (const std::exception&) {
            // The month's total tells of a table that cannot be read; the tip adds nothing.
        }
    }
    return sum;
}

QString estimateToolTip(const std::optional<double>& estimate)
{
    if (!estimate)
        return QStringLiteral("No estimate for the month's end: no record this month yet.");
    return QStringLiteral("Estimate for the month's end at this pace: %1").arg(SetBytes(*estimate));
}

} // namespace SiteHistory
