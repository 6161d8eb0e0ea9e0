#pragma once

#include "db/Database.h"
#include "history/TransferLimits.h"
#include "tray/DesktopNotifier.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

class SiteListView;
class clsSysTray;

// Holds the listed sites against their monthly transfer limits: the rows' tool tips show
// each site's share of its limit, and a site crossing 80 % or 100 % of it raises one desktop
// notification. Limits come from the system-scope settings, the alerts given are kept in the
// user's settings.
class LimitWatch : public QObject
{
    Q_OBJECT

public:
    LimitWatch(Database& db, SiteListView* list, clsSysTray* tray, QObject* parent);

    // Reads the limits again and the month totals of the limited sites as of today.
    void check();

private:
    Database& m_db;
    QPointer<SiteListView> m_list;
    DesktopNotifier m_notifier;
    QSettings m_memory;
    TransferLimits m_limits;
};
