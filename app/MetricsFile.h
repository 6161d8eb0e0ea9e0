#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Database;

// The figures of the last check run for Prometheus: a file in the text exposition format
// (0.0.4) that node_exporter's textfile collector serves on every scrape. It holds the
// checked sites' stored bytes, their limits and whether the run got their day, and the run's
// time, length and size. Site names are the only outside text in it, each an escaped label.
namespace MetricsFile {

struct SiteResult
{
    // The site's table, such as "Site1".
    QString table;
    // The run stored the day or found it stored already.
    bool stored = false;
};

struct Run
{
    // The checked sites of the run, in list order.
    QList<SiteResult> sites;
    QDateTime ended;
    double durationSeconds = 0;
};

// A site's monthly limit in bytes, by its name; none when it has none.
using LimitOf = std::function<std::optional<double>(const QString& site)>;

// The limits as the system-scope settings give them; those that cannot be read count as none
// (the limit alerts report them).
LimitOf settingsLimits();

// The file's text: yesterday's and this month's bytes as of `today`. A site whose name an
// earlier site already has is left out, as its samples could not be told apart. Throws
// EngineError when a site table cannot be read.
QByteArray text(Database& db, const Run& run, const QDate& today, const LimitOf& limitOf);

// "Metrics File" of the system-scope settings; empty when there is none. Throws Failure when
// it is not a full path.
QString configuredPath();

// Replaces the file at `path` with `text` at once (a temporary file in the same folder, then
// a rename), readable by everyone (0644) so that the collector's user can read it. The old
// file stays whole when anything fails. Throws Failure naming the file.
void write(const QString& path, const QByteArray& text, const QString& databasePath);

} // namespace MetricsFile
