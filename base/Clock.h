#pragma once

#include <QDate>
#include <QDateTime>

// The one clock of the program. Tests fix it ("it is 2:20 AM on 1 May 2001") and move it on.
namespace Clock {

QDateTime now();
inline QDate today()
{
    return now().date();
}

void setNow(const QDateTime& fixed);
void advanceDays(int days);
void advanceSeconds(qint64 seconds);
// Back to the system clock.
void reset();

} // namespace Clock
