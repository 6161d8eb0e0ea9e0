#include "collect/StatsPage.h"

#include "base/Clock.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "db/DataControl.h"

#include <cmath>

namespace {
const QLatin1String PeriodMarker("Period Covered");
const QLatin1String BytesMarker("Bytes Transferred");
const QLatin1String NoActivity("no activity");

// The text after the line's first ">", or the whole line when it has none.
QString afterFirstBracket(const QString& line)
{
    const qsizetype gt = line.indexOf(QLatin1Char('>'));
    return gt < 0 ? line : line.mid(gt + 1);
}

QString withoutLeadingZeros(const QString& part)
{
    if (!part.startsWith(QLatin1Char('0')))
        return part;
    qsizetype i = 0;
    while (i < part.size() && part.at(i) == QLatin1Char('0'))
        ++i;
    return part.mid(i);
}
} // namespace

QString StatsPage::periodDay(const QString& line)
{
    if (line.contains(NoActivity))
        return DataControl::dayText(Clock::today().addDays(-1));
    const QString rest = afterFirstBracket(line);
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    if (space < 0)
        throw StatsPageError(QStringLiteral("The period line has no space after its date"));
    const QStringList parts = rest.left(space).split(QLatin1Char('/'));
    if (parts.size() < 3)
        throw StatsPageError(QStringLiteral("The period date has fewer than three parts"));
    return withoutLeadingZeros(parts.at(1)) + QLatin1Char('/') + withoutLeadingZeros(parts.at(2)) +
           QLatin1Char('/') + parts.at(0);
}

QString StatsPage::byteCount(const QString& line)
{
    const QString rest = afterFirstBracket(line);
    const qsizetype lt = rest.indexOf(QLatin1Char('<'));
    if (lt < 0)
        throw StatsPageError(QStringLiteral("The byte count line has no '<' after its '>'"));
    return rest.left(lt);
}

StatsPage::Result StatsPage::parse(const QByteArray& fileBytes)
{
    Result result;
    bool periodFlag = false;
    bool bytesFlag = false;
    qsizetype start = 0;
    const qsizetype size = fileBytes.size();
    while (start < size) {
        qsizetype end = fileBytes.indexOf('\r', start);
        qsizetype next;
        if (end < 0) {
            end = size;
            next = size;
        } else {
            next = end + 1;
            if (next < size && fileBytes.at(next) == '\n')
                ++next;
        }
        const QString line = QString::fromLatin1(fileBytes.constData() + start, end - start);
        start = next;

        if (periodFlag) {
            result.dayText = periodDay(line);
            periodFlag = false;
        }
        if (line.contains(PeriodMarker))
            periodFlag = true;
        if (bytesFlag) {
            result.byteText = byteCount(line);
            return result;
        }
        if (line.contains(BytesMarker))
            bytesFlag = true;
    }
    return result;
}

StatsPage::Result StatsPage::read(const PageFile& file)
{
    return parse(file.read());
}

double StatsPage::byteValue(const QString& byteText, const QLocale& locale)
{
    bool ok = false;
    const double value = readNumber(byteText, &ok, locale);
    if (!ok)
        throw StatsPageError(QStringLiteral("Type mismatch"));
    return value;
}
