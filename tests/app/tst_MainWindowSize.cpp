/*
 * Runs frmMain under twm, driven by xdotool, and checks its first size, how a resize is shared
 * out, and what a second program restores. initTestCase writes a twm configuration and starts the
 * manager, and every test's window relies on it for framing and resizing. showManaged waits until
 * the window is exposed and framed, resizeByWindowManager asks the manager for a size and waits
 * until the window has it, and inWindow gives a named control's rectangle in window coordinates.
 * The last test closes the window with the pointer, then starts the placement helper on the same
 * database folder and reads its three output lines.
 */
#include "TestSupport.h"
#include "WindowManagerFrame.h"

#include "app/SiteListView.h"
#include "app/WindowPlacement.h"
#include "app/frmMain.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;

// The main window on a real X server with a window manager: resized as a user drags its
// frame, its columns dragged with the pointer, and opened again by a second program at the
// size and with the columns the user left.
class tst_MainWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartShowsEveryColumn_data();
    void firstStartShowsEveryColumn();
    void listTakesTheExtraRoom();
    void sizeAndColumnsComeBack();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    QTemporaryDir m_dir;
    QProcess m_windowManager;
};

namespace {
const QString LongName = QStringLiteral("www.alpha-transfer-monitoring-example-site.example");
const QString LongUrl = QStringLiteral("http://127.0.0.1:41234/cgi-bin/stats/alpha-example/");

bool xdotool(const QStringList& args)
{
    // Returns true only when xdotool exits with status 0; QProcess::execute blocks until the tool
    // ends.
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Shown, and framed by the window manager, which then handles its size.
bool showManaged(frmMain& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    // Allows up to 10 s for the frame to appear and returns false if it does not.
    if (!QTest::qWaitFor([&w]() { return framedByWindowManager(w); }, 10000))
        return false;
    // The manager's last word on the place and size follows its framing.
    QTest::qWait(300);
    return true;
}

bool resizeByWindowManager(frmMain& w, int width, int height)
{
    // The size is asked of the window manager through xdotool, as a frame drag would do, not
    // through Qt's resize; the new size is then awaited for up to 10 s.
    return xdotool({QStringLiteral("windowsize"), QString::number(w.winId()),
                    QString::number(width), QString::number(height)}) &&
           QTest::qWaitFor([&]() { return w.size() == QSize(width, height); }, 10000);
}

QRect inWindow(frmMain& w, const char* name)
{
    const auto* control = TestSupport::control<QWidget>(w, name);
    // Mapped to the window's own coordinates, so the rectangles of controls with different parents
    // can be compared.
    return QRect(control->mapTo(&w, QPoint(0, 0)), control->size());
}
} // namespace

void tst_MainWindowSize::initTestCase()
{
    // Both tools must be on the path; if one is missing, the case fails at once with a hint.
    for (const char* tool : {"twm", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing (./test.sh installs it)").arg(tool)));
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
    // A window manager that places windows by itself instead of asking for a click.
    const QString rc = m_dir.filePath(QStringLiteral("twmrc"));
    QFile f(rc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // UsePPosition lets the position the window asks for stand, and the fixed font is used for all
    // of the manager's own text.
    f.write("RandomPlacement\nUsePPosition \"on\"\nTitleFont \"fixed\"\nResizeFont \"fixed\"\n"
            "MenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    f.close();
    m_windowManager.start(QStringLiteral("twm"), {QStringLiteral("-f"), rc});
    QVERIFY(m_windowManager.waitForStarted());
    // Half a second for twm to settle; if it is still running afterwards, it did not exit at once.
    QTest::qWait(500);
    QCOMPARE(m_windowManager.state(), QProcess::Running);
}

void tst_MainWindowSize::cleanupTestCase()
{
    // The manager is killed, and waitForFinished reaps it before the case ends.
    m_windowManager.kill();
    m_windowManager.waitForFinished();
}

void tst_MainWindowSize::firstStartShowsEveryColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("screenAllows");
    // Three cases: texts that fit the design width, texts that widen the window, and doubled texts
    // that no screen width can hold.
    QTest::newRow("short texts: the design width") << "a.example"
                                                   << "http://a/" << true;
    QTest::newRow("long texts: wider") << LongName << LongUrl << true;
    QTest::newRow("longer than the screen: as wide as it")
        << LongName.repeated(2) << LongUrl.repeated(2) << false;
}

void tst_MainWindowSize::firstStartShowsEveryColumn()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(bool, screenAllows);
    TempDb t;
    t.addSite(1, name, url, true);
    t.addSite(2, "two.example", "http://two.example/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QVERIFY(showManaged(w));
    auto* list = control<SiteListView>(w, "ListView1");
    QHeaderView* header = list->header();
    // What each column needs for its header and its rows.
    QList<int> needed;
    for (int c = 0; c < list->columnCount(); ++c) {
        // A column needs the wider of its header's hint and the hint of every cell in it.
        int width = header->sectionSizeHint(c);
        for (int r = 0; r < list->rowCount(); ++r)
            width = std::max(width, list->sizeHintForIndex(list->model()->index(r, c)).width());
        // Each column must be at least that wide; a failure is named by the column's header text.
        QVERIFY2(list->columnWidth(c) >= width, qPrintable(list->headerItem()->text(c)));
        needed << width;
    }
    const QRect available = w.screen()->availableGeometry();
    // The frame, including the manager's decoration, must stay within the screen's available
    // width.
    QVERIFY2(w.frameGeometry().width() <= available.width(),
             qPrintable(QString::number(w.frameGeometry().width())));
    // The window is never narrower than the design width of 523.
    QVERIFY(w.width() >= 523);
    // Every column whole inside the list (the last one stretches to its end), with room for
    // a scroll bar to come.
    const int last = list->columnCount() - 1;
    // Example: a last section starting at 380 and needing 120, plus a 16 pixel scroll bar, ends at
    // 516, which the viewport must reach.
    const int end = header->sectionPosition(last) + needed.at(last) +
                    list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QString widths = QStringLiteral("columns end at %1, the list shows %2")
                               .arg(end)
                               .arg(list->viewport()->width());
    // With room on the screen the columns fit, and the viewport may pass their end by at most 2
    // pixels.
    if (screenAllows) {
        QVERIFY2(end <= list->viewport()->width(), qPrintable(widths));
        // No wider than that needs, unless the smallest width is wider.
        QVERIFY2(w.width() == w.minimumWidth() || list->viewport()->width() <= end + 2,
                 qPrintable(widths));
    } else {
        // Doubled texts cannot fit, and the frame then fills the screen's width to within 40
        // pixels.
        QVERIFY2(end > list->viewport()->width(), qPrintable(widths));
        QVERIFY2(w.frameGeometry().width() >= available.width() - 40,
                 qPrintable(QString::number(w.frameGeometry().width())));
    }
}

void tst_MainWindowSize::listTakesTheExtraRoom()
{
    TempDb t;
    t.addSite(1, LongName, LongUrl, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QVERIFY(showManaged(w));
    auto* list = control<SiteListView>(w, "ListView1");
    // On the first start each column fits its contents.
    QVERIFY(list->columnWidth(SiteListView::ColName) >=
            list->fontMetrics().horizontalAdvance(LongName));
    QVERIFY(list->columnWidth(SiteListView::ColUrl) >=
            list->fontMetrics().horizontalAdvance(LongUrl));

    const QSize before = w.size();
    const QRect listBefore = inWindow(w, "ListView1");
    // These controls keep their heights on a resize, so the list alone grows.
    const char* others[] = {"lblTotal", "Frame4", "Frame2", "cmdCheck", "StatusBar1"};
    QList<int> heightsBefore;
    for (const char* name : others)
        heightsBefore << inWindow(w, name).height();

    QVERIFY(resizeByWindowManager(w, 1200, 900));
    QTest::qWait(100);
    const QRect listAfter = inWindow(w, "ListView1");
    // Every extra pixel goes to the list: a window grown from 600 to 900 pixels high grows the
    // list by 300.
    QCOMPARE(listAfter.height() - listBefore.height(), 900 - before.height());
    QCOMPARE(listAfter.width() - listBefore.width(), 1200 - before.width());
    for (int i = 0; i < heightsBefore.size(); ++i)
        QVERIFY2(inWindow(w, others[i]).height() == heightsBefore.at(i), others[i]);
    // Their order, top to bottom.
    QVERIFY(inWindow(w, "ListView1").bottom() < inWindow(w, "lblTotal").top());
    QVERIFY(inWindow(w, "Frame1").bottom() < inWindow(w, "Frame4").top());
    // Frame4 and Frame2 sit side by side, with the same top.
    QCOMPARE(inWindow(w, "Frame4").top(), inWindow(w, "Frame2").top());
    QVERIFY(inWindow(w, "Frame2").bottom() < inWindow(w, "cmdCheck").top());
    QVERIFY(inWindow(w, "cmdCheck").bottom() < inWindow(w, "StatusBar1").top());
    // The status bar reaches the window's last pixel row, height minus one.
    QCOMPARE(inWindow(w, "StatusBar1").bottom(), w.height() - 1);
}

void tst_MainWindowSize::sizeAndColumnsComeBack()
{
    TempDb t;
    t.addSite(1, LongName, LongUrl, true);
    t.addSite(2, "two", "http://b/", true);
    QList<int> widths;
    QPoint place;
    {
        frmMain w(t.folder());
        QVERIFY(w.startUp());
        QVERIFY(showManaged(w));
        // This is the size the helper must later report.
        QVERIFY(resizeByWindowManager(w, 1000, 700));
        QTest::qWait(100);

        // The pointer drags the right edge of the first column's header.
        auto* list = control<SiteListView>(w, "ListView1");
        const int first = list->columnWidth(0);
        QHeaderView* header = list->header();
        // One pixel inside the first section's right edge, halfway down the header, where the
        // header takes a drag as a resize.
        const QPoint edge = header->mapToGlobal(
            QPoint(header->sectionViewportPosition(0) + first - 1, header->height() / 2));
        // --sync waits until the pointer is in place. The drag moves in two steps with pauses, so
        // the header sees a press, motion and a release, 90 pixels in all.
        QVERIFY(xdotool({"mousemove",
                         "--sync",
                         QString::number(edge.x()),
                         QString::number(edge.y()),
                         "sleep",
                         "0.2",
                         "mousedown",
                         "1",
                         "sleep",
                         "0.1",
                         "mousemove",
                         QString::number(edge.x() + 30),
                         QString::number(edge.y()),
                         "sleep",
                         "0.1",
                         "mousemove",
                         QString::number(edge.x() + 90),
                         QString::number(edge.y()),
                         "sleep",
                         "0.2",
                         "mouseup",
                         "1"}));
        // Up to 2 pixels off is accepted, retried until the header has handled the release.
        QTRY_VERIFY2(qAbs(list->columnWidth(0) - (first + 90)) <= 2,
                     qPrintable(QString::number(list->columnWidth(0))));
        widths = list->columnWidths();
        // Where it was left, as far as it fits on the screen.
        place = WindowPlacement::fitToScreens(w.geometry(), {w.screen()->availableGeometry()},
                                              w.minimumSize())
                    .topLeft();

        // "Exit", clicked.
        auto* exit = control<QToolButton>(w, "cmdExit");
        // Clicked with the real pointer at the button's centre, like a user, rather than through
        // click().
        const QPoint at = exit->mapToGlobal(exit->rect().center());
        QVERIFY(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                         "click", "1"}));
        // Waits for the window to report itself unloaded before the block ends and destroys it.
        QTRY_VERIFY(w.isUnloaded());
    }

    QProcess second;
    // The helper is given the database folder and prints three lines: size, position and column
    // widths, in that order.
    second.start(QStringLiteral(TARVO_WINDOW_PLACEMENT_HELPER), {t.folder()});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(second.readAllStandardOutput()).split('\n');
    // The size comes back exactly as the manager set it.
    QCOMPARE(lines.value(0), QStringLiteral("size 1000 700"));
    QStringList expected{QStringLiteral("columns")};
    for (const int width : widths)
        expected << QString::number(width);
    QCOMPARE(lines.value(2), expected.join(' '));
    // The position line holds a word and two numbers; only the numbers are compared, against the
    // place computed before the exit.
    const QStringList pos = lines.value(1).split(' ');
    QCOMPARE(pos.size(), 3);
    QVERIFY2(QPoint(pos.at(1).toInt(), pos.at(2).toInt()) == place,
             qPrintable(lines.value(1) +
                        QStringLiteral(" left at %1 %2").arg(place.x()).arg(place.y())));
}

QTEST_MAIN(tst_MainWindowSize)
#include "tst_MainWindowSize.moc"
