/*
 * Reads the limits by hand from the system-scope settings file and gives them to TransferLimits,
 * which keeps the alerts already given in the user-scope settings. readLimits sends each report of
 * an ignored limit as its own message and counts it until it is answered. raise sends one combined
 * alert and blocks another until its callback runs. Both callbacks end in tellIfAnswered, which
 * emits answered once nothing is pending.
 */
#include "app/LimitAlerts.h"

#include "base/SettingsKeys.h"
#include "history/SiteFigures.h"
#include "history/SiteHistory.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>

namespace {
// The settings file is a few lines; a larger one is not read.
constexpr qint64 LargestSettingsFile = 1 << 20;

// The text of the system-scope settings file, or nothing when it cannot be read as UTF-8.
// Read by hand: QSettings cannot take every site name as a key.
QString settingsText()
{
    // Built only to learn the path of the settings file.
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                             QLatin1String(SettingsKeys::Organisation),
                             QLatin1String(SettingsKeys::Application));
    QFile file(settings.fileName());
    // A file over the limit is refused before reading, and the read is capped at the same size.
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestSettingsFile)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Invalid UTF-8 sets hasError, and the empty text then yields no limits at all.
    const QString text = utf8(file.read(LargestSettingsFile));
    return utf8.hasError() ? QString() : text;
}
} // namespace

LimitAlerts::LimitAlerts(DesktopNotifier::Balloon balloon, QObject* parent)
    : QObject(parent),
      m_memory(QSettings::NativeFormat, QSettings::UserScope,
               QLatin1String(SettingsKeys::Organisation), QLatin1String(SettingsKeys::Application)),
      m_limits(m_memory), m_notifier(std::move(balloon))
{
}

QList<std::pair<QString, QString>> LimitAlerts::configuredLimits()
{
    return TransferLimits::readGroup(settingsText());
}

QStringList LimitAlerts::readLimits(const QStringList& sites)
{
    m_limits.setLimits(configuredLimits());
    const QStringList reports = m_limits.takeUnreadableReports(sites);
    // The desktop may answer after this object is gone; the QPointer is then null and nothing is
    // touched.
    QPointer<LimitAlerts> self = this;
    for (const QString& report : reports) {
        ++m_reportsUnanswered;
        m_notifier.show(QStringLiteral("Monthly transfer limit ignored"), report, [self](bool) {
            if (!self)
                return;
            --self->m_reportsUnanswered;
            self->tellIfAnswered();
        });
    }
    return reports;
}

void LimitAlerts::tellIfAnswered()
{
    if (!isSending())
        emit answered();
}

QList<std::optional<double>>
LimitAlerts::monthTotals(Database& db, const QList<std::pair<QString, QString>>& sites,
                         const QDate& today) const
{
    QList<std::optional<double>> totals;
    for (const auto& [name, table] : sites) {
        // Appended before any test, so totals stays aligned with sites by position: a site without
        // a limit, or whose table cannot be read, keeps nullopt at its index.
        totals.append(std::nullopt);
        if (!m_limits.limit(name))
            continue;
        try {
            totals.last() = SiteFigures::read(db, table, today).month.sum;
        } catch (const std::exception&) {
            // A table that cannot be read has no total; the next check tries again.
        }
    }
    return totals;
}

QList<TransferLimits::Pace> LimitAlerts::paces(Database& db,
                                               const QList<std::pair<QString, QString>>& sites,
                                               const QDate& today) const
{
    // From the first of the month up to today: on the 17th, days 1 to 17. Only days with stored
    // rows count, so daysWithData can be smaller than 17.
    const QDate first(today.year(), today.month(), 1);
    QList<TransferLimits::Pace> result;
    for (const auto& [name, table] : sites) {
        if (!m_limits.limit(name))
            continue;
        try {
            TransferLimits::Pace pace{name, 0, 0};
            for (const SiteHistory::Day& day : SiteHistory::days(db, table, first, today)) {
                pace.total += day.bytes;
                ++pace.daysWithData;
            }
            result << pace;
        } catch (const std::exception&) {
            // A table that cannot be read has no pace; the next check tries again.
        }
    }
    return result;
}

QList<TransferLimits::Alert> LimitAlerts::raise(const QList<std::pair<QString, double>>& totals,
                                                const QDate& today,
                                                const QList<TransferLimits::Pace>& paces)
{
    const QList<TransferLimits::Alert> alerts =
        m_limits.due(totals, today) + m_limits.dueAhead(paces, today);
    // While a message is still out, the alerts are returned but not remembered, so they stay due
    // for the next check.
    if (alerts.isEmpty() || m_sending)
        return alerts;
    m_sending = true;
    const TransferLimits::Alert one = TransferLimits::combined(alerts);
    QPointer<LimitAlerts> self = this;
    m_notifier.show(one.title, one.text, [self, alerts, today](bool shown) {
        if (!self)
            return;
        self->m_sending = false;
        if (shown)
            self->m_limits.remember(alerts, today);
        emit self->sent(shown);
        // Checked again because a slot connected to sent may have destroyed the object.
        if (self)
            self->tellIfAnswered();
    });
    return alerts;
}
