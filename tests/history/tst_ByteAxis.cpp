/*
 * Checks that ByteAxis uses one unit for the axis title and every tick label, and places evenly
 * spaced ticks from zero. Each row gives a value range and the expected title, labels and step in
 * bytes. For example, 0 to 3686.4 bytes is 3.6 KB, so the title reads KB and ticks stand at 0, 1,
 * 2 and 3 KB, 1024 bytes apart. Ranges below zero are read from zero, and empty or non-finite
 * ranges give a single 0 tick.
 */
#include "history/ByteAxis.h"

#include <QLocale>
#include <QTest>

class tst_ByteAxis : public QObject
{
    Q_OBJECT

private slots:
    // The C locale fixes '.' as the decimal point in the expected labels.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void labelsInOneUnit_data();
    void labelsInOneUnit();
};

void tst_ByteAxis::labelsInOneUnit_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<double>("step");
    QTest::newRow("bytes") << 0.0 << 600.0 << "Bytes Transferred"
                           << QStringList{"0", "200", "400", "600"} << 200.0;
    QTest::newRow("kilobytes") << 0.0 << 3686.4 << "Bytes Transferred (KB)"
                               << QStringList{"0", "1", "2", "3"} << 1024.0;
    QTest::newRow("a quarter step")
        << 0.0 << 1.2e9 << "Bytes Transferred (GB)"
        << QStringList{"0.00", "0.25", "0.50", "0.75", "1.00"} << 1073741824.0 / 4;
    // 6e12 bytes is about 5.46 TB, so with a 2 TB step the last tick, 4, stays below the range's
    // top.
    QTest::newRow("terabytes") << 0.0 << 6e12 << "Bytes Transferred (TB)"
                               << QStringList{"0", "2", "4"} << 2 * 1099511627776.0;
    QTest::newRow("zoomed into megabytes")
        << 3.5 * 1048576 << 4.0 * 1048576 << "Bytes Transferred (MB)"
        << QStringList{"3.5", "3.6", "3.7", "3.8", "3.9", "4.0"} << 0.1 * 1048576;
    QTest::newRow("below zero is read from zero")
        << -500.0 << 500.0 << "Bytes Transferred"
        << QStringList{"0", "100", "200", "300", "400", "500"} << 100.0;
    QTest::newRow("an empty range") << 0.0 << 0.0 << "Bytes Transferred" << QStringList{"0"} << 0.0;
    QTest::newRow("no number") << qQNaN() << qInf() << "Bytes Transferred" << QStringList{"0"}
                               << 0.0;
}

void tst_ByteAxis::labelsInOneUnit()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);
    QFETCH(double, step);
    const ByteAxis axis(min, max);
    QCOMPARE(axis.title(), title);
    QStringList shown;
    for (const ByteAxis::Tick& tick : axis.ticks())
        shown << tick.label;
    QCOMPARE(shown, labels);
    // Each label stands at the value it reads, a step apart.
    for (qsizetype k = 1; k < axis.ticks().size(); ++k)
        QVERIFY(qAbs(axis.ticks().at(k).value - axis.ticks().at(k - 1).value - step) < 1e-6 * step);
    QVERIFY(axis.ticks().first().value >= 0);
}

QTEST_GUILESS_MAIN(tst_ByteAxis)
#include "tst_ByteAxis.moc"
