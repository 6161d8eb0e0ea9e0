/*
 * Checks that a window placement survives a write and read through an INI settings file, that
 * reading drops stored geometry or column widths it cannot use, and that a stored rectangle is
 * fitted onto the screens there are now. roundTrip goes through WindowPlacement::write.
 * readHostile writes the INI text by hand, so values the program would never write itself still
 * reach WindowPlacement::read. fitToScreens calls the static fitting function directly with screen
 * rectangles, so no real display is needed.
 */
#include "app/WindowPlacement.h"
#include "base/SettingsKeys.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The main window's place, size and column widths as kept in the user's settings file, read
// back from values a user may have edited, and fitted onto the screens there are now.
class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void readHostile_data();
    void readHostile();
    void fitToScreens_data();
    void fitToScreens();

private:
    // Lives as long as the test object, so every case shares one folder; each case removes
    // user.conf first so that no earlier case's keys leak in.
    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath(QStringLiteral("user.conf")); }
};

namespace {
QString key(const char* name)
{
    // Builds the full key, group then name, from the constants the program uses, so the last check
    // in readHostile fails if those constants stop matching the key names written there by hand.
    return QLatin1String(SettingsKeys::MainWindowGroup) + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

void tst_WindowPlacement::roundTrip()
{
    QFile::remove(file());
    WindowPlacement p;
    // A negative left edge is a place a window can have, so it must come back unchanged.
    p.position = QPoint(-40, 25);
    p.size = QSize(1200, 900);
    p.maximized = true;
    p.columnWidths = {180, 260, 90, 70};
    {
        // Scoped so that the settings object's destructor writes the file before a second
        // QSettings reads it back.
        QSettings settings(file(), QSettings::IniFormat);
        p.write(settings);
    }
    const QSettings settings(file(), QSettings::IniFormat);
    const WindowPlacement back = WindowPlacement::read(settings);
    QCOMPARE(back.position, p.position);
    QCOMPARE(back.size, p.size);
    QCOMPARE(back.maximized, true);
    QCOMPARE(back.columnWidths, p.columnWidths);
}

void tst_WindowPlacement::readHostile_data()
{
    QTest::addColumn<QStringList>("geometry");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<bool>("hasGeometry");
    QTest::addColumn<int>("columnCount");

    const QString four = QStringLiteral("100,200,80,60");
    QTest::newRow("as written") << QStringList{"10", "20", "640", "480"} << four << true << 4;
    QTest::newRow("spaces around numbers")
        << QStringList{" 10", "20 ", "640", "480"} << "100, 200 ,80, 60" << true << 4;
    QTest::newRow("nothing stored") << QStringList{"", "", "", ""} << QString() << false << 0;
    // Geometry is all or nothing: one bad value drops both position and size, while the column
    // widths are judged on their own and stay at four.
    QTest::newRow("one value missing") << QStringList{"10", "", "640", "480"} << four << false << 4;
    QTest::newRow("not a number") << QStringList{"10", "20", "wide", "480"} << four << false << 4;
    QTest::newRow("fraction") << QStringList{"10", "20", "640.5", "480"} << four << false << 4;
    QTest::newRow("zero size") << QStringList{"10", "20", "0", "480"} << four << false << 4;
    QTest::newRow("negative size") << QStringList{"10", "20", "-640", "480"} << four << false << 4;
    QTest::newRow("huge size") << QStringList{"10", "20", "2147483647", "480"} << four << false
                               << 4;
    // A left edge of -999999 is refused, but -3000 below is kept, so read bounds the coordinates
    // rather than refusing every negative one.
    QTest::newRow("past any desktop")
        << QStringList{"-999999", "20", "640", "480"} << four << false << 4;
    QTest::newRow("off the left edge is a place")
        << QStringList{"-3000", "-20", "640", "480"} << four << true << 4;
    QTest::newRow("a column not a number")
        << QStringList{"10", "20", "640", "480"} << "100,x,80,60" << true << 0;
    QTest::newRow("a column of no width")
        << QStringList{"10", "20", "640", "480"} << "100,0,80,60" << true << 0;
    // Forty repeats of "50," plus a last "50" make 41 widths; too many drops the whole list, as a
    // single bad width does.
    QTest::newRow("far too many columns")
        << QStringList{"10", "20", "640", "480"} << QString("50,").repeated(40) + "50" << true << 0;
}

void tst_WindowPlacement::readHostile()
{
    QFETCH(QStringList, geometry);
    QFETCH(QString, columns);
    QFETCH(bool, hasGeometry);
    QFETCH(int, columnCount);
    QFile::remove(file());
    {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // IniFormat stores a space in a group or key name as %20, so this is the spelling the
        // program's own writes produce.
        QByteArray ini = "[Main%20Window]\n";
        const char* names[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i)
            if (!geometry.at(i).isEmpty())
                ini += QByteArray(names[i]) + '=' + geometry.at(i).toUtf8() + '\n';
        if (!columns.isEmpty())
            ini += "Column%20Widths=" + columns.toUtf8() + '\n';
        f.write(ini);
    }
    const QSettings settings(file(), QSettings::IniFormat);
    const WindowPlacement p = WindowPlacement::read(settings);
    QCOMPARE(p.position.has_value(), hasGeometry);
    QCOMPARE(p.size.has_value(), hasGeometry);
    if (hasGeometry)
        QCOMPARE(p.size->width(), geometry.at(2).trimmed().toInt());
    QCOMPARE(p.columnWidths.size(), columnCount);
    QVERIFY(!p.maximized);
    // The keys are the ones the program writes.
    QCOMPARE(settings.contains(key(SettingsKeys::MainWindowWidth)), !geometry.at(2).isEmpty());
}

void tst_WindowPlacement::fitToScreens_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");

    const QRect laptop(0, 0, 1366, 768);
    const QRect rightMonitor(1366, 0, 1920, 1080);
    const QRect panelOnTop(0, 32, 1280, 992);
    QTest::newRow("fits where it was")
        << QRect(100, 50, 800, 600) << QList<QRect>{laptop} << QRect(100, 50, 800, 600);
    QTest::newRow("on the second screen")
        << QRect(1500, 100, 1200, 900) << QList<QRect>{laptop, rightMonitor}
        << QRect(1500, 100, 1200, 900);
    // Worked: the 800 by 600 window no longer meets any screen, so it is centred on the laptop: x
    // = (1366 - 800) / 2 = 283, y = (768 - 600) / 2 = 84.
    QTest::newRow("second screen gone: centred on the first")
        << QRect(1500, 100, 800, 600) << QList<QRect>{laptop} << QRect(283, 84, 800, 600);
    QTest::newRow("larger than the screen: shrunk onto it")
        << QRect(0, 0, 1920, 1200) << QList<QRect>{laptop} << QRect(0, 0, 1366, 768);
    // Its right edge at 1800 passes 1366, so it moves left to 1366 - 800 = 566, keeping its y and
    // its size.
    QTest::newRow("half off the right edge: moved in")
        << QRect(1000, 100, 800, 600) << QList<QRect>{laptop} << QRect(566, 100, 800, 600);
    QTest::newRow("above a top panel: moved below it")
        << QRect(10, 0, 800, 600) << QList<QRect>{panelOnTop} << QRect(10, 32, 800, 600);
    // Below the 523 by 426 design size passed in, the size grows to it and the position stays.
    QTest::newRow("smaller than the design: the design size")
        << QRect(10, 40, 200, 100) << QList<QRect>{laptop} << QRect(10, 40, 523, 426);
    // The design size wins over the screen: a 480 by 320 screen still gets a 523 by 426 window,
    // put at that screen's top-left corner.
    QTest::newRow("screen smaller than the design: the design size at its corner")
        << QRect(50, 50, 800, 600) << QList<QRect>{QRect(0, 0, 480, 320)} << QRect(0, 0, 523, 426);
    QTest::newRow("no screen known: as stored")
        << QRect(50, 50, 800, 600) << QList<QRect>{} << QRect(50, 50, 800, 600);
}

void tst_WindowPlacement::fitToScreens()
{
    QFETCH(QRect, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::fitToScreens(stored, screens, QSize(523, 426)), expected);
}

// No GUI application is needed, as nothing here creates a widget or asks for a screen.
QTEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_WindowPlacement.moc"
