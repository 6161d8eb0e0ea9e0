/*
 * Reads a site table's figures with one SQL statement: whether the table has any record, the first
 * record's SiteName, the Bytes of the first record dated `day`, and the sum and count of the
 * records dated in its calendar month. Dates are bound as ISO text, so BETWEEN selects whole days
 * by text order.
 */
#include "history/SiteFigures.h"

#include <sqlite3.h>

namespace SiteFigures {

namespace {
void bindDay(sqlite3_stmt* st, int index, const QDate& day)
{
    const QByteArray text = day.toString(Qt::ISODate).toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `text` is destroyed
    // when bindDay returns.
    sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}
} // namespace

Site read(Database& db, const QString& table, const QDate& day)
{
    if (!Database::isSiteTableName(table))
        db.fail(EngineErrors::InvalidName, QStringLiteral("'%1' is not a site table.").arg(table));
    // Dates are stored as ISO text, so a range of text is a range of days.
    const QString t = quoteIdentifier(table);
    sqlite3_stmt* st = db.statement(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1), "
                       "(SELECT \"SiteName\" FROM %1 ORDER BY rowid LIMIT 1), "
                       "(SELECT ifnull(\"Bytes\", 0) FROM %1 WHERE \"Date\" = ?1 "
                       "ORDER BY rowid LIMIT 1), "
                       "(SELECT total(\"Bytes\") FROM %1 WHERE \"Date\" BETWEEN ?2 AND ?3), "
                       "(SELECT count(*) FROM %1 WHERE \"Date\" BETWEEN ?2 AND ?3)")
            .arg(t));
    const QDate first(day.year(), day.month(), 1);
    bindDay(st, 1, day);
    bindDay(st, 2, first);
    // The month's last day is the first of the next month less one day, so February of a common
    // year ends on its 28th.
    bindDay(st, 3, first.addMonths(1).addDays(-1));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        // The statement is reset before failing so that it is left ready for the next step.
        sqlite3_reset(st);
        db.failFromEngine(rc);
    }
    const bool hasSiteRecord = sqlite3_column_int(st, 0) != 0;
    Site site;
    site.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    // The ifnull turns a dated record with no Bytes into 0, so NULL here only means that no record
    // has that date.
    if (sqlite3_column_type(st, 2) != SQLITE_NULL)
        site.dayBytes = sqlite3_column_double(st, 2);
    // total() gives 0.0 rather than NULL when no record falls in the month.
    site.month.sum = sqlite3_column_double(st, 3);
    site.month.records = sqlite3_column_int64(st, 4);
    sqlite3_reset(st);
    // This check comes after the reset, so the statement is released before failing on an empty
    // table.
    if (!hasSiteRecord)
        db.fail(EngineErrors::NoCurrentRecord,
                QStringLiteral("No current record: table '%1' holds no site record.").arg(table));
    return site;
}

} // namespace SiteFigures
