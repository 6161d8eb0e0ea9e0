/*
 * Turns a stored schedule text such as "2:05 PM" into a run decision for each timer tick, and
 * checks the three schedule boxes before a schedule is stored. The main test is text equality with
 * clockText of the tick. The minute arithmetic only catches a scheduled minute jumped over within
 * one day. Scheduler keeps the previous tick so that tick() can pass both ticks to startsRun.
 */
#include "collect/Scheduler.h"

#include <QRegularExpression>

namespace {
// The minute of the day a schedule names, or -1 when no clock text can ever equal it.
int scheduledMinute(const QString& schedule)
{
    static const QRegularExpression form(QStringLiteral("^(1[0-2]|[1-9]):([0-5][0-9]) (AM|PM)$"));
    const QRegularExpressionMatch m = form.match(schedule);
    if (!m.hasMatch())
        return -1;
    const int hour12 = m.captured(1).toInt();
    // Hour 12 maps to 0 before PM adds 12: "12:05 AM" gives 5, "12:05 PM" gives 725, and "2:30 PM"
    // gives 870.
    const int hour = hour12 % 12 + (m.captured(3) == QLatin1String("PM") ? 12 : 0);
    return hour * 60 + m.captured(2).toInt();
}

int minuteOfDay(const QDateTime& t)
{
    const QTime time = t.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

QString Scheduler::clockText(const QDateTime& time)
{
    const QTime t = time.toLocalTime().time();
    // Hours 0 and 12 show as 12: 00:07 gives "12:07 AM" and 12:30 gives "12:30 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

bool Scheduler::startsRun(const QString& schedule, const QDateTime& previousTick,
                          const QDateTime& thisTick)
{
    if (schedule == QLatin1String("Blank"))
        return false;
    if (clockText(thisTick) == schedule)
        return true;
    const int scheduled = scheduledMinute(schedule);
    // Without a valid previous tick, or across midnight, only an exact match starts a run. With
    // "2:30 AM" (minute 150), a previous tick at 1:59 (119) and this one at 3:00 (180), 119 < 150
    // < 180 starts the run. The strict bounds keep a minute already matched by its text from
    // firing again.
    if (scheduled < 0 || !previousTick.isValid() ||
        previousTick.toLocalTime().date() != thisTick.toLocalTime().date())
        return false;
    return minuteOfDay(previousTick) < scheduled && scheduled < minuteOfDay(thisTick);
}

bool Scheduler::tick(const QString& schedule, const QDateTime& now)
{
    const bool starts = startsRun(schedule, m_previous, now);
    m_previous = now;
    return starts;
}

namespace ScheduleEntry {

bool acceptsTimeKey(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

bool acceptsHalfKey(QChar c)
{
    return QStringLiteral("aAmMpP").contains(c) || c == QChar(8);
}

ApplyResult apply(const QString& hour, const QString& minutes, const QString& half)
{
    ApplyResult r;
    r.hour = hour;
    if (hour.isEmpty()) {
        r.message = QStringLiteral("Please enter the hour before you click Apply.");
        r.refused = ApplyResult::HourBox;
        return r;
    }
    // Text pasted into a box is not filtered like typed keys.
    if (!allDigits(hour) ||
        (hour.size() == 2 && (hour.at(0) > QLatin1Char('1') || hour.at(1) > QLatin1Char('2')))) {
        // Reached when the hour is not all digits, or is two digits with the first above 1 or the
        // second above 2. "13" lands here; "12" does not.
        r.message = QLatin1String(NonMilitary);
        r.hour.clear();
        r.refused = ApplyResult::HourBox;
        return r;
    }
    // "01" becomes "1" and "00" becomes "0"; a lone "0" stays an hour 0.
    if (hour.size() == 2 && hour.startsWith(QLatin1Char('0')))
        r.hour = hour.mid(1);
    if (minutes.isEmpty()) {
        r.message = QStringLiteral("Please enter the minutes before you click Apply.");
        r.refused = ApplyResult::MinuteBox;
        return r;
    }
    if (!allDigits(minutes) || minutes.at(0) > QLatin1Char('5')) {
        r.message = QLatin1String(NonMilitary);
        r.refused = ApplyResult::MinuteBox;
        return r;
    }
    // The half box is not checked here. The whole text is upper-cased, so "01", "05" and "pm" give
    // "1:05 PM".
    r.schedule = (r.hour + QLatin1Char(':') + minutes + QLatin1Char(' ') + half).toUpper();
    r.message = QLatin1String(TimeSet);
    return r;
}

} // namespace ScheduleEntry
