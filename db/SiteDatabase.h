#pragma once

#include "db/Database.h"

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

// The fields of a new site table; a User installation adds Login and Pass.
QList<FieldDef> siteTableFields(bool withLogin);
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
