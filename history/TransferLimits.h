#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class QSettings;

// Monthly transfer limits of the sites and the alerts they raise. A limit is a byte text
// such as "10 GB"; a site alerts when its month total reaches 80 % and again at 100 % of
// its limit, once per threshold and month. The alerts given are remembered in the user's
// settings, so a restart does not repeat them.
class TransferLimits
{
public:
    struct Alert
    {
        QString site;
        // 80 or 100.
        int threshold = 0;
        QString title;
        QString text;
    };

    // A positive number with at most two decimals after "." or "," (three would be a
    // thousands mark), and a unit: B (or Bytes), KB, MB, GB, TB in steps of 1,024, any case,
    // blanks allowed between them. None for anything else.
    static std::optional<double> parseLimit(const QString& text);
    // "Monthly limit: 42 % of 10.00 GB", the share cut to whole per cent.
    static QString share(double monthTotal, double limit);

    // memory: where the alerts given are kept; it must outlive this object.
    explicit TransferLimits(QSettings& memory);

    // The limits as the settings give them: site name and text, in any order. Replaces the
    // limits set before.
    void setLimits(const QList<std::pair<QString, QString>>& entries);
    std::optional<double> limit(const QString& site) const;
    // One message for each limit that cannot be read and has not been reported yet; a limit
    // whose text changes is reported again.
    QStringList takeUnreadableReports();

    // The alerts due for the sites' month totals in the month of `today`, each remembered
    // at once. A site past both thresholds at once alerts only for 100 %, and the 80 %
    // alert of that month is then considered given.
    QList<Alert> due(const QList<std::pair<QString, double>>& monthTotals, const QDate& today);

private:
    QStringList remembered() const;
    // Keeps the alerts of the current month only, so the list stays short.
    void remember(const QStringList& given);

    QSettings& m_memory;
    QHash<QString, double> m_limits;
    // Site name and text of each unreadable limit; those reported already.
    QList<std::pair<QString, QString>> m_unreadable;
    QSet<QString> m_reported;
};
