/*
 * Sums the Bytes column over a date range across many site tables, one statement per table; month
 * and yesterday only turn today into the range they cover.
 */
#include "collect/Totals.h"

#include <sqlite3.h>

namespace Totals {

double between(Database& db, const QStringList& tables, const QDate& first, const QDate& last)
{
    // ISO day texts sort as the days do, so BETWEEN on the stored text selects the range with both
    // ends included.
    const QByteArray from = first.toString(Qt::ISODate).toLatin1();
    const QByteArray to = last.toString(Qt::ISODate).toLatin1();
    double sum = 0;
    for (const QString& table : tables) {
        if (!Database::isSiteTableName(table))
            db.fail(EngineErrors::InvalidName,
                    QStringLiteral("'%1' is not a site table.").arg(table));
        // The dates are ISO text, so a range of text is a range of days.
        sqlite3_stmt* st = db.statement(
            QStringLiteral("SELECT total(\"Bytes\") FROM %1 WHERE \"Date\" BETWEEN ?1 AND ?2")
                .arg(quoteIdentifier(table)));
        // SQLITE_TRANSIENT has SQLite copy the text, so the binding does not depend on the arrays'
        // lifetime.
        sqlite3_bind_text(st, 1, from.constData(), from.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.constData(), to.size(), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        // total() returns one row holding 0.0 when no record falls in range, so such a table adds
        // nothing. Any result other than a row fails after the reset.
        if (rc == SQLITE_ROW)
            sum += sqlite3_column_double(st, 0);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW)
            db.failFromEngine(rc);
    }
    return sum;
}

double month(Database& db, const QStringList& tables, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    // The range runs from the first to the last day of today's month, e.g. the 1st to the 31st in
    // a 31-day month.
    return between(db, tables, first, first.addMonths(1).addDays(-1));
}

double yesterday(Database& db, const QStringList& tables, const QDate& today)
{
    const QDate day = today.addDays(-1);
    return between(db, tables, day, day);
}

} // namespace Totals
