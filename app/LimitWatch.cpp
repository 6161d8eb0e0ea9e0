#include "app/LimitWatch.h"

#include "app/SiteListView.h"
#include "base/Clock.h"
#include "base/SettingsKeys.h"
#include "db/AppSettings.h"
#include "history/SiteFigures.h"

LimitWatch::LimitWatch(Database& db, SiteListView* list, clsSysTray* tray, QObject* parent)
    : QObject(parent), m_db(db), m_list(list), m_notifier(tray),
      m_memory(QSettings::NativeFormat, QSettings::UserScope,
               QLatin1String(SettingsKeys::Organisation), QLatin1String(SettingsKeys::Application)),
      m_limits(m_memory)
{
}

void LimitWatch::check()
{
    m_limits.setLimits(AppSettings::group(QLatin1String(SettingsKeys::LimitsGroup)));
    for (const QString& report : m_limits.takeUnreadableReports())
        m_notifier.show(QStringLiteral("Monthly transfer limit ignored"), report);
    if (!m_list)
        return;
    const QDate today = Clock::today();
    QList<std::pair<QString, double>> totals;
    for (int position = 1; position <= m_list->rowCount(); ++position) {
        QTreeWidgetItem* row = m_list->row(position);
        const QString name = row->text(SiteListView::ColName);
        const std::optional<double> limit = m_limits.limit(name);
        QString tip;
        if (limit) {
            try {
                const double total =
                    SiteFigures::read(m_db, SiteListView::tag(row), today).month.sum;
                totals.append({name, total});
                tip = TransferLimits::share(total, *limit);
            } catch (const std::exception&) {
                // A table that cannot be read has no share to show; the next check tries again.
            }
        }
        for (int column = 0; column < m_list->columnCount(); ++column)
            row->setToolTip(column, tip);
    }
    for (const TransferLimits::Alert& alert : m_limits.due(totals, today))
        m_notifier.show(alert.title, alert.text);
}
