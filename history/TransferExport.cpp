/*
 * Writes the sites' stored bytes per day or per month as CSV, JSON or OpenMetrics to a device.
 * write() walks the site numbers in list order and reads each site's first record for its name,
 * address and ticked box. It then streams each period's total through readPeriods() into a Sink,
 * which buffers the output and hands it to the device in pieces of at least 64 KiB. Escaping
 * helpers shape each text for its format. A database failure surfaces through failFromEngine, and
 * a write failure as a Failure.
 */
#include "history/TransferExport.h"

#include "base/Failure.h"
#include "db/SiteDatabase.h"

#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <sqlite3.h>

namespace TransferExport {
namespace {

// Collects output and hands it to the device in large pieces.
class Sink
{
public:
    // Reserving a little past Chunk lets the append that crosses the threshold usually fit before
    // flush() empties the buffer.
    explicit Sink(QIODevice& out) : m_out(out) { m_buffer.reserve(Chunk + 4096); }
    ~Sink() = default;
    Sink& operator<<(const QByteArray& bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= Chunk)
            flush();
        return *this;
    }
    Sink& operator<<(const char* text)
    {
        // Wraps the C string without copying it; the overload above appends its bytes to the
        // buffer.
        return *this << QByteArray::fromRawData(text, qstrlen(text));
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short or failed write throws with the device's error text and leaves the buffer as it
        // was.
        if (m_out.write(m_buffer) != m_buffer.size())
            throw Failure(
                QStringLiteral("The export could not be written: %1").arg(m_out.errorString()));
        m_buffer.clear();
    }

private:
    // 64 KiB: the device is written once the buffer holds at least this much.
    static constexpr qsizetype Chunk = 1 << 16;
    QIODevice& m_out;
    QByteArray m_buffer;
};

struct Site
{
    QString table;
    QString name;
    QString address;
    bool checked = false;
};

QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    // A NULL column gives a null QString; the byte count bounds the text to its stored length.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// The site record is the first record of the site's table.
bool readSite(Database& db, Site& site)
{
    // The table name is spliced into the SQL, so it is quoted as an identifier. Only the first
    // record by rowid is read.
    sqlite3_stmt* st =
        db.statement(QStringLiteral("SELECT \"SiteName\", \"URL\", \"Checked\" FROM %1 ORDER BY "
                                    "rowid LIMIT 1")
                         .arg(quoteIdentifier(site.table)));
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        site.name = columnText(st, 0);
        site.address = columnText(st, 1);
        site.checked = sqlite3_column_int(st, 2) != 0;
    }
    // The statement is reset before any failure is reported, so it is left ready for its next use
    // even if failFromEngine throws.
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db.failFromEngine(rc);
    // An empty table (SQLITE_DONE) gives false, and callers skip that site.
    return rc == SQLITE_ROW;
}

// Calls `row` with each period (a day or a month as ISO text) and its bytes, in order.
template <typename Row>
void readPeriods(Database& db, const QString& table, const Options& options, Row&& row)
{
    // Months are the first seven characters of the ISO date, so YYYY-MM-DD groups as YYYY-MM.
    const QString period = options.per == Per::Day ? QStringLiteral("\"Date\"")
                                                   : QStringLiteral("substr(\"Date\", 1, 7)");
    sqlite3_stmt* st = db.statement(
        QStringLiteral("SELECT %1, total(\"Bytes\") FROM %2 WHERE \"Date\" BETWEEN ?1 AND ?2 "
                       "GROUP BY 1 ORDER BY 1")
            .arg(period, quoteIdentifier(table)));
    // ISO date text sorts like the dates themselves, so BETWEEN on the text selects the range with
    // both ends included.
    const QByteArray from = options.from.toString(Qt::ISODate).toLatin1();
    const QByteArray to = options.to.toString(Qt::ISODate).toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the bound bytes, so the local arrays need not outlive the
    // binding.
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    int rc;
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // total() always returns a floating-point sum, so it is rounded to the nearest whole
            // byte before being written as decimal text.
            row(QByteArray(text ? text : "", sqlite3_column_bytes(st, 0)),
                QByteArray::number(qint64(std::llround(sqlite3_column_double(st, 1)))));
        }
    } catch (...) {
        sqlite3_reset(st);
        throw;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        db.failFromEngine(rc);
}

} // namespace

QDate defaultFrom(const QDate& today)
{
    // The first of today's month, moved one month back; for a day in March this gives 1 February.
    return QDate(today.year(), today.month(), 1).addMonths(-1);
}

QDate defaultTo(const QDate& today)
{
    // The day before the first of today's month, which is the last day of the previous month; for
    // a day in March this gives the last day of February.
    return QDate(today.year(), today.month(), 1).addDays(-1);
}

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // A spreadsheet runs a cell that begins like this as a formula; with an apostrophe before
    // it the cell is shown as the text it is.
    static constexpr char FormulaStarts[] = {'=', '+', '-', '@', '\t', '\r'};
    // For example, =1+1 is written as "'=1+1", including the double quotes.
    const bool formula =
        !bytes.isEmpty() && std::find(std::begin(FormulaStarts), std::end(FormulaStarts),
                                      bytes.front()) != std::end(FormulaStarts);
    if (!formula && !bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
        !bytes.contains('\n'))
        return bytes;
    // Inner quotes are doubled as RFC 4180 requires, so a"b becomes "a""b".
    bytes.replace("\"", "\"\"");
    return (formula ? "\"'" : "\"") + bytes + '"';
}

QByteArray jsonString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray quoted;
    quoted.reserve(bytes.size() + 2);
    quoted += '"';
    for (const char c : bytes) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                quoted += "\\u00";
                quoted +=
                    QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

QByteArray labelValue(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes are escaped first, so the backslashes added for quotes and line feeds are not
    // doubled again.
    bytes.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
    return '"' + bytes + '"';
}

namespace {

// 1 January 1970, where Unix time begins, as a Julian day.
constexpr qint64 UnixEpochDay = 2440588;

// Options is taken by value, so forcing per-day output does not change the caller's options.
void writeOpenMetrics(Database& db, Options options, Sink& sink)
{
    options.per = Per::Day;
    sink << "# HELP tarvo_site_day_bytes Bytes the site transferred on the day, as stored.\n"
            "# TYPE tarvo_site_day_bytes gauge\n";
    QSet<QString> written;
    // Names are recorded only after the ticked-box filter, so a skipped unticked site does not
    // block a later site with the same name. The first written site of a name wins.
    for (const int number : SiteDatabase::siteNumbers(db)) {
        Site site;
        site.table = SiteDatabase::siteTableName(number);
        if (!readSite(db, site) || (options.checkedOnly && !site.checked) ||
            written.contains(site.name))
            continue;
        written.insert(site.name);
        const QByteArray lead = "tarvo_site_day_bytes{site=" + labelValue(site.name) + "} ";
        readPeriods(
            db, site.table, options, [&](const QByteArray& period, const QByteArray& bytes) {
                const QDate day = QDate::fromString(QString::fromLatin1(period), Qt::ISODate);
                // A period that is not a valid ISO date is dropped rather than written with a
                // wrong timestamp.
                if (!day.isValid())
                    return;
                // Days since the epoch times 86400 gives the day's start in seconds; Julian day
                // 2440589 gives 86400.
                sink << lead << bytes << " "
                     << QByteArray::number((day.toJulianDay() - UnixEpochDay) * 86400) << "\n";
            });
    }
    // OpenMetrics requires this line to end the exposition.
    sink << "# EOF\n";
}

} // namespace

void write(Database& db, const Options& options, QIODevice& out)
{
    Sink sink(out);
    if (options.format == Format::OpenMetrics) {
        writeOpenMetrics(db, options, sink);
        // Sink's destructor does not flush, so without this call the last bytes below Chunk would
        // be lost.
        sink.flush();
        return;
    }
    const bool daily = options.per == Per::Day;
    const bool csv = options.format == Format::Csv;
    if (csv) {
        sink << (daily ? "site,address,date,bytes\r\n" : "site,address,month,bytes\r\n");
    } else {
        sink << "{\"from\":\"" << options.from.toString(Qt::ISODate).toLatin1() << "\",\"to\":\""
             << options.to.toString(Qt::ISODate).toLatin1() << "\",\"per\":\""
             << (daily ? "day" : "month") << "\",\"sites\":[";
    }
    bool firstSite = true;
    for (const int number : SiteDatabase::siteNumbers(db)) {
        Site site;
        site.table = SiteDatabase::siteTableName(number);
        if (!readSite(db, site) || (options.checkedOnly && !site.checked))
            continue;
        if (csv) {
            const QByteArray lead = csvField(site.name) + ',' + csvField(site.address) + ',';
            readPeriods(
                db, site.table, options, [&](const QByteArray& period, const QByteArray& bytes) {
                    // Every CSV row repeats the site's name and address; the lead is built once
                    // per site.
                    sink << lead << csvField(QString::fromUtf8(period)) << "," << bytes << "\r\n";
                });
            continue;
        }
        // The comma comes before every site except the first, and firstRow does the same for a
        // site's rows, so the JSON has no trailing commas.
        sink << (firstSite ? "\n{\"site\":" : ",\n{\"site\":") << jsonString(site.name)
             << ",\"address\":" << jsonString(site.address)
             << (daily ? ",\"days\":[" : ",\"months\":[");
        firstSite = false;
        bool firstRow = true;
        const char* key = daily ? "{\"date\":" : "{\"month\":";
        readPeriods(
            db, site.table, options, [&](const QByteArray& period, const QByteArray& bytes) {
                sink << (firstRow ? "" : ",") << key << jsonString(QString::fromUtf8(period))
                     << ",\"bytes\":" << bytes << "}";
                firstRow = false;
            });
        sink << "]}";
    }
    if (!csv)
        sink << "\n]}\n";
    // This flush is needed for the same reason as in the OpenMetrics path: anything still buffered
    // is written only here.
    sink.flush();
}

} // namespace TransferExport
