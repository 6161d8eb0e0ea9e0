#pragma once

#include "db/Database.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;
class frmSiteHistory;

// The history windows of the sites, one a site: a second request for a site brings its
// window forward. A site whose table cannot be read is told and gets no window.
class SiteHistoryWindows : public QObject
{
    Q_OBJECT

public:
    // limitOf: a site's monthly limit by its name, where set.
    SiteHistoryWindows(Database& db, std::function<std::optional<double>(const QString&)> limitOf,
                       QWidget* mainWindow);

    // The window of the site of `table`, opened or brought forward; null when it could not be
    // read.
    frmSiteHistory* open(const QString& table, const QString& siteName);
    frmSiteHistory* window(const QString& table) const;
    // Every open window reads its period again.
    void reload();

private:
    Database& m_db;
    std::function<std::optional<double>(const QString&)> m_limitOf;
    QWidget* m_main;
    QHash<QString, QPointer<frmSiteHistory>> m_windows;
};
