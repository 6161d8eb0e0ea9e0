/*
 * Drives the main window's hour, minutes and half-of-day boxes and its Apply button with simulated
 * keys and clicks. Each case then checks the System table's Schedule field, what the boxes hold,
 * which box has focus and which message went through Dialogs. Every case builds its own TempDb and
 * frmMain. init pins Clock to 2:00 PM on 1 May 2001 and cleanup resets it. The last two cases fire
 * the schedule timer's timeout by hand after moving Clock, and take the label lblToday turning to
 * "0 Bytes" as the sign that a run took place.
 */
#include "TestSupport.h"

#include "base/Clock.h"
#include "ui/Dialogs.h"
#include "app/frmMain.h"
#include "collect/Scheduler.h"
#include "tray/clsSysTray.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace TestSupport;

namespace {
// Reads Schedule from the database itself, so a check sees what Apply saved rather than what the
// boxes display.
QString storedSchedule(frmMain& w)
{
    w.Data1().selectTable(QStringLiteral("System"));
    return w.Data1().field(QStringLiteral("Schedule")).toString();
}

// Clears and fills a box with real key events (select all, one Backspace, then the keys), so
// whatever filters keystrokes in the window sees each character as a user's typing would.
void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}
} // namespace

class tst_ScheduleBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void apply_data();
    void apply();
    void keyFilters();
    void clickOnTheHalfSelectsIt();
    void tickStartsTheRunAtTheStoredMinute();
    void appliedScheduleStartsARun();

private:
    // Kept for the whole run, so that every case reads and writes settings inside the same
    // sandbox.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_ScheduleBoxes::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_ScheduleBoxes::init()
{
    Dialogs::clear();
    m_sandbox->setInstallType("User");
    // A fixed afternoon minute; appliedScheduleStartsARun stores 2:01 PM and later moves the clock
    // on from here to 14:01:10.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(14, 0)));
}

void tst_ScheduleBoxes::cleanup()
{
    Clock::reset();
}

// Columns: the three typed texts, the expected message, the stored Schedule, what the hour and
// minutes boxes hold afterwards, and the objectName of the box that ends up with focus.
void tst_ScheduleBoxes::apply_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("hourAfter");
    QTest::addColumn<QString>("minutesAfter");
    QTest::addColumn<QString>("focus");
    // ScheduleEntry's own message texts are used, so the rows follow any change to their wording.
    const QString set = QLatin1String(ScheduleEntry::TimeSet);
    const QString refused = QLatin1String(ScheduleEntry::NonMilitary);
    // Accepted: lower-case "pm" is stored upper-cased as "2:20 PM", and the boxes keep what was
    // typed.
    QTest::newRow("2:20 pm") << "2"
                             << "20"
                             << "pm" << set << "2:20 PM"
                             << "2"
                             << "20"
                             << "txtTime";
    // A leading zero in the hour is dropped: "01" is stored as "1:05 AM" and the hour box then
    // shows "1", while "05" keeps its zero.
    QTest::newRow("hour 01") << "01"
                             << "05"
                             << "AM" << set << "1:05 AM"
                             << "1"
                             << "05"
                             << "txtTime";
    // Refused rows leave Schedule at "Blank", clear only the box at fault and put the focus on it,
    // so both 03 and 13 empty the hour and keep the minutes.
    QTest::newRow("hour 03") << "03"
                             << "20"
                             << "AM" << refused << "Blank"
                             << ""
                             << "20"
                             << "txtTime";
    QTest::newRow("hour 13") << "13"
                             << "20"
                             << "AM" << refused << "Blank"
                             << ""
                             << "20"
                             << "txtTime";
    // A minute of 75 is refused the same way, but now the minutes box is emptied and focused while
    // the hour stays.
    QTest::newRow("minutes 75") << "11"
                                << "75"
                                << "PM" << refused << "Blank"
                                << "11"
                                << ""
                                << "txtTime2";
    // An empty box gets its own message naming the missing part, and the focus moves to that box.
    QTest::newRow("empty hour") << ""
                                << "20"
                                << "AM"
                                << "Please enter the hour before you click Apply."
                                << "Blank"
                                << ""
                                << "20"
                                << "txtTime";
    QTest::newRow("empty minutes") << "9"
                                   << ""
                                   << "AM"
                                   << "Please enter the minutes before you click Apply."
                                   << "Blank"
                                   << "9"
                                   << ""
                                   << "txtTime2";
}

void tst_ScheduleBoxes::apply()
{
    QFETCH(QString, hour);
    QFETCH(QString, minutes);
    QFETCH(QString, half);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(QString, hourAfter);
    QFETCH(QString, minutesAfter);
    QFETCH(QString, focus);
    TempDb t;
    t.setSystem("ISPChecked", "LAN");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    // The window must be exposed before clicks and focus can be tested; the focus is read from
    // QApplication at the end.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    retype(w.txtTime, hour);
    retype(w.txtTime2, minutes);
    retype(w.txtAMPM, half);
    // One Ok is queued for the single message Apply is expected to show on every row, accepted or
    // refused.
    Dialogs::queueAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.cmdApply, Qt::LeftButton);
    // asked() records each message with a '|' before it, and exactly one entry must be there.
    QCOMPARE(Dialogs::asked(), QStringList({QLatin1Char('|') + message}));
    QCOMPARE(storedSchedule(w), stored);
    QCOMPARE(w.txtTime->text(), hourAfter);
    QCOMPARE(w.txtTime2->text(), minutesAfter);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void tst_ScheduleBoxes::keyFilters()
{
    TempDb t;
    t.setSystem("ISPChecked", "LAN");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Letters and the colon are dropped from the hour: "1a:2" leaves "12".
    retype(w.txtTime, QStringLiteral("1a:2"));
    QCOMPARE(w.txtTime->text(), QStringLiteral("12"));
    // The minus, the blank and the letter are dropped from the minutes: "-4 5x" leaves "45".
    retype(w.txtTime2, QStringLiteral("-4 5x"));
    QCOMPARE(w.txtTime2->text(), QStringLiteral("45"));
    // Backspace is still let through, taking "45" to "4".
    QTest::keyClick(w.txtTime2, Qt::Key_Backspace);
    QCOMPARE(w.txtTime2->text(), QStringLiteral("4"));
    // The half box keeps letters only, and keeps their case: "x1Pm" leaves "Pm".
    retype(w.txtAMPM, QStringLiteral("x1Pm"));
    QCOMPARE(w.txtAMPM->text(), QStringLiteral("Pm"));
    // Tab still moves on from a box.
    w.txtTime->setFocus();
    QTest::keyClick(w.txtTime, Qt::Key_Tab);
    QVERIFY(!w.txtTime->hasFocus());
}

// A stored "12:05 PM" fills the half box with "PM" at start-up.
void tst_ScheduleBoxes::clickOnTheHalfSelectsIt()
{
    TempDb t;
    t.setSystem("ISPChecked", "LAN");
    t.setSystem("Schedule", "12:05 PM");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.txtAMPM->text(), QStringLiteral("PM"));
    // Clicked two pixels in from the left edge, where a plain click would only place the cursor
    // before the text.
    QTest::mouseClick(w.txtAMPM, Qt::LeftButton, {}, QPoint(2, w.txtAMPM->height() / 2));
    // Polled, so a selection made later in the event loop also passes.
    QTRY_COMPARE(w.txtAMPM->selectedText(), QStringLiteral("PM"));
    QTest::keyClicks(w.txtAMPM, QStringLiteral("a"));
    // The typed "a" replaces the whole selected "PM" instead of being put beside it.
    QCOMPARE(w.txtAMPM->text(), QStringLiteral("a"));
}

void tst_ScheduleBoxes::tickStartsTheRunAtTheStoredMinute()
{
    TempDb t;
    // An unchecked site: a run fetches nothing and shows a total of nothing.
    t.addSite(1, "one", QStringLiteral("http://127.0.0.1:9/"), false);
    t.setSystem("ISPChecked", "LAN");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // Fifty seconds is less than a minute, so every minute gets at least one tick and some minutes
    // get two.
    QVERIFY(w.tmrSchedule->isActive());
    QCOMPARE(w.tmrSchedule->interval(), 50000);
    // Resets the label, fires timeout directly and reports a run only when the signal was found
    // and the label turned to "0 Bytes".
    const auto runs = [&w]() {
        w.lblToday->setText(QStringLiteral("N/A"));
        const bool ticked = QMetaObject::invokeMethod(w.tmrSchedule, "timeout");
        return ticked && w.lblToday->text() == QLatin1String("0 Bytes");
    };
    // "Blank" whatever the boxes show.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 5)));
    // Schedule is still at its default, so 2:20:05 starts nothing.
    QVERIFY(!runs());
    t.setSystem("Schedule", "2:20 AM");
    // The value is changed in the database under a running window, and the very next tick already
    // uses it.
    QVERIFY(runs());
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 55)));
    // Fifty seconds later in the same minute still runs: hour and minute are matched, the seconds
    // are not.
    QVERIFY(runs());
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 21, 45)));
    // At 2:21:45 the scheduled minute has passed.
    QVERIFY(!runs());
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(14, 20, 5)));
    // 14:20 reads 2:20 on a twelve-hour clock but is PM, so the AM of the schedule must count.
    QVERIFY(!runs());
}

void tst_ScheduleBoxes::appliedScheduleStartsARun()
{
    TempDb t;
    t.addSite(1, "one", QStringLiteral("http://127.0.0.1:9/"), false);
    t.setSystem("ISPChecked", "LAN");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    retype(w.txtTime, QStringLiteral("02"));
    retype(w.txtTime2, QStringLiteral("01"));
    retype(w.txtAMPM, QStringLiteral("pm"));
    Dialogs::queueAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.cmdApply, Qt::LeftButton);
    // "02", "01" and "pm" are stored as "2:01 PM": leading zero dropped, half upper-cased.
    QCOMPARE(storedSchedule(w), QStringLiteral("2:01 PM"));
    // The clock moved on to the minute: the timer's next tick starts the run.
    w.lblToday->setText(QStringLiteral("N/A"));
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(14, 1, 10)));
    QVERIFY(QMetaObject::invokeMethod(w.tmrSchedule, "timeout"));
    QCOMPARE(w.lblToday->text(), QStringLiteral("0 Bytes"));
}

QTEST_MAIN(tst_ScheduleBoxes)
#include "tst_ScheduleBoxes.moc"
