/*
 * Turns the stored sites into SiteCsv records. readSites walks the site numbers, reads each
 * table's site record through the shared DataControl cursor into a StoredSite and puts the cursor
 * back with reset; write then emits the header and one record per site in header's column order.
 * SiteImport uses readSites as well, to find the names and addresses already stored.
 */
#include "app/SiteExport.h"

#include "app/SiteCsv.h"
#include "base/Failure.h"
#include "db/DataControl.h"
#include "db/SiteDatabase.h"

#include <QIODevice>

namespace SiteExport {
namespace {

// A field the table lacks gives a null text instead of asking the cursor for it.
QString text(const DataControl& data, const QString& field)
{
    return data.hasField(field) ? data.field(field).toString() : QString();
}

void put(QIODevice& out, const QByteArray& bytes)
{
    // A short write fails as well as -1, so a full device never ends with a silently cut file.
    if (out.write(bytes) != bytes.size())
        throw Failure(QStringLiteral("cannot write: %1").arg(out.errorString()));
}

} // namespace

QList<StoredSite> readSites(Database& db, DataControl& data)
{
    QList<StoredSite> sites;
    for (const int number : SiteDatabase::siteNumbers(db)) {
        StoredSite site;
        site.table = SiteDatabase::siteTableName(number);
        data.selectTable(site.table);
        // eof right after selectTable means the table has no record, so it names no site and is
        // left out.
        if (data.eof())
            continue;
        site.name = text(data, QStringLiteral("SiteName"));
        site.url = text(data, QStringLiteral("URL"));
        site.indiv = text(data, QStringLiteral("Indiv"));
        site.login = text(data, QStringLiteral("Login"));
        site.password = text(data, QStringLiteral("Pass"));
        const QVariant checked = data.field(QStringLiteral("Checked"));
        // A missing Checked field counts as not ticked, unlike StoredSite's default of true.
        site.checked = checked.isValid() && checked.toBool();
        sites << site;
    }
    // The cursor leaves the last site's table, so a later command does not act on it unasked.
    data.reset();
    return sites;
}

QStringList header(Columns columns)
{
    QStringList names{QStringLiteral("name"), QStringLiteral("url"), QStringLiteral("admin_url")};
    if (columns.login)
        names << QStringLiteral("login");
    if (columns.password)
        names << QStringLiteral("password");
    // checked is always last; write adds the optional columns to each row in this same order.
    return names << QStringLiteral("checked");
}

void write(Database& db, DataControl& data, Columns columns, QIODevice& out)
{
    // All sites are read before any byte is written, so a database error throws before the device
    // holds part of a file.
    const QList<StoredSite> sites = readSites(db, data);
    put(out, SiteCsv::writeRecord(header(columns)));
    for (const StoredSite& site : sites) {
        QStringList fields{site.name, site.url, site.indiv};
        if (columns.login)
            fields << site.login;
        if (columns.password)
            fields << site.password;
        // Written as "1" or "0", the only tick values SiteImport accepts besides empty.
        fields << (site.checked ? QStringLiteral("1") : QStringLiteral("0"));
        put(out, SiteCsv::writeRecord(fields));
    }
}

} // namespace SiteExport
