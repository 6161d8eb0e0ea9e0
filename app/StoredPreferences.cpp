/*
 * Reads the System record's Schedule, Gridlines, ISPChecked, ISP and Minimized texts into a
 * StoredPreferences, turning each stored text into the window's setting.
 */
#include "app/StoredPreferences.h"

#include "db/DataControl.h"

StoredPreferences StoredPreferences::read(DataControl& data)
{
    data.selectTable(QStringLiteral("System"));
    StoredPreferences p;
    const QString schedule = data.field(QStringLiteral("Schedule")).toString();
    const qsizetype colon = schedule.indexOf(QLatin1Char(':'));
    if (schedule != QLatin1String("Blank") && colon >= 0) {
        p.hasSchedule = true;
        p.hour = schedule.left(colon).left(2);
        p.minute = schedule.mid(colon + 1).left(2);
        // For a Schedule of "09:30 PM" the colon is at 2, so hour is "09", minute is "30" and
        // ampm, read four places past the colon, is "PM".
        p.ampm = schedule.mid(colon + 4).left(2);
    }
    p.gridlines = data.field(QStringLiteral("Gridlines")).toString() != QLatin1String("False");
    const QString isp = data.field(QStringLiteral("ISPChecked")).toString();
    if (isp == QLatin1String("LAN"))
        p.connection = Connection::Lan;
    else if (isp == QLatin1String("no"))
        p.connection = Connection::None;
    p.ispChosen = data.field(QStringLiteral("ISP")).toString() != QLatin1String("Blank");
    p.startMinimized = data.field(QStringLiteral("Minimized")).toString() == QLatin1String("yes");
    return p;
}
