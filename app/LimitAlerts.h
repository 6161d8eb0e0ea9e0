#pragma once

#include "history/TransferLimits.h"
#include "tray/DesktopNotifier.h"

#include <QDate>
#include <QObject>
#include <QSettings>

class Database;

// The monthly transfer limits of the listed sites and the desktop message their alerts raise,
// for the window and for a check without one. The limits come from the system-scope settings
// file; the alerts given are kept in the user's settings, and an alert counts as given only
// once the desktop showed it. The alerts of one check go out as one message, so that none
// replaces another.
class LimitAlerts : public QObject
{
    Q_OBJECT

public:
    // balloon: the tray icon's, for a desktop without a notification service.
    explicit LimitAlerts(DesktopNotifier::Balloon balloon = {}, QObject* parent = nullptr);

    // The [Limits] entries of the system-scope settings file as written, site name and text.
    static QList<std::pair<QString, QString>> configuredLimits();
    // Reads the limits again from the settings file. Reports of limits that cannot be read
    // or name none of `sites` go out as messages, once each; returns them.
    QStringList readLimits(const QStringList& sites);
    std::optional<double> limit(const QString& site) const { return m_limits.limit(site); }

    // The alerts due for the month totals of the sites as of `today`; sends them as one
    // message unless the previous one is still awaiting the desktop's answer, in which case
    // they stay due for the next check.
    // paces: where the months of the sites stand, for the alerts ahead of the limit.
    QList<TransferLimits::Alert> raise(const QList<std::pair<QString, double>>& totals,
                                       const QDate& today,
                                       const QList<TransferLimits::Pace>& paces = {});
    // For each of the sites (name and table) its month total as of `today` when it has a
    // limit; none for the others and for a table that cannot be read (the next check tries
    // again).
    QList<std::optional<double>> monthTotals(Database& db,
                                             const QList<std::pair<QString, QString>>& sites,
                                             const QDate& today) const;

    // For each of the sites (name and table) with a limit, the readable days of the month of
    // `today`: their sum and number. A table that cannot be read is left out.
    QList<TransferLimits::Pace> paces(Database& db, const QList<std::pair<QString, QString>>& sites,
                                      const QDate& today) const;

    // A message, an alert or a report of an ignored limit, is on its way to the desktop.
    bool isSending() const { return m_sending || m_reportsUnanswered > 0; }

signals:
    // The desktop's answer for the alerts sent.
    void sent(bool shown);
    // Every message sent has its answer: a program that ends now leaves no call behind.
    void answered();

private:
    QSettings m_memory;
    TransferLimits m_limits;
    DesktopNotifier m_notifier;
    bool m_sending = false;
    int m_reportsUnanswered = 0;

    void tellIfAnswered();
};
