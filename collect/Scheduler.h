#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// The daily scheduler's decision: does this tick of the 50-second timer start a check run?
// A tick starts one when the clock text equals the stored schedule, exactly. On the day the
// clocks go forward a scheduled minute inside the skipped hour never shows on the clock: a
// tick whose clock has jumped past the scheduled minute since the previous tick of the same
// day starts the run as if the minute had matched.
class Scheduler
{
public:
    // The local time on the 12-hour clock: "2:05 PM", "12:30 AM".
    static QString clockText(const QDateTime& time);

    static bool startsRun(const QString& schedule, const QDateTime& previousTick,
                          const QDateTime& thisTick);

    // Decides for a tick and remembers it as the previous one.
    bool tick(const QString& schedule, const QDateTime& now);

private:
    QDateTime m_previous;
};

// The three schedule boxes of the main window and their Apply button, without the window.
namespace ScheduleEntry {

// Characters a typed key may add: digits in the hour and minute boxes, the letters of "AM"
// and "PM" in the half box; backspace in all three.
bool acceptsTimeKey(QChar c);
bool acceptsHalfKey(QChar c);

struct ApplyResult
{
    enum Box
    {
        NoBox,
        HourBox,
        MinuteBox
    };
    // The message to show; "Time has been set." when stored.
    QString message;
    // The text to store in System.Schedule; empty when refused.
    QString schedule;
    // The hour box's text afterwards (a leading 0 dropped, or emptied when refused).
    QString hour;
    // The box that was refused and emptied, which takes the focus.
    Box refused = NoBox;
};

ApplyResult apply(const QString& hour, const QString& minutes, const QString& half);

inline const char* NonMilitary = "NON-Military (24 hour) format. Please  Re-enter ...";
inline const char* TimeSet = "Time has been set.";

} // namespace ScheduleEntry
