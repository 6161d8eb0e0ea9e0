#pragma once

#include "db/Database.h"

class DataControl;

#include <QList>
#include <QString>

// The schema of the site database: the System table of preferences and one table a site.
namespace SiteDatabase {

inline QString siteTableName(int number)
{
    return QStringLiteral("Site%1").arg(number);
}
// The site number of a table name such as "Site12", or 0 for any other name.
int siteNumber(const QString& table);

// The fields of a new site table; every installation but an Admin one adds Login and Pass.
QList<FieldDef> siteTableFields(bool withLogin);
// True for every installation type but "Admin", whose sites share the System login: a
// missing or unknown type is a per-site installation.
bool hasSiteLogins(const QString& installType);
// The site's own Login and Pass fields; tables made while no installation type was set lack
// them.
QList<FieldDef> siteLoginFields();
bool hasLoginFields(DataControl& data);
// Adds Login and Pass to a site table that lacks them, in one transaction. The cursor is
// selected on the table afterwards.
void addMissingLoginFields(DataControl& data, const QString& table);
QList<FieldDef> systemTableFields();

// True when the database holds the table; an empty name counts as present and any failure
// of the look-up as absent.
bool TableExists(Database& db, const QString& name);

// The number of site tables; other tables are never counted.
int siteCount(Database& db);
// The site numbers in use, ascending.
QList<int> siteNumbers(Database& db);
// The smallest number from 1 to count + 1 whose table does not exist.
int firstFreeSiteNumber(Database& db);

// Makes a new installation's database: System with its one record and no site table. The
// file must not exist yet; it is created readable by its owner only.
void createNewDatabase(const QString& path, const QString& password);

} // namespace SiteDatabase
