/*
 * Builds and writes the text file of a check run's figures for a metrics collector. text() reads
 * each site of the run with one query through read(), drops sites whose name repeats and looks up
 * each limit through a LimitOf. It then writes each gauge family as a header and one sample per
 * site, followed by the run's end time, length and site count. settingsLimits() makes such a
 * lookup from the configured limit texts, configuredPath() reads and checks where the file goes,
 * and write() replaces it through a QSaveFile.
 */
#include "app/MetricsFile.h"

#include "app/ExportTarget.h"
#include "app/LimitAlerts.h"
#include "base/Failure.h"
#include "base/SettingsKeys.h"
#include "db/AppSettings.h"
#include "db/Database.h"
#include "history/TransferExport.h"
#include "history/TransferLimits.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <cmath>
#include <sqlite3.h>

namespace MetricsFile {
namespace {

// One site's stored figures, read by one query per table.
struct Figures
{
    // From the table's first row by rowid; empty when the table has no rows.
    QString name;
    // Empty when no row has yesterday's date, which tells a missing day from a day of zero bytes.
    std::optional<qint64> yesterday;
    // Zero when the month has no rows, as SQLite's total() gives 0.0 for none.
    qint64 month = 0;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, because the QByteArray is gone once this function
// returns.
void bindDay(sqlite3_stmt* st, int index, const QDate& day)
{
    const QByteArray text = day.toString(Qt::ISODate).toLatin1();
    sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// One statement a table, as thousands of sites mean thousands of statements to prepare.
Figures read(Database& db, const QString& table, const QDate& today)
{
    // The table name is pasted into the SQL text, where a parameter cannot stand, so it is checked
    // here as well as quoted below.
    if (!Database::isSiteTableName(table))
        db.fail(EngineErrors::InvalidName, QStringLiteral("'%1' is not a site table.").arg(table));
    // The dates are ISO text, so a range of text is a range of days.
    sqlite3_stmt* st = db.statement(
        QStringLiteral("SELECT (SELECT \"SiteName\" FROM %1 ORDER BY rowid LIMIT 1), "
                       "(SELECT count(*) FROM %1 WHERE \"Date\" = ?1), "
                       "(SELECT total(\"Bytes\") FROM %1 WHERE \"Date\" = ?1), "
                       "(SELECT total(\"Bytes\") FROM %1 WHERE \"Date\" BETWEEN ?2 AND ?3)")
            .arg(quoteIdentifier(table)));
    // The month runs from its 1st to the day before the next month's 1st: in February of a leap
    // year ?2 is the 1st and ?3 the 29th.
    const QDate first(today.year(), today.month(), 1);
    // addDays crosses month and year ends, so on the 1st yesterday is the previous month's last
    // day.
    bindDay(st, 1, today.addDays(-1));
    bindDay(st, 2, first);
    bindDay(st, 3, first.addMonths(1).addDays(-1));
    // A SELECT of scalar subqueries without FROM always yields one row, so any other code is an
    // engine error; the statement is reset before reporting it.
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        db.failFromEngine(rc);
    }
    Figures figures;
    // Column 0 is NULL for an empty table; the length is then taken as 0 and the name is empty.
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    figures.name = QString::fromUtf8(name, name ? sqlite3_column_bytes(st, 0) : 0);
    // total() returns a double, rounded to the nearest whole byte; a day is counted only when some
    // row has that date.
    if (sqlite3_column_int64(st, 1) > 0)
        figures.yesterday = std::llround(sqlite3_column_double(st, 2));
    figures.month = std::llround(sqlite3_column_double(st, 3));
    // Reset so the statement can be stepped again for the next table.
    sqlite3_reset(st);
    return figures;
}

// Opens a family with its HELP and TYPE lines; every family written here is a gauge.
void family(QByteArray& out, const char* name, const char* help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += " gauge\n";
}

// Three decimals, millisecond precision: 1.5 gives "1.500".
QByteArray seconds(double value)
{
    return QByteArray::number(value, 'f', 3);
}

} // namespace

// Limit texts that parseLimit rejects are left out, so the lookup finds no limit for those sites.
LimitOf settingsLimits()
{
    QHash<QString, double> limits;
    for (const auto& [site, text] : LimitAlerts::configuredLimits())
        if (const std::optional<double> limit = TransferLimits::parseLimit(text))
            limits.insert(site, *limit);
    // The map is captured by value, so later changes to the settings do not reach this lookup.
    return [limits](const QString& site) -> std::optional<double> {
        const auto found = limits.constFind(site);
        if (found == limits.constEnd())
            return std::nullopt;
        return *found;
    };
}

QByteArray text(Database& db, const Run& run, const QDate& today, const LimitOf& limitOf)
{
    // Gathered first because each family below loops over all sites.
    struct Row
    {
        QByteArray label;
        Figures figures;
        std::optional<double> limit;
        bool stored = false;
    };
    QList<Row> rows;
    rows.reserve(run.sites.size());
    QSet<QString> names;
    // Every site is read; a repeated name is found only after reading, and the first site with it
    // in run order is kept.
    for (const SiteResult& site : run.sites) {
        Figures figures = read(db, site.table, today);
        if (names.contains(figures.name))
            continue;
        names.insert(figures.name);
        // An empty LimitOf gives no site a limit.
        const std::optional<double> limit = limitOf ? limitOf(figures.name) : std::nullopt;
        // The label is built once per site, with a trailing space that separates it from the
        // value.
        rows.append({"{site=" + TransferExport::labelValue(figures.name) + "} ", std::move(figures),
                     limit, site.stored});
    }

    QByteArray out;
    // About a hundred bytes for each of four lines a site.
    out.reserve(rows.size() * 400 + 1024);
    // Writes one family: its header, then a line for each site whose value is not empty. A site
    // without a value is left out of that family only.
    const auto samples = [&](const char* name, const char* help, const auto& value) {
        family(out, name, help);
        for (const Row& row : rows) {
            const std::optional<QByteArray> v = value(row);
            // Metric name, label, value and newline; a month of 1234 bytes ends in " 1234".
            if (v)
                out += name + row.label + *v + '\n';
        }
    };
    samples("tarvo_site_yesterday_bytes", "Bytes the site transferred yesterday, as stored.",
            [](const Row& row) -> std::optional<QByteArray> {
                // No sample when yesterday has no row, while the month sample is always written,
                // zero included.
                if (!row.figures.yesterday)
                    return std::nullopt;
                return QByteArray::number(*row.figures.yesterday);
            });
    samples("tarvo_site_month_bytes", "Bytes the site transferred this month, as stored.",
            [](const Row& row) -> std::optional<QByteArray> {
                return QByteArray::number(row.figures.month);
            });
    samples("tarvo_site_limit_bytes", "The site's monthly transfer limit in bytes.",
            [](const Row& row) -> std::optional<QByteArray> {
                if (!row.limit)
                    return std::nullopt;
                // The limit is a double and is rounded to whole bytes before printing.
                return QByteArray::number(qint64(std::llround(*row.limit)));
            });
    samples("tarvo_site_check_success",
            "1 when the last check run stored the site's day or found it stored, 0 when it "
            "failed.",
            [](const Row& row) -> std::optional<QByteArray> {
                return QByteArray(row.stored ? "1" : "0");
            });
    family(out, "tarvo_last_run_timestamp_seconds", "When the last check run ended, in Unix time.");
    // Milliseconds over 1000 give seconds with a fraction: 1700000000123 ms prints as
    // 1700000000.123.
    out += "tarvo_last_run_timestamp_seconds " +
           seconds(double(run.ended.toMSecsSinceEpoch()) / 1000) + '\n';
    family(out, "tarvo_last_run_duration_seconds", "How long the last check run took.");
    out += "tarvo_last_run_duration_seconds " + seconds(run.durationSeconds) + '\n';
    family(out, "tarvo_sites_checked", "How many ticked sites the last check run checked.");
    // Counts every site of the run, including those dropped for a repeated name.
    out += "tarvo_sites_checked " + QByteArray::number(run.sites.size()) + '\n';
    return out;
}

QString configuredPath()
{
    // A missing setting gives an empty string, meaning no file; surrounding spaces are dropped.
    const QString path = AppSettings::value(QLatin1String(SettingsKeys::MetricsFile), QString())
                             .toString()
                             .trimmed();
    // A relative path is refused, and the message shows at most its first 60 characters.
    if (!path.isEmpty() && !QDir::isAbsolutePath(path))
        throw Failure(QStringLiteral("The setting %1 must be a full path, not %2")
                          .arg(QLatin1String(SettingsKeys::MetricsFile),
                               QDir::toNativeSeparators(path.left(60))));
    return path;
}

void write(const QString& path, const QByteArray& text, const QString& databasePath)
{
    // Each failure message names the file in the platform's separators.
    const auto fail = [&path](const QString& why) {
        return Failure(QStringLiteral("The metrics file %1 could not be written: %2")
                           .arg(QDir::toNativeSeparators(path), why));
    };
    // Never the database, a device or another user's planted link.
    QSaveFile out(ExportTarget::resolve(path, databasePath));
    // Unbuffered: a write the file system refuses fails here, not unnoticed inside commit().
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(out.errorString());
    // Set on the temporary file before writing, so the file that takes the old one's place has
    // mode 0644.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther))
        throw fail(out.errorString());
    // A short write fails like a refused one.
    if (out.write(text) != text.size())
        throw fail(out.errorString());
    // Until commit() succeeds the old file is untouched; after any throw above, the QSaveFile
    // discards its temporary file when it is destroyed.
    if (!out.commit())
        throw fail(out.errorString());
}

} // namespace MetricsFile
