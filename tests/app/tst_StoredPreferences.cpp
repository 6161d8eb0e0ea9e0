/*
 * Checks StoredPreferences::read against System values written as raw strings into a temporary
 * database. Each data row gives the schedule, gridlines, connection, ISP and minimized strings,
 * together with the hour, minute and AM/PM that read should yield, where an empty list means no
 * schedule. It also gives the expected gridlines, connection, ISP-chosen and start-minimized
 * results. After the call the data object must be on the System table.
 */
#include "TestSupport.h"

#include "app/StoredPreferences.h"

#include <QTest>

using namespace TestSupport;

class tst_StoredPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_sandbox = std::make_unique<SettingsSandbox>(); }
    void read_data();
    void read();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_StoredPreferences::read_data()
{
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("gridlines");
    QTest::addColumn<QString>("ispChecked");
    QTest::addColumn<QString>("isp");
    QTest::addColumn<QString>("minimized");
    QTest::addColumn<QStringList>("time");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("connection");
    QTest::addColumn<bool>("ispChosen");
    QTest::addColumn<bool>("startMinimized");

    using C = StoredPreferences::Connection;
    // Blank schedule means no schedule, and "yes" as the connection reads as Dial. A Blank ISP is
    // not chosen, and "no" leaves start minimized off.
    QTest::newRow("new database") << "Blank"
                                  << "True"
                                  << "yes"
                                  << "Blank"
                                  << "no" << QStringList() << true << int(C::Dial) << false
                                  << false;
    QTest::newRow("schedule and LAN")
        << "11:45 PM"
        << "False"
        << "LAN"
        << "Blank"
        << "yes" << QStringList{"11", "45", "PM"} << false << int(C::Lan) << false << true;
    // An empty gridlines value still reads as on, and "no" gives None. Any ISP other than Blank
    // counts as chosen. "No" with a capital leaves start minimized off, while "yes" elsewhere
    // turns it on.
    QTest::newRow("one-digit hour, no net")
        << "2:20 AM"
        << ""
        << "no"
        << "MyISP"
        << "No" << QStringList{"2", "20", "AM"} << true << int(C::None) << true << false;
    // Start-up reads the half from the fourth character after the ":".
    QTest::newRow("one-digit minutes read back oddly")
        << "2:5 AM"
        << "True"
        << "LAN"
        << "Blank"
        << "no" << QStringList{"2", "5 ", "M"} << true << int(C::Lan) << false << false;
    // "1120" has no colon, so there is no schedule at all. Lower-case "false" still leaves
    // gridlines on, unlike "False", and an empty connection falls back to Dial.
    QTest::newRow("time without colon")
        << "1120"
        << "false"
        << ""
        << "MyISP"
        << "yes" << QStringList() << true << int(C::Dial) << true << true;
}

void tst_StoredPreferences::read()
{
    QFETCH(QString, schedule);
    QFETCH(QString, gridlines);
    QFETCH(QString, ispChecked);
    QFETCH(QString, isp);
    QFETCH(QString, minimized);
    QFETCH(QStringList, time);
    QFETCH(bool, grid);
    QFETCH(int, connection);
    QFETCH(bool, ispChosen);
    QFETCH(bool, startMinimized);

    TempDb t;
    t.setSystem("Schedule", schedule);
    t.setSystem("Gridlines", gridlines);
    t.setSystem("ISPChecked", ispChecked);
    t.setSystem("ISP", isp);
    t.setSystem("Minimized", minimized);
    // A site table is added after the System values, so the database holds more than System when
    // read runs.
    t.addSite(1, "a", "http://a/", true);

    const StoredPreferences p = StoredPreferences::read(t.data());
    QCOMPARE(t.data().recordSource(), QStringLiteral("System"));
    QCOMPARE(p.hasSchedule, !time.isEmpty());
    // Hour, minute and AM/PM are compared only when a schedule was found.
    if (p.hasSchedule)
        QCOMPARE((QStringList{p.hour, p.minute, p.ampm}), time);
    QCOMPARE(p.gridlines, grid);
    QCOMPARE(int(p.connection), connection);
    QCOMPARE(p.ispChosen, ispChosen);
    QCOMPARE(p.startMinimized, startMinimized);
}

QTEST_GUILESS_MAIN(tst_StoredPreferences)
#include "tst_StoredPreferences.moc"
