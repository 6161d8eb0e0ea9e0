/*
 * Parses monthly limit texts, reads them from the limits section of a settings file, and decides
 * which alerts are due. setLimits() splits the entries into readable ones, parsed to bytes, and
 * unreadable ones. limit() serves the parsed values, and takeUnreadableReports() reports each
 * problem once per name and text. due() and dueAhead() compare totals against the limits and skip
 * alerts found in this month's remembered list; remember() writes the given alerts back to the
 * settings. A remembered key is month|threshold|site, with "ahead" in place of the threshold for
 * the early warning.
 */
#include "history/TransferLimits.h"

#include "base/SettingsKeys.h"
#include "collect/SetBytes.h"
#include "db/DataControl.h"
#include "history/SiteHistory.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <cctype>
#include <cmath>

namespace {
// A limit's text is outside input: longer texts are refused before any parsing.
constexpr int MaxLimitLength = 40;
// How much of an unreadable value a message quotes.
constexpr int QuotedLength = 24;
// Entries of the remembered alerts read at most; the list holds one month only.
constexpr int MaxRemembered = 4000;
// Limits read from the settings at most.
constexpr int MaxEntries = 10000;

QString monthKey(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM"));
}

QString alertKey(const QDate& day, int threshold, const QString& site)
{
    // AheadOfLimit is 0, so it is keyed by the word "ahead" rather than a number; other keys look
    // like YYYY-MM|80|site.
    const QString kind = threshold == TransferLimits::AheadOfLimit ? QStringLiteral("ahead")
                                                                   : QString::number(threshold);
    return monthKey(day) + QLatin1Char('|') + kind + QLatin1Char('|') + site;
}

// "85 % of 10.00 GB", the share cut to whole per cent.
QString percentOf(double total, double limit)
{
    // A non-positive limit gives 0 % rather than dividing by zero. floor() cuts the share, so 8.59
    // GB of 10 GB is 85 %.
    const double percent = limit > 0 ? std::floor(total / limit * 100.0) : 0;
    return QStringLiteral("%1 % of %2").arg(percent, 0, 'f', 0).arg(SetBytes(limit));
}

// %XX sequences decoded as UTF-8 bytes; a "%" not followed by two hexadecimal digits is
// part of the name.
QString percentDecoded(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // i + 2 < size makes sure both hex digits exist. "a%3Db" decodes to "a=b", while "50%" and
        // "%G1" stay as written.
        if (bytes.at(i) == '%' && i + 2 < bytes.size() && isxdigit(uchar(bytes.at(i + 1))) &&
            isxdigit(uchar(bytes.at(i + 2)))) {
            decoded += char(QByteArray(bytes.constData() + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            decoded += bytes.at(i);
        }
    }
    // Bytes are decoded first and turned into text only at the end, so a multibyte sequence such
    // as %C3%A9 joins into one character.
    return QString::fromUtf8(decoded);
}

QString quoted(const QString& text)
{
    // Texts longer than 24 characters are cut and end with an ellipsis.
    return text.size() <= QuotedLength ? text : text.left(QuotedLength) + QChar(0x2026);
}
} // namespace

std::optional<double> TransferLimits::parseLimit(const QString& text)
{
    if (text.size() > MaxLimitLength)
        return std::nullopt;
    // At most 15 digits keep the integer part exact in a double.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,15})(?:[.,](\\d{1,2}))?\\s*(B|Bytes|KB|MB|GB|TB)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The number is rebuilt with a dot whatever separator was typed and read in the C locale, so
    // "10,5 GB" gives 10.5 whatever the user's locale.
    const QString number = match.captured(1) + QLatin1Char('.') +
                           (match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2));
    const double value = QLocale::c().toDouble(number);
    static const QStringList units = {QStringLiteral("KB"), QStringLiteral("MB"),
                                      QStringLiteral("GB"), QStringLiteral("TB")};
    // indexOf gives -1 for B and Bytes, so their factor is 1024^0 = 1. KB gives 0, so its factor
    // is 1024. "10 GB" gives 10 × 1024^3 = 10737418240.
    const double bytes = value * std::pow(1024.0, units.indexOf(match.captured(3).toUpper()) + 1);
    // "0 GB" is refused here; the !(bytes > 0) form also refuses NaN.
    if (!(bytes > 0) || !std::isfinite(bytes))
        return std::nullopt;
    return bytes;
}

QString TransferLimits::share(double monthTotal, double limit)
{
    return QStringLiteral("Monthly limit: ") + percentOf(monthTotal, limit);
}

TransferLimits::TransferLimits(QSettings& memory) : m_memory(memory) {}

QList<std::pair<QString, QString>> TransferLimits::readGroup(QStringView fileText)
{
    QList<std::pair<QString, QString>> entries;
    bool inGroup = false;
    // Lines are split on line feeds only; trimmed() then removes the carriage return of CRLF text.
    for (QStringView line : fileText.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header sets inGroup for every following line until the next header, so several
            // sections of that name all count.
            inGroup = line.mid(1, line.size() - 2) == QLatin1String(SettingsKeys::LimitsGroup);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without "=" and lines whose name would be empty.
        if (!inGroup || eq <= 0 || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // At most MaxEntries (10000) entries are taken; any later lines are ignored.
        if (entries.size() >= MaxEntries)
            break;
        const QString name = percentDecoded(line.left(eq).trimmed());
        QStringView value = line.mid(eq + 1).trimmed();
        // Only one pair of enclosing quotes is removed; a lone quote, one character long, stays as
        // it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        entries.append({name, value.toString()});
    }
    return entries;
}

TransferLimits::Alert TransferLimits::combined(const QList<Alert>& alerts)
{
    if (alerts.isEmpty())
        return {};
    // The first alert's site is kept. A strictly higher threshold takes over the title, so 100
    // wins over 80, and both win over AheadOfLimit (0).
    Alert one = alerts.constFirst();
    QStringList texts;
    for (const Alert& alert : alerts) {
        texts << alert.text;
        if (alert.threshold > one.threshold) {
            one.threshold = alert.threshold;
            one.title = alert.title;
        }
    }
    one.text = texts.join(QLatin1Char('\n'));
    return one;
}

void TransferLimits::setLimits(const QList<std::pair<QString, QString>>& entries)
{
    // m_reported is kept, so a limit already reported is not reported again after the limits are
    // set anew.
    m_limits.clear();
    m_unreadable.clear();
    m_readable.clear();
    for (const auto& [site, text] : entries) {
        if (const std::optional<double> bytes = parseLimit(text)) {
            // For a duplicate site name the last text read sets the limit, but both texts stay in
            // m_readable.
            m_limits.insert(site, *bytes);
            m_readable.append({site, text});
        } else {
            m_unreadable.append({site, text});
        }
    }
}

std::optional<double> TransferLimits::limit(const QString& site) const
{
    const auto found = m_limits.constFind(site);
    if (found == m_limits.constEnd())
        return std::nullopt;
    return *found;
}

QStringList TransferLimits::takeUnreadableReports(const QStringList& sites)
{
    QStringList reports;
    for (const auto& [site, text] : std::as_const(m_unreadable)) {
        // The NUL separator keeps different site/text splits from making the same key, and a
        // changed text makes a new key, so it is reported again.
        const QString key = site + QChar(0) + text;
        if (m_reported.contains(key))
            continue;
        m_reported.insert(key);
        reports << QStringLiteral("The monthly transfer limit of \"%1\" cannot be read: \"%2\". "
                                  "It is ignored; write it like \"10 GB\".")
                       .arg(quoted(site), quoted(text));
    }
    for (const auto& [site, text] : std::as_const(m_readable)) {
        // The suffix keeps this report's key apart from that of an unreadable limit with the same
        // name and text.
        const QString key = site + QChar(0) + text + QChar(0) + QStringLiteral("no site");
        // The site name must match exactly, case included.
        if (sites.contains(site) || m_reported.contains(key))
            continue;
        m_reported.insert(key);
        reports << QStringLiteral("The monthly transfer limit of \"%1\" names no site in the "
                                  "list. It is ignored; the name must be written as the list "
                                  "shows it.")
                       .arg(quoted(site));
    }
    return reports;
}

QList<TransferLimits::Alert>
TransferLimits::due(const QList<std::pair<QString, double>>& monthTotals, const QDate& today) const
{
    const QStringList given = remembered(today);
    QList<Alert> alerts;
    for (const auto& [site, total] : monthTotals) {
        const std::optional<double> bytes = limit(site);
        if (!bytes)
            continue;
        int threshold = 0;
        // The highest threshold that is passed and not yet given wins. At 95 % of the limit, with
        // nothing given, 80 is chosen; at 85 % with 80 already given, the threshold stays 0 and no
        // alert is raised.
        for (int t : {80, 100}) {
            if (total >= *bytes * t / 100.0 && !given.contains(alertKey(today, t, site)))
                threshold = t;
        }
        if (threshold == 0)
            continue;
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
    return alerts;
}

QList<TransferLimits::Alert> TransferLimits::dueAhead(const QList<Pace>& paces,
                                                      const QDate& today) const
{
    const QStringList given = remembered(today);
    QList<Alert> alerts;
    for (const Pace& pace : paces) {
        const std::optional<double> bytes = limit(pace.site);
        // From 80 % on, due() takes over, so the warning ahead of the limit applies only below
        // that share.
        if (!bytes || pace.total >= *bytes * 0.8 ||
            given.contains(alertKey(today, AheadOfLimit, pace.site)))
            continue;
        const std::optional<QDate> day =
            SiteHistory::passDay(pace.total, pace.daysWithData, today, *bytes);
        if (!day)
            continue;
        // One arg() call: a "%1" inside the site name stays as it is.
        alerts << Alert{pace.site, AheadOfLimit, QStringLiteral("Monthly transfer limit ahead"),
                        QStringLiteral("%1 will pass its monthly limit around %2 at this pace")
                            .arg(pace.site, DataControl::dayText(*day))};
    }
    return alerts;
}

QStringList TransferLimits::remembered(const QDate& today) const
{
    // The list is cut to MaxRemembered entries before it is filtered.
    QStringList given = m_memory.value(QLatin1String(SettingsKeys::LimitAlerts))
                            .toStringList()
                            .mid(0, MaxRemembered);
    const QString month = monthKey(today) + QLatin1Char('|');
    // Only keys of today's month stay, so alerts from earlier months never block this month's
    // alerts.
    given.erase(std::remove_if(given.begin(), given.end(),
                               [&](const QString& entry) { return !entry.startsWith(month); }),
                given.end());
    return given;
}

void TransferLimits::remember(const QList<Alert>& alerts, const QDate& today)
{
    // Keeps the alerts of the current month only, so the list stays short.
    QStringList given = remembered(today);
    for (const Alert& alert : alerts) {
        if (alert.threshold == AheadOfLimit &&
            !given.contains(alertKey(today, AheadOfLimit, alert.site)))
            given << alertKey(today, AheadOfLimit, alert.site);
        // An alert at 100 also records 80, so due() does not raise the 80 % alert later in the
        // month.
        for (int t : {80, 100}) {
            if (t <= alert.threshold && !given.contains(alertKey(today, t, alert.site)))
                given << alertKey(today, t, alert.site);
        }
    }
    // Writing back the filtered list drops the keys of earlier months. sync() stores the list at
    // once, so a restart sees it.
    m_memory.setValue(QLatin1String(SettingsKeys::LimitAlerts), given);
    m_memory.sync();
}
