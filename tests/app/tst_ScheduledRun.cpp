/*
 * Runs a window with a daily schedule for thirty simulated days against a local web server holding
 * two sites' pages. After each tick the test moves Clock on by the timer's interval. When the
 * simulated date changes, both pages are swapped for that day's. Afterwards each site's table must
 * hold exactly one record per day, with the bytes that day's page gave. The rows put the scheduled
 * minute in a skipped or repeated hour of a New York clock change, or late in the evening.
 */
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/frmMain.h"
#include "base/Clock.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace TestSupport;

namespace {
// The appliance's page for a day: the period is the day before, the bytes its day of the year.
QByteArray pageFor(const QDate& today)
{
    // The page reports the day before; for 1 March 2021 it covers 2021/02/28 and gives 59 bytes,
    // that day's day of the year.
    const QDate day = today.addDays(-1);
    return QStringLiteral(
               "<html><table><tr>\n<td>Period Covered</td>\n<td>%1 00:00 - %1 23:59</td>\n"
               "</tr><tr>\n<td>Bytes Transferred</td>\n<td>%2</td>\n</tr></table>\n")
        .arg(day.toString(QStringLiteral("yyyy/MM/dd")))
        .arg(day.dayOfYear())
        .toLatin1();
}
} // namespace

// Thirty days of the program left running with a daily schedule, its 50-second timer ticking
// on a simulated clock in New York, across a day on which the clocks change.
class tst_ScheduledRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thirtyDays_data();
    void thirtyDays();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_ScheduledRun::initTestCase()
{
    // The clock-change rows only mean something in this zone, so the test fails here in any other.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/New_York"));
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_ScheduledRun::thirtyDays_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QDate>("changeDay");
    // 2:30 AM does not exist on 14 March 2021; 1:30 AM happens twice on 7 November 2021.
    QTest::newRow("spring forward, skipped minute")
        << QDate(2021, 3, 1) << "2:30 AM" << QDate(2021, 3, 14);
    QTest::newRow("spring forward, minute after the jump")
        << QDate(2021, 3, 1) << "3:00 AM" << QDate(2021, 3, 14);
    QTest::newRow("fall back, repeated minute")
        << QDate(2021, 10, 25) << "1:30 AM" << QDate(2021, 11, 7);
    QTest::newRow("fall back, evening") << QDate(2021, 10, 25) << "11:59 PM" << QDate(2021, 11, 7);
}

void tst_ScheduledRun::thirtyDays()
{
    QFETCH(QDate, first);
    QFETCH(QString, schedule);
    QFETCH(QDate, changeDay);
    Q_UNUSED(changeDay);
    NginxServer web;
    web.addPage(QStringLiteral("/a"), pageFor(first));
    web.addPage(QStringLiteral("/b"), pageFor(first));
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "a", web.url("/a"), true, true);
    t.addSite(2, "b", web.url("/b"), true, true);
    t.setSystem("ISPChecked", "no");
    t.setSystem("Schedule", schedule);

    // Starting at seven seconds past midnight, 50-second steps land on seconds 7, 57, 47, 37, 27
    // and 17 in turn.
    Clock::setNow(QDateTime(first, QTime(0, 0, 7)));
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<QTimer>(w, "tmrSchedule")->interval(), 50000);

    const QDate end = first.addDays(30);
    QDate pageDay = first;
    while (Clock::today() < end) {
        // Both pages change only when the simulated date moves on, so every fetch on one day gets
        // that day's figures.
        if (Clock::today() != pageDay) {
            pageDay = Clock::today();
            web.addPage(QStringLiteral("/a"), pageFor(pageDay));
            web.addPage(QStringLiteral("/b"), pageFor(pageDay));
        }
        QVERIFY(QMetaObject::invokeMethod(control<QTimer>(w, "tmrSchedule"), "timeout"));
        // Moved by the timer's own interval, so the ticks keep the spacing they would have running
        // for real.
        Clock::advanceSeconds(control<QTimer>(w, "tmrSchedule")->interval() / 1000);
    }

    // Dates are gathered in table order from every record that has one; records without a valid
    // Date are skipped.
    for (const QString& table : {QStringLiteral("Site1"), QStringLiteral("Site2")}) {
        QList<QDate> stored;
        QList<double> bytes;
        // The first day goes into the site record itself.
        w.Data1().selectTable(table);
        for (; !w.Data1().eof(); w.Data1().moveNext()) {
            const QVariant date = w.Data1().field(QStringLiteral("Date"));
            if (!date.isValid())
                continue;
            stored << date.toDate();
            bytes << w.Data1().field(QStringLiteral("Bytes")).toDouble();
        }
        // Thirty dates from the day before first up to two days before end: for 1 March 2021, 28
        // February to 29 March.
        QList<QDate> expected;
        for (QDate d = first.addDays(-1); d < end.addDays(-1); d = d.addDays(1))
            expected << d;
        // Checked date by date first, so a missing or doubled day is named in the failure, before
        // the list's order is compared.
        for (const QDate& d : expected)
            QVERIFY2(stored.count(d) == 1, qPrintable(table + QLatin1Char(' ') + d.toString()));
        QCOMPARE(stored, expected);
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(bytes.at(i), double(stored.at(i).dayOfYear()));
    }
    // At least one fetch of site a per day; more fetches than days do not fail the test.
    QVERIFY(web.requestCount(QStringLiteral("/a")) >= 30);
    Clock::reset();
}

QTEST_MAIN(tst_ScheduledRun)
#include "tst_ScheduledRun.moc"
