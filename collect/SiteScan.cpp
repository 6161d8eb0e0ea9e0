/*
 * Gathers start-up data for one site table per call. The constructor turns today into ISO day
 * texts once. read binds those texts into a single statement that pairs the table's first record
 * with yesterday's and this month's byte sums. The statement text is built anew for each table,
 * while the four day texts stay in the object for every read.
 */
#include "collect/SiteScan.h"

#include <sqlite3.h>

#include <algorithm>

namespace {
QByteArray isoDay(const QDate& day)
{
    return day.toString(Qt::ISODate).toLatin1();
}

// SQLITE_STATIC makes SQLite use the bytes without copying, so the text must outlive the
// statement's use of it; read passes only the object's own members.
void bindText(sqlite3_stmt* st, int index, const QByteArray& text)
{
    sqlite3_bind_text(st, index, text.constData(), text.size(), SQLITE_STATIC);
}

QString columnText(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}
} // namespace

SiteScan::SiteScan(Database& db, const QDate& today) : m_db(db)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate yesterday = today.addDays(-1);
    m_yesterday = isoDay(yesterday);
    m_first = isoDay(first);
    // The month's last day is the first of next month minus one day, e.g. the 30th in a 30-day
    // month.
    m_last = isoDay(first.addMonths(1).addDays(-1));
    // On the first of a month yesterday lies in the month before: one range of the date index
    // covers both sums.
    m_from = isoDay(std::min(first, yesterday));
}

std::optional<SiteOverview> SiteScan::read(const QString& table)
{
    if (!Database::isSiteTableName(table))
        m_db.fail(EngineErrors::InvalidName,
                  QStringLiteral("'%1' is not a site table.").arg(table));
    // The dates are ISO text, so a range of text is a range of days, as in the totals.
    const QString name = quoteIdentifier(table);
    // The cross join of two one-row subqueries yields one row when the table has a record and none
    // when it is empty, hence the empty optional. total() gives 0.0 rather than NULL when no day
    // matches, and a CASE without ELSE adds nothing for other days.
    sqlite3_stmt* st = m_db.statement(
        QStringLiteral("SELECT s.\"SiteName\", s.\"URL\", s.\"Checked\", d.y, d.m FROM "
                       "(SELECT \"SiteName\", \"URL\", \"Checked\" FROM %1 ORDER BY rowid "
                       "LIMIT 1) AS s, "
                       "(SELECT total(CASE WHEN \"Date\" = ?1 THEN \"Bytes\" END) AS y, "
                       "total(CASE WHEN \"Date\" >= ?2 THEN \"Bytes\" END) AS m FROM %1 "
                       "WHERE \"Date\" BETWEEN ?3 AND ?4) AS d")
            .arg(name));
    bindText(st, 1, m_yesterday);
    bindText(st, 2, m_first);
    // On the first of a month ?3 reaches back to last month's last day. ?2 still keeps those
    // records out of the month sum, and ?1 alone matches yesterday.
    bindText(st, 3, m_from);
    bindText(st, 4, m_last);
    const int rc = sqlite3_step(st);
    std::optional<SiteOverview> site;
    if (rc == SQLITE_ROW) {
        site.emplace();
        site->name = columnText(st, 0);
        site->url = columnText(st, 1);
        // A NULL Checked leaves checked invalid instead of false.
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            site->checked = sqlite3_column_int(st, 2) != 0;
        site->yesterday = sqlite3_column_double(st, 3);
        site->month = sqlite3_column_double(st, 4);
    }
    // The statement is reset before any throw, so it can be stepped again on the next read.
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db.failFromEngine(rc);
    return site;
}
