/*
 * Adds the demo appliance's sites to a site database. It first collects the URL field of each
 * existing site table. Each demo site whose statistics URL is not among them gets a new table and
 * one row, written inside its own Transaction. In an Admin installation whose System login or
 * password still reads "Blank", the demo credentials are then stored as well.
 */
#include "DemoSites.h"

#include "DemoAppliance.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/DatabaseKeys.h"
#include "db/SiteDatabase.h"

#include <QSet>

int addDemoSites(const DemoAppliance& appliance, const QString& databaseFile)
{
    Database db;
    db.open(databaseFile, DatabaseKeys::connectString(databaseFile));
    DataControl data(db);
    const QString installType = AppSettings::installType();

    QSet<QString> listed;
    // The set of listed URLs is what makes repeated runs skip sites that were already added.
    for (const int n : SiteDatabase::siteNumbers(db)) {
        data.selectTable(SiteDatabase::siteTableName(n));
        listed.insert(data.field(QStringLiteral("URL")).toString());
    }

    int added = 0;
    for (const DemoSite& site : DemoAppliance::sites()) {
        const QString url = appliance.url(DemoAppliance::statsPath(site));
        if (listed.contains(url))
            continue;
        Transaction work(db);
        // The free table number is looked up again on each pass, because the previous pass has
        // just used one.
        const QString table = SiteDatabase::siteTableName(SiteDatabase::firstFreeSiteNumber(db));
        // The Login and Pass fields exist only when the installation type keeps site logins, so
        // the table layout and the fields written below both depend on it.
        const bool withLogin = SiteDatabase::hasSiteLogins(installType);
        db.createTable(table, SiteDatabase::siteTableFields(withLogin));
        data.selectTable(table);
        data.addNew();
        data.setField(QStringLiteral("SiteName"), site.name);
        data.setField(QStringLiteral("URL"), url);
        data.setField(QStringLiteral("Checked"), true);
        // Indiv holds the appliance's index page URL.
        data.setField(QStringLiteral("Indiv"), appliance.url(QStringLiteral("/")));
        if (withLogin) {
            data.setField(QStringLiteral("Login"), DemoAppliance::login());
            data.setField(QStringLiteral("Pass"), DemoAppliance::password());
        }
        data.update();
        work.commit();
        ++added;
    }

    if (installType == QLatin1String("Admin")) {
        data.selectTable(QStringLiteral("System"));
        if (data.field(QStringLiteral("Login")).toString() == QLatin1String("Blank") ||
            data.field(QStringLiteral("Password")).toString() == QLatin1String("Blank")) {
            data.edit();
            data.setField(QStringLiteral("Login"), DemoAppliance::login());
            data.setField(QStringLiteral("Password"), DemoAppliance::password());
            data.update();
        }
    }
    return added;
}
