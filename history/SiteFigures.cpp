#include "history/SiteFigures.h"

#include <sqlite3.h>

namespace SiteFigures {

namespace {
QString checkedTable(Database& db, const QString& table)
{
    if (!Database::isSiteTableName(table))
        db.fail(EngineErrors::InvalidName, QStringLiteral("'%1' is not a site table.").arg(table));
    return quoteIdentifier(table);
}

QByteArray isoDay(const QDate& day)
{
    return day.toString(Qt::ISODate).toLatin1();
}

void bindDay(sqlite3_stmt* st, int index, const QByteArray& day)
{
    sqlite3_bind_text(st, index, day.constData(), int(day.size()), SQLITE_TRANSIENT);
}

// Steps a statement that gives at most one row; false when it gave none.
bool stepOnce(Database& db, sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(st);
        db.failFromEngine(rc);
    }
    return rc == SQLITE_ROW;
}
} // namespace

QString siteName(Database& db, const QString& table)
{
    sqlite3_stmt* st =
        db.statement(QStringLiteral("SELECT \"SiteName\" FROM %1 ORDER BY rowid LIMIT 1")
                         .arg(checkedTable(db, table)));
    if (!stepOnce(db, st)) {
        sqlite3_reset(st);
        db.fail(EngineErrors::NoCurrentRecord,
                QStringLiteral("No current record: table '%1' holds no site record.").arg(table));
    }
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    return name;
}

std::optional<double> dayBytes(Database& db, const QString& table, const QDate& day)
{
    sqlite3_stmt* st = db.statement(
        QStringLiteral(
            "SELECT ifnull(\"Bytes\", 0) FROM %1 WHERE \"Date\" = ?1 ORDER BY rowid LIMIT 1")
            .arg(checkedTable(db, table)));
    bindDay(st, 1, isoDay(day));
    std::optional<double> bytes;
    if (stepOnce(db, st))
        bytes = sqlite3_column_double(st, 0);
    sqlite3_reset(st);
    return bytes;
}

MonthSum month(Database& db, const QString& table, const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    // Dates are stored as ISO text, so a range of text is a range of days.
    sqlite3_stmt* st = db.statement(
        QStringLiteral("SELECT total(\"Bytes\"), count(*) FROM %1 WHERE \"Date\" BETWEEN ?1 AND ?2")
            .arg(checkedTable(db, table)));
    bindDay(st, 1, isoDay(first));
    bindDay(st, 2, isoDay(first.addMonths(1).addDays(-1)));
    MonthSum result;
    if (stepOnce(db, st)) {
        result.sum = sqlite3_column_double(st, 0);
        result.records = sqlite3_column_int64(st, 1);
    }
    sqlite3_reset(st);
    return result;
}

} // namespace SiteFigures
