// A site's history as a user opens it: a click on the site, a right click, a click on
// "Site History"; then Ctrl+H on the list brings the same window forward. On a real X server
// with its pointer.
#include "TestSupport.h"

#include "app/frmMain.h"
#include "base/Clock.h"
#include "history/SiteHistoryChart.h"
#include "history/frmSiteHistory.h"
#include "tray/PopupMenu.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TestSupport;

namespace {
// Only visible frmSiteHistory windows among the top-level widgets count, so a window that is
// hidden but still alive is not found; the test compares their number and, once, the exact list.
QList<frmSiteHistory*> historyWindows()
{
    QList<frmSiteHistory*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* h = qobject_cast<frmSiteHistory*>(w); h && h->isVisible())
            found << h;
    }
    return found;
}
} // namespace

class tst_SiteHistoryMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openedFromTheMenuByPointer();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_SiteHistoryMenu::initTestCase()
{
    // Without xdotool on the path the test cannot drive the real pointer, so it is required before
    // anything else is set up.
    TARVO_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                       "xdotool");
    m_sandbox = std::make_unique<SettingsSandbox>();
    // QSettings writes a space in an INI key as %20; the limit of 1 MB on two.example.com is what
    // the history chart is later expected to show as its limit series.
    m_sandbox->writeIni(QStringLiteral("[General]\nInstallation%20Type=User\n[Limits]\n"
                                       "two.example.com=1 MB\n"));
    clsSysTray::setAvailableForTests(1);
    // Strict dialogs go with the last check of the test, which expects that no dialog was asked.
    Dialogs::setStrict(true);
    // The fixed clock puts today in December 2026, so the history opens on December, its 31 days
    // drive the estimate, and Ctrl+PageUp steps to November, then to 2025.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
}

void tst_SiteHistoryMenu::openedFromTheMenuByPointer()
{
    TempDb t;
    t.addSite(1, QStringLiteral("one.example.com"), QStringLiteral("http://a/"), true, true);
    t.addSite(2, QStringLiteral("two.example.com"), QStringLiteral("http://b/"), true, true);
    // Site 2's days: December 1 and 3 give the 400 KB total and the 300 KB largest day; November
    // 30 alone gives November's 2.00 MB; 2026 sums 400 + 2048 = 2448 KB, shown as 2.39 MB; June
    // 2025 holds the year 2025's only 1 KB.
    t.addDay(2, QDate(2026, 12, 1), 100 * 1024);
    t.addDay(2, QDate(2026, 12, 3), 300 * 1024);
    t.addDay(2, QDate(2026, 11, 30), 2 * 1024 * 1024);
    t.addDay(2, QDate(2025, 6, 1), 1024);
    // The test's own connection is closed before frmMain opens the same folder.
    t.db().close();
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Two days of 200 KB on average head for 6.05 MB over December's 31 days.
    QCOMPARE(control<QLabel>(w, "lblTotal")->toolTip(),
             "Estimate for the month's end at this pace: 6.05 MB");

    PopupMenu& menu = w.listMenu()->menu();
    QAction* item = nullptr;
    // Menu items are counted from 1 up to ItemCount; the key, not the shown text with its
    // ampersand, finds the item.
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        if (menu.KeyOfItem(i) == QLatin1String("Site History"))
            item = menu.actionOfItem(i);
    }
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Site &History"));
    // With no row selected the item starts disabled; the left click on a row enables it.
    QVERIFY(!item->isEnabled());

    auto* list = control<QTreeWidget>(w, "ListView1");
    // The second top-level row is two.example.com, as the window title checked below confirms.
    const QPoint row =
        list->viewport()->mapToGlobal(list->visualItemRect(list->topLevelItem(1)).center());
    QVERIFY(pointerClick(row, 1));
    QTRY_VERIFY(item->isEnabled());
    bool clicked = false;
    // The right click opens the menu, so the click on its item comes from a timer that every 50 ms
    // looks for the menu shown with the item laid out; clicked keeps it to one click and is
    // checked once the window is open.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&]() {
        if (clicked || !menu.isVisible() || menu.actionGeometry(item).isEmpty())
            return;
        clicked = true;
        pointerClick(menu.mapToGlobal(menu.actionGeometry(item).center()), 1);
    });
    poll.start(50);
    QVERIFY(pointerClick(row, 3));
    QTRY_COMPARE(historyWindows().size(), 1);
    QVERIFY(clicked);
    frmSiteHistory* h = historyWindows().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(h));
    QCOMPARE(h->windowTitle(), "History of two.example.com");
    QCOMPARE(control<QGroupBox>(*h, "fraFigures")->title(), "Figures of December 2026");
    QCOMPARE(control<QLabel>(*h, "lblTotal")->text(), "Total: 400.00 KB");
    QCOMPARE(control<QLabel>(*h, "lblDays")->text(), "Days with data: 2 of 31");
    QCOMPARE(control<QLabel>(*h, "lblLargest")->text(), "Largest day: 12/3/2026, 300.00 KB");
    QCOMPARE(control<QLabel>(*h, "lblEstimate")->text(),
             "Estimate for the month: 6.05 MB at this pace");
    // The 1 MB limit from the settings gives the chart its limit series.
    QVERIFY(control<SiteHistoryChart>(*h, "chtHistory")->limitSeries());

    // Back a month from the keyboard, then the months of the year by the pointer.
    h->activateWindow();
    // Key clicks go to h only once it is the active window; Ctrl+PageUp moves one period back,
    // here from December to November.
    QTRY_VERIFY(h->isActiveWindow());
    QTest::keyClick(h, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(control<QLabel>(*h, "lblTotal")->text(), "Total: 2.00 MB");
    auto* months = control<QRadioButton>(*h, "optMonths");
    // The months option turns the view into a year, so the next Ctrl+PageUp steps from 2026 to
    // 2025, whose 365 days the day count uses.
    QVERIFY(pointerClick(months->mapToGlobal(months->rect().center()), 1));
    QTRY_VERIFY(h->showsMonths());
    QCOMPARE(control<QGroupBox>(*h, "fraFigures")->title(), "Figures of 2026");
    QCOMPARE(control<QLabel>(*h, "lblTotal")->text(), "Total: 2.39 MB");
    QTest::keyClick(h, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(control<QLabel>(*h, "lblTotal")->text(), "Total: 1.00 KB");
    QCOMPARE(control<QLabel>(*h, "lblDays")->text(), "Days with data: 1 of 365");

    // Ctrl+H on the list's current row brings the same window forward.
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
    // The list still holds only h, so Ctrl+H on two.example.com found its open window instead of
    // making one, and that window kept its 2025 view.
    QCOMPARE(historyWindows(), QList<frmSiteHistory*>{h});
    QTRY_VERIFY(h->isActiveWindow());
    QCOMPARE(control<QGroupBox>(*h, "fraFigures")->title(), "Figures of 2025");

    // Another row opens a window of its own.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
    QTRY_COMPARE(historyWindows().size(), 2);
    QVERIFY(Dialogs::asked().isEmpty());
}

// QTEST_MAIN builds a QApplication, which the widgets and the pointer need.
QTEST_MAIN(tst_SiteHistoryMenu)
#include "tst_SiteHistoryMenu.moc"
