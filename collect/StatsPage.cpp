/*
 * Pulls the period's first day and the byte-count cell out of a saved statistics page. parse
 * splits the raw bytes into CR-ended lines. Through two flags it hands the line after each marker
 * line to periodDay or byteCount. It returns as soon as the byte count is taken, so a period
 * marker after it is never read. byteValue is a separate step that turns the returned text into a
 * number through readByteText.
 */
#include "collect/StatsPage.h"

#include "base/Clock.h"
#include "base/OutsideText.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "db/DataControl.h"

#include <QRegularExpression>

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

// The period's first date as the page writes it: a year of four digits, a month and a day of
// one or two digits each, "/" between them.
const QRegularExpression& periodDatePattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})")));
    return re;
}

// The longest text that pattern matches: yyyy/mm/dd.
constexpr qsizetype LongestPeriodDate = 10;

QString withoutLeadingZeros(QStringView part)
{
    // Every leading zero is stripped, so a part of only zeros such as "00" becomes empty, leaving
    // nothing between two slashes.
    while (part.startsWith(QLatin1Char('0')))
        part = part.mid(1);
    return part.toString();
}
} // namespace

QString StatsPage::periodDay(const QString& line)
{
    // A no-activity period stands for yesterday, taken from the clock at parse time, not from the
    // page.
    if (line.contains(NoActivity))
        return DataControl::dayText(Clock::today().addDays(-1));
    const qsizetype gt = line.indexOf(QLatin1Char('>'));
    const qsizetype start = gt < 0 ? 0 : gt + 1;
    // The date runs from just after the first '>', or from the line's start, up to the next space.
    const qsizetype space = line.indexOf(QLatin1Char(' '), start);
    if (space < 0)
        throw StatsPageError(QStringLiteral("The period line has no space after its date"));
    // Checked before anything else is done with it: the page may put any text of any length
    // there.
    const QStringView date = QStringView(line).mid(start, space - start);
    // Texts longer than ten characters are refused before the regular expression runs, and the
    // error quotes only a prefix of the text.
    const QRegularExpressionMatch m = date.size() <= LongestPeriodDate
                                          ? periodDatePattern().match(date.toString())
                                          : QRegularExpressionMatch();
    if (!m.hasMatch())
        throw StatsPageError(QStringLiteral("The period date is not year/month/day: \"%1\"")
                                 .arg(OutsideText::prefix(date.toString())));
    // Reorders year/month/day into m/d/yyyy and drops leading zeros of month and day: a captured
    // 07 becomes 7.
    return withoutLeadingZeros(m.capturedView(2)) + QLatin1Char('/') +
           withoutLeadingZeros(m.capturedView(3)) + QLatin1Char('/') + m.captured(1);
}

QString StatsPage::byteCount(const QString& line)
{
    const QString rest = afterFirstBracket(line);
    // The cell ends at the first '<' after the '>'. An empty cell gives an empty text, which
    // hasBytes reads as no count.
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
        // Only CR ends a line and a LF right after it is skipped; a file with bare LFs reads as
        // one line.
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
        // Latin-1 maps each byte to one character, so no byte sequence fails to decode.
        const QString line = QString::fromLatin1(fileBytes.constData() + start, end - start);
        start = next;

        // The flag is tested before the marker on the same line, so the line after a marker is
        // read even if it holds a marker itself. A marker on the last line sets a flag that
        // nothing reads.
        if (periodFlag) {
            result.dayText = periodDay(line);
            periodFlag = false;
        }
        if (line.contains(PeriodMarker))
            periodFlag = true;
        // The byte count ends the scan, so a later period line cannot change dayText.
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

double StatsPage::byteValue(const QString& byteText)
{
    bool ok = false;
    const double value = readByteText(byteText, &ok);
    // Any text readByteText refuses, an empty one included, throws here.
    if (!ok)
        throw StatsPageError(QStringLiteral("Type mismatch"));
    return value;
}
