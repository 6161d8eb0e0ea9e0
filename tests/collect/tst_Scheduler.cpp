/*
 * Checks the scheduler that decides when a daily collection run starts, and the rules for the
 * boxes in which the run time is typed. Data tables test the static helpers: clockText formats a
 * local time as 12-hour text, and startsRun compares a schedule string with the previous and
 * current tick. ScheduleEntry::apply turns the typed hour, minutes and half into a schedule string
 * or a refusal naming the box at fault, and the key filters decide which characters each box
 * takes. Two tests step a Scheduler object across the spring and autumn clock changes, so they
 * rely on the zone initTestCase checks.
 */
#include "collect/Scheduler.h"

#include <QTest>
#include <QTimeZone>

class tst_Scheduler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clockText_data();
    void clockText();
    void startsRun_data();
    void startsRun();
    void secondTickInTheMinuteStartsAgain();
    void springForwardStartsOnceInTheSkippedHour();
    void fallBackMatchesInBothRepeatedHours();
    void apply_data();
    void apply();
    void keys();
};

namespace {
// Builds a QDateTime with no zone given, so it is local time in the system zone, and seconds
// default to 0. The daylight-saving tests depend on that zone being the one initTestCase checks.
QDateTime at(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}
} // namespace

// If this comparison fails, QTest skips the remaining test functions, so the clock-change rows are
// never judged against another zone's rules.
void tst_Scheduler::initTestCase()
{
    // The days on which the clocks change are those of New York.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
}

// The rows show the 12-hour form. Hour 0 reads 12 AM and hour 12 reads 12 PM. The hour has no
// leading zero while the minutes keep two digits, and seconds are dropped, so 2:05:59 gives 2:05
// AM.
void tst_Scheduler::clockText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("after midnight") << at(2001, 5, 1, 0, 30) << "12:30 AM";
    QTest::newRow("morning") << at(2001, 5, 1, 2, 5, 59) << "2:05 AM";
    QTest::newRow("noon") << at(2001, 5, 1, 12, 0) << "12:00 PM";
    QTest::newRow("afternoon") << at(2001, 5, 1, 14, 5) << "2:05 PM";
    QTest::newRow("before midnight") << at(2001, 5, 1, 23, 59) << "11:59 PM";
}

void tst_Scheduler::clockText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(Scheduler::clockText(time), text);
}

// A null previous tick, the first constant, means there was no earlier tick, so only the minute of
// now decides: 2:20:05 starts a 2:20 AM run and 2:19:59 does not. With a previous tick, a schedule
// minute passed between the two ticks also starts, as 2:18 then 2:21 does for 2:20 AM. Schedules
// that apply still accepts, such as 0:20 AM, 2:5 AM, 2:20 MA or an empty half, are expected never
// to start, even when the ticks enclose their minute.
void tst_Scheduler::startsRun_data()
{
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QDateTime>("previous");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("starts");
    const QDateTime first;
    QTest::newRow("Blank never") << "Blank" << first << at(2001, 5, 1, 2, 20) << false;
    QTest::newRow("the minute") << "2:20 AM" << first << at(2001, 5, 1, 2, 20, 5) << true;
    QTest::newRow("a minute early") << "2:20 AM" << first << at(2001, 5, 1, 2, 19, 59) << false;
    QTest::newRow("the other half") << "2:20 AM" << first << at(2001, 5, 1, 14, 20) << false;
    QTest::newRow("afternoon") << "2:20 PM" << first << at(2001, 5, 1, 14, 20) << true;
    QTest::newRow("lower case never") << "2:20 am" << first << at(2001, 5, 1, 2, 20) << false;
    QTest::newRow("hour 0 never") << "0:20 AM" << at(2001, 5, 1, 0, 19, 30)
                                  << at(2001, 5, 1, 0, 20, 20) << false;
    QTest::newRow("one-digit minutes never")
        << "2:5 AM" << at(2001, 5, 1, 2, 4, 30) << at(2001, 5, 1, 2, 5, 20) << false;
    QTest::newRow("half A never") << "2:20 A" << first << at(2001, 5, 1, 2, 20) << false;
    QTest::newRow("half P never") << "2:20 P" << first << at(2001, 5, 1, 14, 20) << false;
    QTest::newRow("half MA never") << "2:20 MA" << first << at(2001, 5, 1, 2, 20) << false;
    QTest::newRow("empty half never") << "2:20 " << first << at(2001, 5, 1, 2, 20) << false;
    QTest::newRow("ticks on both sides of a passed minute")
        << "2:20 AM" << at(2001, 5, 1, 2, 18) << at(2001, 5, 1, 2, 21) << true;
    QTest::newRow("passed 12:20 AM")
        << "12:20 AM" << at(2001, 5, 1, 0, 18) << at(2001, 5, 1, 0, 21) << true;
    QTest::newRow("passed 12:20 PM")
        << "12:20 PM" << at(2001, 5, 1, 12, 18) << at(2001, 5, 1, 12, 21) << true;
    QTest::newRow("12:20 AM not at noon")
        << "12:20 AM" << at(2001, 5, 1, 12, 18) << at(2001, 5, 1, 12, 21) << false;
    QTest::newRow("12:20 PM not after midnight")
        << "12:20 PM" << at(2001, 5, 1, 0, 18) << at(2001, 5, 1, 0, 21) << false;
    // The ticks at 23:59:30 on the day before and at 0:01 enclose 12:00 AM, yet no run is expected
    // when the previous tick lies on another day.
    QTest::newRow("previous tick on another day")
        << "12:00 AM" << at(2001, 4, 30, 23, 59, 30) << at(2001, 5, 1, 0, 1) << false;
    // With the clock moved back from 2:30 to 2:10, the previous tick is later than now, and 2:20
    // between them does not count as passed.
    QTest::newRow("clock set back over the minute")
        << "2:20 AM" << at(2001, 5, 1, 2, 30) << at(2001, 5, 1, 2, 10) << false;
}

void tst_Scheduler::startsRun()
{
    QFETCH(QString, schedule);
    QFETCH(QDateTime, previous);
    QFETCH(QDateTime, now);
    QFETCH(bool, starts);
    QCOMPARE(Scheduler::startsRun(schedule, previous, now), starts);
}

// The 2:20:05 and 2:20:55 ticks both return true, so a second tick in the scheduled minute starts
// another run rather than being held back by the first. The ticks at 2:19:15 and 2:21:45 return
// false.
void tst_Scheduler::secondTickInTheMinuteStartsAgain()
{
    Scheduler s;
    QVERIFY(!s.tick(QStringLiteral("2:20 AM"), at(2001, 5, 1, 2, 19, 15)));
    QVERIFY(s.tick(QStringLiteral("2:20 AM"), at(2001, 5, 1, 2, 20, 5)));
    QVERIFY(s.tick(QStringLiteral("2:20 AM"), at(2001, 5, 1, 2, 20, 55)));
    QVERIFY(!s.tick(QStringLiteral("2:20 AM"), at(2001, 5, 1, 2, 21, 45)));
}

void tst_Scheduler::springForwardStartsOnceInTheSkippedHour()
{
    // 14 March 2021: 1:59:59 AM EST is followed by 3:00:00 AM EDT.
    Scheduler s;
    QDateTime t = at(2021, 3, 14, 1, 58, 0);
    int runs = 0;
    // addSecs counts elapsed seconds, so the local clock goes from 1:59:40 at the third tick (100
    // s in) to 3:00:30 at the fourth and never shows 2:20. The single run comes from the two ticks
    // enclosing the skipped minute.
    for (int i = 0; i < 200; ++i, t = t.addSecs(50))
        runs += s.tick(QStringLiteral("2:20 AM"), t) ? 1 : 0;
    QCOMPARE(runs, 1);
}

void tst_Scheduler::fallBackMatchesInBothRepeatedHours()
{
    // 7 November 2021: 1:59:59 AM EDT is followed by 1:00:00 AM EST. The minute comes twice;
    // the second run finds the day stored.
    Scheduler s;
    QDateTime t = at(2021, 11, 7, 0, 58, 0);
    QVERIFY(t.isDaylightTime());
    int runs = 0;
    // 1:30 AM first comes 1920 s after the 0:58 start, between the ticks at 1900 s (1:29:40 EDT)
    // and 1950 s (1:30:30 EDT). An hour later the ticks at 5500 s and 5550 s read 1:29:40 and
    // 1:30:30 EST.
    for (int i = 0; i < 200; ++i, t = t.addSecs(50))
        runs += s.tick(QStringLiteral("1:30 AM"), t) ? 1 : 0;
    // After 200 steps of 50 s the clock reads 2:44:40 EST, past the change.
    QVERIFY(!t.isDaylightTime());
    // At this alignment each of the two 1:30 minutes sees one tick.
    QCOMPARE(runs, 2);
}

// The hourAfter column is the hour box text after apply: a leading zero is dropped, so 01 gives 1,
// and the text is emptied when the hour is refused but kept when only the minutes are. The half is
// stored upper-cased as typed, even mA, and an empty half is accepted. The refused column names
// the box the refusal points at, NoBox when the time is set.
void tst_Scheduler::apply_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("hourAfter");
    QTest::addColumn<int>("refused");
    // Expected messages come from ScheduleEntry's own constants, and the ApplyResult values are
    // held as int because the refused column is declared int.
    const QString set = QLatin1String(ScheduleEntry::TimeSet);
    const QString refusal = QLatin1String(ScheduleEntry::NonMilitary);
    const int none = ScheduleEntry::ApplyResult::NoBox;
    const int hourBox = ScheduleEntry::ApplyResult::HourBox;
    const int minuteBox = ScheduleEntry::ApplyResult::MinuteBox;
    QTest::newRow("2:20 am") << "2"
                             << "20"
                             << "am" << set << "2:20 AM"
                             << "2" << none;
    QTest::newRow("hour 3") << "3"
                            << "20"
                            << "PM" << set << "3:20 PM"
                            << "3" << none;
    QTest::newRow("hour 9") << "9"
                            << "00"
                            << "PM" << set << "9:00 PM"
                            << "9" << none;
    QTest::newRow("hour 0") << "0"
                            << "20"
                            << "AM" << set << "0:20 AM"
                            << "0" << none;
    QTest::newRow("hour 00") << "00"
                             << "20"
                             << "AM" << set << "0:20 AM"
                             << "0" << none;
    QTest::newRow("hour 01") << "01"
                             << "20"
                             << "AM" << set << "1:20 AM"
                             << "1" << none;
    QTest::newRow("hour 02") << "02"
                             << "20"
                             << "AM" << set << "2:20 AM"
                             << "2" << none;
    QTest::newRow("hour 10") << "10"
                             << "20"
                             << "AM" << set << "10:20 AM"
                             << "10" << none;
    QTest::newRow("hour 12") << "12"
                             << "20"
                             << "AM" << set << "12:20 AM"
                             << "12" << none;
    // Among two-digit hours with a leading zero, 00, 01 and 02 are set, while 03 and 09 get the
    // same refusal as 13 and above.
    QTest::newRow("hour 03") << "03"
                             << "20"
                             << "AM" << refusal << ""
                             << "" << hourBox;
    QTest::newRow("hour 09") << "09"
                             << "20"
                             << "AM" << refusal << ""
                             << "" << hourBox;
    QTest::newRow("hour 13") << "13"
                             << "20"
                             << "AM" << refusal << ""
                             << "" << hourBox;
    QTest::newRow("hour 20") << "20"
                             << "20"
                             << "AM" << refusal << ""
                             << "" << hourBox;
    QTest::newRow("hour 99") << "99"
                             << "20"
                             << "AM" << refusal << ""
                             << "" << hourBox;
    QTest::newRow("minutes 00") << "2"
                                << "00"
                                << "AM" << set << "2:00 AM"
                                << "2" << none;
    QTest::newRow("minutes 59") << "2"
                                << "59"
                                << "AM" << set << "2:59 AM"
                                << "2" << none;
    // One-digit minutes are accepted for 5 but refused for 6. The schedule keeps them as typed,
    // giving 2:5 AM, which startsRun never matches.
    QTest::newRow("minutes 5") << "2"
                               << "5"
                               << "AM" << set << "2:5 AM"
                               << "2" << none;
    QTest::newRow("minutes 60") << "2"
                                << "60"
                                << "AM" << refusal << ""
                                << "2" << minuteBox;
    QTest::newRow("minutes 6") << "2"
                               << "6"
                               << "AM" << refusal << ""
                               << "2" << minuteBox;
    QTest::newRow("leading 0 dropped before the minutes are refused") << "01"
                                                                      << "75"
                                                                      << "AM" << refusal << ""
                                                                      << "1" << minuteBox;
    QTest::newRow("half as typed") << "2"
                                   << "20"
                                   << "mA" << set << "2:20 MA"
                                   << "2" << none;
    QTest::newRow("empty half") << "2"
                                << "20"
                                << "" << set << "2:20 "
                                << "2" << none;
    // Empty boxes get a prompt for that box instead of the refusal text, and an empty hour is
    // reported even though the minutes are filled.
    QTest::newRow("empty hour") << ""
                                << "20"
                                << "AM"
                                << "Please enter the hour before you click Apply."
                                << ""
                                << "" << hourBox;
    QTest::newRow("empty minutes") << "2"
                                   << ""
                                   << "AM"
                                   << "Please enter the minutes before you click Apply."
                                   << ""
                                   << "2" << minuteBox;
    QTest::newRow("pasted letters in the hour") << "a"
                                                << "20"
                                                << "AM" << refusal << ""
                                                << "" << hourBox;
    QTest::newRow("pasted letters in the minutes") << "2"
                                                   << "x1"
                                                   << "AM" << refusal << ""
                                                   << "2" << minuteBox;
}

void tst_Scheduler::apply()
{
    QFETCH(QString, hour);
    QFETCH(QString, minutes);
    QFETCH(QString, half);
    QFETCH(QString, message);
    QFETCH(QString, schedule);
    QFETCH(QString, hourAfter);
    QFETCH(int, refused);
    // All four fields are compared on every row, so a refusal must also leave the schedule empty,
    // and a set time must leave refused at NoBox.
    const ScheduleEntry::ApplyResult r = ScheduleEntry::apply(hour, minutes, half);
    QCOMPARE(r.message, message);
    QCOMPARE(r.schedule, schedule);
    QCOMPARE(r.hour, hourAfter);
    QCOMPARE(int(r.refused), refused);
}

void tst_Scheduler::keys()
{
    // Backspace passes both filters so entries can be erased. The time boxes reject the colon,
    // minus, space, tab and a control character, and the half box rejects a digit, other letters,
    // space and a control character.
    for (const QChar c : QStringLiteral("0123456789\b"))
        QVERIFY(ScheduleEntry::acceptsTimeKey(c));
    for (const QChar c : QStringLiteral("aAmMpP\b"))
        QVERIFY(ScheduleEntry::acceptsHalfKey(c));
    for (const QChar c : QStringLiteral("a:- \t\x16"))
        QVERIFY(!ScheduleEntry::acceptsTimeKey(c));
    for (const QChar c : QStringLiteral("1bxn \x16"))
        QVERIFY(!ScheduleEntry::acceptsHalfKey(c));
}

QTEST_GUILESS_MAIN(tst_Scheduler)
#include "tst_Scheduler.moc"
