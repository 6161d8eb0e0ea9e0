#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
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
    // The threshold of the alert that warns ahead of the limit.
    static constexpr int AheadOfLimit = 0;

    struct Alert
    {
        QString site;
        // 80 or 100, or AheadOfLimit.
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
    // The entries of every [Limits] section of a settings file's text, as written: a line
    // "name=value", the name up to the first "=" with %XX sequences decoded (so "=" is
    // written %3D, a leading "[" or ";" as %5B or %3B; a "%" before anything but two
    // hexadecimal digits stays), the value trimmed and without one pair
    // of enclosing double quotes. Any other character of a site name, "/", "\" and ";"
    // included, is taken as it is. Section lines are those enclosed in "[" and "]".
    static QList<std::pair<QString, QString>> readGroup(QStringView fileText);
    // The alerts of one check as one message, so that none replaces another: the first's
    // title, "reached" if any reached its limit, and their texts one a line.
    static Alert combined(const QList<Alert>& alerts);

    // memory: where the alerts given are kept; it must outlive this object.
    explicit TransferLimits(QSettings& memory);

    // The limits as the settings give them: site name and text, in any order. Replaces the
    // limits set before.
    void setLimits(const QList<std::pair<QString, QString>>& entries);
    std::optional<double> limit(const QString& site) const;
    // One message for each limit that cannot be read, or that names none of `sites`, and has
    // not been reported yet; a limit whose text changes is reported again.
    QStringList takeUnreadableReports(const QStringList& sites);

    // The alerts due for the sites' month totals in the month of `today` that have not been
    // given yet. A site past both thresholds at once alerts only for 100 %.
    QList<Alert> due(const QList<std::pair<QString, double>>& monthTotals,
                     const QDate& today) const;
    // Where a site's month stands: its total and the number of days with a record.
    struct Pace
    {
        QString site;
        double total = 0;
        int daysWithData = 0;
    };
    // The alerts due ahead of the limit, once per site and month: the month-end estimate of
    // a site passes its limit while its total is still under 80 % of it.
    QList<Alert> dueAhead(const QList<Pace>& paces, const QDate& today) const;
    // Remembers alerts as given, once the user was shown them; the 80 % alert of a site that
    // reached 100 % counts as given with it.
    void remember(const QList<Alert>& given, const QDate& today);

private:
    QStringList remembered(const QDate& today) const;

    QSettings& m_memory;
    QHash<QString, double> m_limits;
    // Site name and text of each unreadable limit; those reported already.
    QList<std::pair<QString, QString>> m_unreadable;
    QList<std::pair<QString, QString>> m_readable;
    QSet<QString> m_reported;
};
