/*
 * Keeps the site list's tool tips and the limit messages in step with the stored month totals. The
 * constructor gives LimitAlerts a callback that shows messages through the tray icon. check()
 * collects each row's name and tag, has the alerts read the limits for those names, and writes a
 * share tip on each row that has a total. It then hands those sites, with their paces, to raise().
 */
#include "app/LimitWatch.h"

#include "app/SiteListView.h"
#include "base/Clock.h"
#include "tray/clsSysTray.h"

#include <QTreeWidgetItem>

LimitWatch::LimitWatch(Database& db, SiteListView* list, clsSysTray* tray, QObject* parent)
    : QObject(parent), m_db(db), m_list(list),
      m_alerts([tray = QPointer<clsSysTray>(tray)](const QString& title, const QString& text) {
          // The QPointer turns null once the tray icon is deleted, so a later message returns
          // false.
          return tray && tray->showMessage(title, text);
      })
{
}

void LimitWatch::check()
{
    if (!m_list)
        return;
    QList<std::pair<QString, QString>> sites;
    QStringList names;
    for (int position = 1; position <= m_list->rowCount(); ++position) {
        const QTreeWidgetItem* row = m_list->row(position);
        names << row->text(SiteListView::ColName);
        sites.append({names.constLast(), SiteListView::tag(row)});
    }
    m_alerts.readLimits(names);
    const QDate today = Clock::today();
    const QList<std::optional<double>> totals = m_alerts.monthTotals(m_db, sites, today);
    QList<std::pair<QString, double>> limited;
    for (int position = 1; position <= m_list->rowCount(); ++position) {
        QTreeWidgetItem* row = m_list->row(position);
        // value() gives an empty optional past the end of totals, so such a row gets no tip.
        const std::optional<double> total = totals.value(position - 1);
        QString tip;
        if (total) {
            limited.append({names.at(position - 1), *total});
            tip = TransferLimits::share(*total, *m_alerts.limit(names.at(position - 1)));
        }
        // A row without a total gets an empty tip on every column, which clears a share shown
        // before.
        for (int column = 0; column < m_list->columnCount(); ++column)
            row->setToolTip(column, tip);
    }
    m_alerts.raise(limited, today, m_alerts.paces(m_db, sites, today));
}
