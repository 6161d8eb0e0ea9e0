/*
 * A settable clock: an invalid stored time means the system clock, and a valid stored time is
 * returned as now until reset.
 */
#include "base/Clock.h"

namespace Clock {
namespace {
QDateTime& fixedNow()
{
    static QDateTime value;
    return value;
}
} // namespace

QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void setNow(const QDateTime& fixed)
{
    fixedNow() = fixed;
}

void advanceDays(int days)
{
    // Advancing from the system clock fixes the time at that moment plus the days, so time stands
    // still afterwards.
    fixedNow() = now().addDays(days);
}

void advanceSeconds(qint64 seconds)
{
    fixedNow() = now().addSecs(seconds);
}

void reset()
{
    fixedNow() = QDateTime();
}

} // namespace Clock
