#pragma once

#include "app/LimitAlerts.h"
#include "db/Database.h"

#include <QObject>
#include <QPointer>

class SiteListView;
class clsSysTray;

// Holds the listed sites against their monthly transfer limits: the rows' tool tips show
// each site's share of its limit, and sites crossing 80 % or 100 % of it raise a desktop
// message.
class LimitWatch : public QObject
{
    Q_OBJECT

public:
    LimitWatch(Database& db, SiteListView* list, clsSysTray* tray, QObject* parent);

    // Reads the limits again and the month totals of the limited sites as of today.
    void check();
    LimitAlerts& alerts() { return m_alerts; }

private:
    Database& m_db;
    QPointer<SiteListView> m_list;
    LimitAlerts m_alerts;
};
