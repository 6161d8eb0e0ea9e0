/*
 * Checks clsSysTray, which shows a window's icon in the system tray and turns tray input into six
 * mouse signals. Numeric notification codes are handled at once through notify. Qt activation
 * reasons go through onActivated and are raised only later, once the event loop runs. Further
 * tests cover the 63-character limit on the shown tip, the window title following the tip while
 * minimised, and the built-in double-click restore. They also check that notifications are dropped
 * while a handler runs or a popup menu is open, and that the tip is kept across removing and
 * re-adding the icon.
 */
#include "tray/clsSysTray.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class tst_clsSysTray : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void tipCutTo63();
    void captionFollowsTipOnlyWhileMinimised();
    void events_data();
    void events();
    void activationReasons_data();
    void activationReasons();
    void doubleClickRestores();
    void busyDropsNestedNotifications();
    void clicksWhileTheMenuIsOpenAreDropped();
    void iconAndPresence();
};

void tst_clsSysTray::initialState()
{
    clsSysTray tray;
    // The built-in restore on double-click is on by default.
    QVERIFY(tray.DefaultDblClk());
    QCOMPARE(tray.ToolTip(), QString());
    QVERIFY(!tray.isInSysTray());
    QVERIFY(tray.SourceWindow() == nullptr);
}

void tst_clsSysTray::tipCutTo63()
{
    clsSysTray tray;
    const QString tip(70, QLatin1Char('t'));
    tray.setToolTip(tip);
    QCOMPARE(tray.ToolTip(), tip);
    // ToolTip keeps all 70 characters, while the tip actually shown is cut to the first 63.
    QCOMPARE(tray.shownTip(), tip.left(63));
    tray.ChangeToolTip(QStringLiteral("short"));
    QCOMPARE(tray.shownTip(), QStringLiteral("short"));
}

void tst_clsSysTray::captionFollowsTipOnlyWhileMinimised()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("start"));
    clsSysTray tray;
    tray.setSourceWindow(&window);
    window.show();
    tray.ChangeToolTip(QStringLiteral("Collecting Information ..."));
    // While the window is shown normally, ChangeToolTip leaves the window title alone.
    QCOMPARE(window.windowTitle(), QStringLiteral("start"));
    window.setWindowState(Qt::WindowMinimized);
    tray.ChangeToolTip(QStringLiteral("Collecting Information ..."));
    QCOMPARE(window.windowTitle(), QStringLiteral("Collecting Information ..."));
}

void tst_clsSysTray::events_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("signal");
    // Codes 513 to 518 map in order to the six button signals. Codes 512 and 519 raise nothing.
    QTest::newRow("513") << 513 << "LButtonDown";
    QTest::newRow("514") << 514 << "LButtonUp";
    QTest::newRow("515") << 515 << "LButtonDblClk";
    QTest::newRow("516") << 516 << "RButtonDown";
    QTest::newRow("517") << 517 << "RButtonUp";
    QTest::newRow("518") << 518 << "RButtonDblClk";
    QTest::newRow("mouse move") << 512 << "";
    QTest::newRow("middle button") << 519 << "";
}

void tst_clsSysTray::events()
{
    QFETCH(int, code);
    QFETCH(QString, signal);
    clsSysTray tray;
    QStringList raised;
    connect(&tray, &clsSysTray::LButtonDblClk, this, [&]() { raised << "LButtonDblClk"; });
    connect(&tray, &clsSysTray::LButtonDown, this, [&]() { raised << "LButtonDown"; });
    connect(&tray, &clsSysTray::LButtonUp, this, [&]() { raised << "LButtonUp"; });
    connect(&tray, &clsSysTray::RButtonDblClk, this, [&]() { raised << "RButtonDblClk"; });
    connect(&tray, &clsSysTray::RButtonDown, this, [&]() { raised << "RButtonDown"; });
    connect(&tray, &clsSysTray::RButtonUp, this, [&]() { raised << "RButtonUp"; });
    // Signals raised through notify arrive before it returns, with no event processing in between.
    tray.notify(code);
    QCOMPARE(raised, signal.isEmpty() ? QStringList() : QStringList{signal});
}

void tst_clsSysTray::activationReasons_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("signal");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << "LButtonUp";
    QTest::newRow("double-click") << int(QSystemTrayIcon::DoubleClick) << "LButtonDblClk";
    QTest::newRow("right button") << int(QSystemTrayIcon::Context) << "RButtonUp";
    QTest::newRow("middle button") << int(QSystemTrayIcon::MiddleClick) << "";
}

void tst_clsSysTray::activationReasons()
{
    QFETCH(int, reason);
    QFETCH(QString, signal);
    clsSysTray tray;
    QStringList raised;
    connect(&tray, &clsSysTray::LButtonUp, this, [&]() { raised << "LButtonUp"; });
    connect(&tray, &clsSysTray::LButtonDblClk, this, [&]() { raised << "LButtonDblClk"; });
    connect(&tray, &clsSysTray::RButtonUp, this, [&]() { raised << "RButtonUp"; });
    connect(&tray, &clsSysTray::LButtonDown, this, [&]() { raised << "LButtonDown"; });
    connect(&tray, &clsSysTray::RButtonDown, this, [&]() { raised << "RButtonDown"; });
    // Each reason maps to one signal: click to LButtonUp, double-click to LButtonDblClk, context
    // to RButtonUp, and middle to nothing. No Down signal is ever raised this way.
    tray.onActivated(QSystemTrayIcon::ActivationReason(reason));
    // Never inside the icon's own event: a handler may remove the icon and its window.
    QCOMPARE(raised, QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(raised, signal.isEmpty() ? QStringList() : QStringList{signal});
}

void tst_clsSysTray::doubleClickRestores()
{
    QWidget window;
    clsSysTray tray;
    tray.setSourceWindow(&window);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    // Minimising to the tray hides the window and reports the icon as being in the tray.
    tray.MinToSysTray();
    QVERIFY(!window.isVisible());
    QVERIFY(tray.isInSysTray());
    QSignalSpy spy(&tray, &clsSysTray::LButtonDblClk);
    // A left double-click both raises LButtonDblClk and restores the window, clearing the
    // minimised state and taking the icon out of the tray.
    tray.notify(clsSysTray::LeftDoubleClick);
    QCOMPARE(spy.count(), 1);
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    QVERIFY(!tray.isInSysTray());

    // Without the built-in restore the event still comes, and the window stays hidden.
    tray.setDefaultDblClk(false);
    tray.MinToSysTray();
    tray.notify(clsSysTray::LeftDoubleClick);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!window.isVisible());
}

void tst_clsSysTray::busyDropsNestedNotifications()
{
    clsSysTray tray;
    int rightUps = 0;
    int nested = 0;
    connect(&tray, &clsSysTray::RButtonUp, this, [&]() {
        ++rightUps;
        // A click on the icon while the menu is open arrives in the middle of this handler.
        tray.notify(clsSysTray::LeftUp);
        tray.notify(clsSysTray::RightUp);
    });
    connect(&tray, &clsSysTray::LButtonUp, this, [&]() { ++nested; });
    // While the RButtonUp handler runs, both nested notifications are dropped, which the two
    // counts confirm.
    tray.notify(clsSysTray::RightUp);
    QCOMPARE(rightUps, 1);
    QCOMPARE(nested, 0);
    // Once the handler has returned, notifications are delivered again.
    tray.notify(clsSysTray::LeftUp);
    QCOMPARE(nested, 1);
}

void tst_clsSysTray::clicksWhileTheMenuIsOpenAreDropped()
{
    QWidget window;
    clsSysTray tray;
    tray.setSourceWindow(&window);
    window.show();
    tray.MinToSysTray();
    QMenu menu;
    menu.addAction(QStringLiteral("O&pen"));
    int rightUps = 0;
    connect(&tray, &clsSysTray::RButtonUp, this, [&]() {
        ++rightUps;
        // The menu is shown through the tray, which then reports it as open until it is hidden.
        tray.popupMenu(&menu, QPoint(10, 10));
    });
    tray.notify(clsSysTray::RightUp);
    QCOMPARE(rightUps, 1);
    // The menu does not wait for a choice.
    QVERIFY(menu.isVisible());
    QVERIFY(tray.isMenuOpen());
    // Both of these are dropped while the menu is open, including the double-click that would
    // otherwise restore the window.
    tray.notify(clsSysTray::RightUp);
    tray.notify(clsSysTray::LeftDoubleClick);
    QCOMPARE(rightUps, 1);
    QVERIFY(!window.isVisible());
    menu.hide();
    // The menu's closed state may only be observed after events are processed, so the check is
    // retried until it holds.
    QTRY_VERIFY(!tray.isMenuOpen());
    tray.notify(clsSysTray::RightUp);
    QCOMPARE(rightUps, 2);
    // The last RightUp popped the menu up again, so it is hidden before the test ends.
    menu.hide();
}

void tst_clsSysTray::iconAndPresence()
{
    QWidget window;
    clsSysTray tray;
    tray.setSourceWindow(&window);
    QPixmap p(16, 16);
    p.fill(Qt::red);
    tray.setIcon(QIcon(p));
    QVERIFY(!tray.Icon().isNull());
    // Shows the icon in the tray, after which the tray reports it as present.
    tray.IconInSysTray();
    QVERIFY(tray.isInSysTray());
    tray.RemoveFromSysTray();
    QVERIFY(!tray.isInSysTray());
    // The tip survives removal and comes back with the icon.
    tray.ChangeToolTip(QStringLiteral("kept"));
    // The shown tip is the one set while the icon was out of the tray.
    tray.IconInSysTray();
    QCOMPARE(tray.shownTip(), QStringLiteral("kept"));
}

QTEST_MAIN(tst_clsSysTray)
#include "tst_clsSysTray.moc"
