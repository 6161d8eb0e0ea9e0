#include "history/TransferLimits.h"

#include "base/SettingsKeys.h"
#include "collect/SetBytes.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>

namespace {
// A limit's text is outside input: longer texts are refused before any parsing.
constexpr int MaxLimitLength = 40;
// How much of an unreadable value a message quotes.
constexpr int QuotedLength = 24;
// Entries of the remembered alerts read at most; the list holds one month only.
constexpr int MaxRemembered = 4000;

QString monthKey(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

QString alertKey(const QDate& day, int threshold, const QString& site)
{
    return monthKey(day) + QLatin1Char('|') + QString::number(threshold) + QLatin1Char('|') + site;
}

// "85 % of 10.00 GB", the share cut to whole per cent.
QString percentOf(double total, double limit)
{
    const double percent = limit > 0 ? std::floor(total / limit * 100.0) : 0;
    return QStringLiteral("%1 % of %2").arg(percent, 0, 'f', 0).arg(SetBytes(limit));
}

QString quoted(const QString& text)
{
    return text.size() <= QuotedLength ? text : text.left(QuotedLength) + QChar(0x2026);
}
} // namespace

std::optional<double> TransferLimits::parseLimit(const QString& text)
{
    if (text.size() > MaxLimitLength)
        return std::nullopt;
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,15})(?:[.,](\\d{1,2}))?\\s*(B|Bytes|KB|MB|GB|TB)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString number = match.captured(1) + QLatin1Char('.') +
                           (match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2));
    const double value = QLocale::c().toDouble(number);
    static const QStringList units = {QStringLiteral("KB"), QStringLiteral("MB"),
                                      QStringLiteral("GB"), QStringLiteral("TB")};
    const double bytes = value * std::pow(1024.0, units.indexOf(match.captured(3).toUpper()) + 1);
    if (!(bytes > 0) || !std::isfinite(bytes))
        return std::nullopt;
    return bytes;
}

QString TransferLimits::share(double monthTotal, double limit)
{
    return QStringLiteral("Monthly limit: ") + percentOf(monthTotal, limit);
}

TransferLimits::TransferLimits(QSettings& memory) : m_memory(memory) {}

void TransferLimits::setLimits(const QList<std::pair<QString, QString>>& entries)
{
    m_limits.clear();
    m_unreadable.clear();
    for (const auto& [site, text] : entries) {
        if (const std::optional<double> bytes = parseLimit(text))
            m_limits.insert(site, *bytes);
        else
            m_unreadable.append({site, text});
    }
}

std::optional<double> TransferLimits::limit(const QString& site) const
{
    const auto found = m_limits.constFind(site);
    if (found == m_limits.constEnd())
        return std::nullopt;
    return *found;
}

QStringList TransferLimits::takeUnreadableReports()
{
    QStringList reports;
    for (const auto& [site, text] : std::as_const(m_unreadable)) {
        const QString key = site + QChar(0) + text;
        if (m_reported.contains(key))
            continue;
        m_reported.insert(key);
        reports << QStringLiteral("The monthly transfer limit of \"%1\" cannot be read: \"%2\". "
                                  "It is ignored; write it like \"10 GB\".")
                       .arg(quoted(site), quoted(text));
    }
    return reports;
}

QList<TransferLimits::Alert>
TransferLimits::due(const QList<std::pair<QString, double>>& monthTotals, const QDate& today)
{
    QStringList given = remembered();
    const QString month = monthKey(today);
    given.erase(std::remove_if(given.begin(), given.end(),
                               [&](const QString& entry) {
                                   return !entry.startsWith(month + QLatin1Char('|'));
                               }),
                given.end());
    QList<Alert> alerts;
    for (const auto& [site, total] : monthTotals) {
        const std::optional<double> bytes = limit(site);
        if (!bytes)
            continue;
        int threshold = 0;
        for (int t : {80, 100}) {
            if (total >= *bytes * t / 100.0 && !given.contains(alertKey(today, t, site)))
                threshold = t;
        }
        if (threshold == 0)
            continue;
        for (int t : {80, 100}) {
            if (t <= threshold && !given.contains(alertKey(today, t, site)))
                given << alertKey(today, t, site);
        }
        const QString text =
            // One arg() call: a "%1" inside the site name stays as it is.
            QStringLiteral("\"%1\" has transferred %2 in %3 %4: %5.")
                .arg(site, SetBytes(total), QLocale::c().standaloneMonthName(today.month()),
                     QString::number(today.year()), percentOf(total, *bytes));
        alerts << Alert{site, threshold,
                        threshold == 100 ? QStringLiteral("Monthly transfer limit reached")
                                         : QStringLiteral("Monthly transfer limit nearly reached"),
                        text};
    }
    if (!alerts.isEmpty())
        remember(given);
    return alerts;
}

QStringList TransferLimits::remembered() const
{
    const QStringList entries =
        m_memory.value(QLatin1String(SettingsKeys::LimitAlerts)).toStringList();
    return entries.mid(0, MaxRemembered);
}

void TransferLimits::remember(const QStringList& given)
{
    m_memory.setValue(QLatin1String(SettingsKeys::LimitAlerts), given);
    m_memory.sync();
}
