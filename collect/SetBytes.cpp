/*
 * Turns byte counts into display text. SetBytes reads a text value through readByteText and any
 * other value as a double, then picks the largest power-of-1024 unit the value reaches.
 * readByteText checks the text's shape and length first and strips the group commas. It then
 * refuses a count above 2^53 by comparing digits before converting, so no accepted whole count is
 * rounded by the conversion.
 */
#include "collect/SetBytes.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
const QRegularExpression& byteTextPattern()
{
    // The pattern is anchored, so the whole trimmed text must match. That text is either digits
    // with commas strictly every three (1,234,567 passes, 12,34 does not) or plain digits, then an
    // optional fraction; no sign or exponent can pass.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,3}(,[0-9]{3})+|[0-9]+)(\\.[0-9]+)?")));
    return re;
}

// Longer texts are no byte count a double can hold to the byte; they are refused unread.
constexpr qsizetype LongestByteText = 64;

// Compared as digits: as a double, 2^53 + 1 would round down to 2^53.
bool aboveLargestByteCount(const QString& digits)
{
    static const QString largest = QStringLiteral("9007199254740992");
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Only the whole part is compared. Leading zeros are dropped but one digit is kept, so "00123"
    // becomes "123" and "000" becomes "0".
    QStringView whole = QStringView(digits).left(point < 0 ? digits.size() : point);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole = whole.mid(1);
    // A longer whole part is larger and a shorter one smaller. Equal lengths compare as text,
    // which for digit strings is numeric order.
    if (whole.size() != largest.size())
        return whole.size() > largest.size();
    const int order = whole.compare(largest);
    if (order != 0)
        return order > 0;
    // Exactly 2^53 passes, but 9007199254740992.5 is above it: any nonzero digit in the fraction
    // decides.
    const QStringView fraction = point < 0 ? QStringView() : QStringView(digits).mid(point + 1);
    return std::any_of(fraction.begin(), fraction.end(),
                       [](QChar c) { return c != QLatin1Char('0'); });
}
} // namespace

double readByteText(const QString& text, bool* ok)
{
    *ok = false;
    const QString t = text.trimmed();
    if (t.size() > LongestByteText || !byteTextPattern().match(t).hasMatch())
        return 0.0;
    // By now commas are known to sit only between groups of three, so removing them leaves the
    // plain number: 1,048,576.5 becomes 1048576.5.
    const QString digits = QString(t).remove(QLatin1Char(','));
    if (aboveLargestByteCount(digits))
        return 0.0;
    bool good = false;
    const double v = digits.toDouble(&good);
    if (!good)
        return 0.0;
    *ok = true;
    return v;
}

QString SetBytes(const QVariant& value)
{
    // An invalid or null value shows as nothing rather than as zero.
    if (!value.isValid() || value.isNull())
        return QString();
    double v = 0;
    bool ok = false;
    // Text goes through the strict page reader. Any other type uses QVariant's own conversion,
    // with infinity and NaN refused.
    if (value.typeId() == QMetaType::QString) {
        v = readByteText(value.toString(), &ok);
    } else {
        v = value.toDouble(&ok);
        ok = ok && std::isfinite(v);
    }
    if (!ok)
        return QStringLiteral("0 Bytes");

    struct Unit
    {
        double size;
        const char* name;
    };
    static const Unit units[] = {
        {1099511627776.0, " TB"}, {1073741824.0, " GB"}, {1048576.0, " MB"}, {1024.0, " KB"}};
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Units run from largest to smallest, so the first one the value reaches wins. 1536 gives
    // 1536/1024 = 1.50 KB, and 1048575 gives 1024.00 KB because it stays below 1048576.
    for (const Unit& u : units) {
        if (v >= u.size)
            return locale.toString(v / u.size, 'f', 2) + QLatin1String(u.name);
    }
    // Below 1024 the fraction is cut, not rounded: 1023.9 shows as 1023 Bytes.
    return locale.toString(std::trunc(v), 'f', 0) + QStringLiteral(" Bytes");
}
