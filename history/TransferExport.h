#pragma once

#include "db/Database.h"

#include <QDate>
#include <QString>

class QIODevice;

// The stored days of the sites written out for spreadsheets and billing: CSV (RFC 4180,
// UTF-8) or JSON, per day or per month, over a range of days; or, for loading the history into
// Prometheus, OpenMetrics with one sample a stored day. Rows are streamed as they are read, so
// memory does not grow with the range.
namespace TransferExport {

enum class Format
{
    Csv,
    Json,
    // tarvo_site_day_bytes{site="…"} BYTES TIMESTAMP, each site's days in order, the timestamp
    // the day's start in UTC; per day only. A site whose name an earlier site already has is
    // left out, as two series of one name could not be told apart.
    OpenMetrics
};

enum class Per
{
    Day,
    Month
};

struct Options
{
    QDate from;
    QDate to;
    Format format = Format::Csv;
    Per per = Per::Day;
    // Only the sites whose box is ticked, as checks and totals take them.
    bool checkedOnly = true;
};

// The last full month before `today`.
QDate defaultFrom(const QDate& today);
QDate defaultTo(const QDate& today);

// Writes every site in list order. Throws EngineError when the database fails and Failure
// when the device cannot be written.
void write(Database& db, const Options& options, QIODevice& out);

// A JSON string literal of the text, quotes included.
QByteArray jsonString(const QString& text);
// A CSV text field, quoted when it has to be. Text that a spreadsheet would take for a formula
// (beginning with =, +, -, @, a tab or a carriage return) is written quoted after an
// apostrophe, so that it shows as text; JSON keeps every text as it is.
QByteArray csvField(const QString& text);
// A label value of the Prometheus text formats, quotes included: backslash, double quote and
// line feed escaped, everything else as UTF-8.
QByteArray labelValue(const QString& text);

} // namespace TransferExport
