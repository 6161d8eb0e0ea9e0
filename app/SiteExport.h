#pragma once

#include <QList>
#include <QString>

class DataControl;
class Database;
class QIODevice;

// The site list written as CSV, the form the import reads: one row a site in number order with
// its name, address, admin page, login (per-site installations) and tick, and its password only
// when asked for.
namespace SiteExport {

// A site as its site record holds it; empty texts where a field is null or missing.
struct StoredSite
{
    QString table;
    QString name;
    QString url;
    QString indiv;
    QString login;
    QString password;
    bool checked = true;
};

// Every site with its site record, in number order; a table without one names no site.
// Throws EngineError.
QList<StoredSite> readSites(Database& db, DataControl& data);

struct Columns
{
    bool login = false;
    bool password = false;
};
// The header's column names for those columns.
QStringList header(Columns columns);

// Writes the header and the sites. Throws EngineError when the database fails and Failure
// when the device cannot be written.
void write(Database& db, DataControl& data, Columns columns, QIODevice& out);

} // namespace SiteExport
