/*
 * Widget tests for the date-picking calendar, the report window it opens and the main window's
 * calendar and graph buttons. Each test starts with a fresh temporary database filled by fill()
 * and a clock fixed at 21 May 2001 10:00. It also gets a HistoryCommands whose site selection is
 * read from m_checked when a report is built; cleanup tears all of these down again. Message boxes
 * are answered from Dialogs::queueAnswer and recorded in Dialogs::asked. Windows that delete
 * themselves later are destroyed by sending DeferredDelete events explicitly, after which QPointer
 * members or the commands' getters show whether they are gone.
 */
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "db/SiteDatabase.h"
#include "history/HistoryCommands.h"
#include "history/MonthChart.h"
#include "history/frmCalendar.h"
#include "history/frmDate.h"
#include "history/frmGraph.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace TestSupport;

// The calendar, the report window and the main window's two history buttons.
class tst_frmCalendar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAtYesterday();
    void noReportForTodayOrLater_data();
    void noReportForTodayOrLater();
    void reportByPointerClick();
    void newReportReplacesTheText();
    void reportWindowLayoutAndClose();
    void databaseErrorEndsWithMessage();
    void mainWindowButtons();

private:
    void fill();
    HistoryCommands& commands();
    // Clicks the day of the calendar's shown month with the pointer, as a user does.
    void clickDay(frmCalendar* calendar, int day);

    // Settings are sandboxed for the whole run and set to a "User" install type before any window
    // is built.
    std::unique_ptr<SettingsSandbox> m_sandbox;
    std::unique_ptr<TempDb> m_db;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<HistoryCommands> m_commands;
    // The site names the selection callback hands out; tests change it before a report to change
    // which sites that report lists.
    QStringList m_checked;
};

void tst_frmCalendar::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_frmCalendar::init()
{
    Dialogs::clear();
    // A fixed now makes 20 May "yesterday" and 21 May "today" for the calendar's checks.
    Clock::setNow(QDateTime(QDate(2001, 5, 21), QTime(10, 0)));
    m_db = std::make_unique<TempDb>();
    fill();
    m_main = std::make_unique<QWidget>();
    m_checked = QStringList{"Site1", "Site2"};
    m_commands = std::make_unique<HistoryCommands>(
        m_db->db(),
        [this]() {
            // The lambda reads m_checked each time it is called, so a change made after init still
            // reaches the next report.
            return SiteSelection{3, m_checked};
        },
        m_main.get());
}

void tst_frmCalendar::cleanup()
{
    // The commands go first, before the widget they were given and the database they were built
    // with, and the clock goes back to real time last.
    m_commands.reset();
    m_main.reset();
    m_db.reset();
    Clock::reset();
}

void tst_frmCalendar::fill()
{
    m_db->addSite(1, "alpha", "http://a/", true);
    m_db->addSite(2, "beta", "http://b/", true);
    m_db->addSite(3, "gamma", "http://c/", false);
    // Site 1 has 1572864 bytes (1.5 MB) on 3 May, so the month totals differ from the 15 May
    // figures.
    m_db->addDay(1, QDate(2001, 5, 3), 1572864);
    m_db->addDay(1, QDate(2001, 5, 15), 1024);
    m_db->addDay(2, QDate(2001, 5, 15), 3072);
    // Site 3 has data on the 15th, but it is not among the names in m_checked, so its 999999 bytes
    // never appear in the reports.
    m_db->addDay(3, QDate(2001, 5, 15), 999999);
}

HistoryCommands& tst_frmCalendar::commands()
{
    return *m_commands;
}

void tst_frmCalendar::clickDay(frmCalendar* calendar, int day)
{
    // This is the object name of QCalendarWidget's internal table view, which holds the day cells.
    auto* view = calendar->MonthView1->findChild<QTableView*>("qt_calendar_calendarview");
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    // Days of the months before and after show too; in the middle of the month a number is
    // the shown month's only.
    QVERIFY(day > 7 && day < 22);
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            // Row 0 is left out so that only date cells are matched.
            if (r > 0 && model->data(index).toString() == QString::number(day)) {
                // Clicking the cell's centre in viewport coordinates sends the click through the
                // calendar widget's own mouse handling.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(index).center());
                return;
            }
        }
    }
    QFAIL("day not shown");
}

void tst_frmCalendar::opensAtYesterday()
{
    commands().cmdCalendar_Click();
    frmCalendar* calendar = commands().calendar();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->windowTitle(), "Select a Date");
    // Yesterday as seen from the fixed clock of 21 May.
    QCOMPARE(calendar->MonthView1->selectedDate(), QDate(2001, 5, 20));
    // Equal minimum and maximum sizes mean the calendar cannot be resized.
    QCOMPARE(calendar->minimumSize(), calendar->maximumSize());
    QVERIFY(!(calendar->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!calendar->isModal());
}

void tst_frmCalendar::noReportForTodayOrLater_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message");
    QTest::newRow("today") << QDate(2001, 5, 21)
                           << "Today's Data won't be available until tomorrow.";
    QTest::newRow("tomorrow") << QDate(2001, 5, 22) << "Data for that date not yet collected.";
    QTest::newRow("a later year") << QDate(2002, 1, 2) << "Data for that date not yet collected.";
}

void tst_frmCalendar::noReportForTodayOrLater()
{
    QFETCH(QDate, date);
    QFETCH(QString, message);
    // A report window already open keeps its text.
    commands().cmdCalendar_Click();
    // A report for the 15th is opened first so that its text can be checked to be unchanged after
    // the refused date.
    commands().calendar()->MonthView1_DateClick(QDate(2001, 5, 15));
    QVERIFY(commands().dateWindow());
    const QString before = commands().dateWindow()->txtDate->toPlainText();
    // Destroys the calendar, which a report unloads, so the next click builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    commands().cmdCalendar_Click();
    frmCalendar* calendar = commands().calendar();
    calendar->MonthView1->setSelectedDate(date);
    // The answer is queued before the click, since the message box is shown during
    // MonthView1_DateClick.
    Dialogs::queueAnswer(QMessageBox::Ok);
    calendar->MonthView1_DateClick(date);
    QCOMPARE(Dialogs::asked().last(), "|" + message);
    // The refused date hides the calendar but keeps it loaded, as the second click below shows by
    // returning the same object.
    QVERIFY(!calendar->isVisible());
    QCOMPARE(commands().dateWindow()->txtDate->toPlainText(), before);
    // Still loaded: shown again at the date last clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    commands().cmdCalendar_Click();
    QCOMPARE(commands().calendar(), calendar);
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->MonthView1->selectedDate(), date);
}

void tst_frmCalendar::reportByPointerClick()
{
    commands().cmdCalendar_Click();
    // A QPointer turns null when the calendar is destroyed, which the check below relies on.
    QPointer<frmCalendar> calendar = commands().calendar();
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    clickDay(calendar, 15);
    frmDate* report = commands().dateWindow();
    QVERIFY(report && report->isVisible());
    QCOMPARE(report->windowTitle(), "Calendar Information");
    // On the 15th, alpha has 1024 bytes and beta 3072, so the total is 4.00 KB and the average
    // over two sites 2.00 KB. For May, the sites hold 1572864 + 1024 + 3072 = 1576960 bytes, which
    // is 1540 KB, shown as 1.50 MB. The 513.33 KB average is a third of that.
    const QString expected = "Here is the information for the selected sites on 5/15/2001.\n\n\n"
                             "alpha    1.00 KB\nbeta    3.00 KB\n\n"
                             "Total For This Date Was:  4.00 KB\n"
                             "Average Data Transferred For This Date Was:  2.00 KB\n" +
                             QString(98, '-') +
                             "\nTotal Average For This Entire Month Was:  513.33 KB\n"
                             "Total Data Transferred For This Entire Month Was:  1.50 MB";
    QCOMPARE(report->txtDate->toPlainText(), expected);
    // The calendar is unloaded after a report: the next one starts at yesterday.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!calendar);
    commands().cmdCalendar_Click();
    QCOMPARE(commands().calendar()->MonthView1->selectedDate(), QDate(2001, 5, 20));
}

void tst_frmCalendar::newReportReplacesTheText()
{
    commands().cmdCalendar_Click();
    commands().calendar()->MonthView1_DateClick(QDate(2001, 5, 15));
    QPointer<frmDate> report = commands().dateWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only Site2 is selected now, and beta has no record on 3 May.
    m_checked = QStringList{"Site2"};
    commands().cmdCalendar_Click();
    commands().calendar()->MonthView1_DateClick(QDate(2001, 5, 3));
    // The open report window is reused for the new date rather than a second one being opened.
    QCOMPARE(commands().dateWindow(), report.data());
    const QStringList lines = report->txtDate->toPlainText().split('\n');
    QCOMPARE(lines.at(0), "Here is the information for the selected sites on 5/3/2001.");
    QCOMPARE(lines.at(3), "beta    No Data");
    QCOMPARE(lines.at(4), "");
}

void tst_frmCalendar::reportWindowLayoutAndClose()
{
    commands().cmdCalendar_Click();
    commands().calendar()->MonthView1_DateClick(QDate(2001, 5, 15));
    QPointer<frmDate> report = commands().dateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QVERIFY(report->txtDate->isReadOnly());
    QCOMPARE(report->txtDate->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(report->cmdExit->text(), "Close");
    QCOMPARE(report->cmdExit->width(), report->width());
    QCOMPARE(report->Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Opens at its design size, which is also its least; the report's box takes what it gains.
    QCOMPARE(report->size(), QSize(640, 420));
    QCOMPARE(report->minimumSize(), QSize(640, 420));
    const QSize box = report->txtDate->size();
    report->resize(report->size() + QSize(200, 150));
    // Layouts apply after the resize event, so the width is polled until the text box has taken
    // all 200 pixels.
    QTRY_COMPARE(report->txtDate->width(), box.width() + 200);
    // The hint above it may need a line less when wider.
    QVERIFY(report->txtDate->height() >= box.height() + 150);
    QCOMPARE(report->cmdExit->width(), report->width());
    QTest::mouseClick(report->cmdExit, Qt::LeftButton);
    // The Close click deletes the window later; after DeferredDelete the QPointer is null and the
    // commands no longer hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!report);
    QVERIFY(!commands().dateWindow());
}

void tst_frmCalendar::databaseErrorEndsWithMessage()
{
    // Site7 is not in the database, so building the report fails with a database error message.
    m_checked = QStringList{"Site1", "Site7"};
    commands().cmdCalendar_Click();
    Dialogs::queueAnswer(QMessageBox::Ok);
    commands().calendar()->MonthView1_DateClick(QDate(2001, 5, 15));
    QVERIFY(Dialogs::asked().last().startsWith("|Database error "));
    QVERIFY(!commands().dateWindow());
    QVERIFY(commands().calendar() && !commands().calendar()->isVisible());
    // The failed report does not create a table for the missing site.
    QVERIFY(!SiteDatabase::TableExists(m_db->db(), "Site7"));
}

void tst_frmCalendar::mainWindowButtons()
{
    // A separate database for a real main window; site two is added with a false flag.
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addSite(2, "two", "http://b/", false);
    t.addSite(3, "three", "http://c/", true);
    t.addDay(1, QDate(2001, 5, 2), 100);
    t.addDay(3, QDate(2001, 5, 2), 7);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QTest::mouseClick(control<QRadioButton>(w, "cmdCalendar"), Qt::LeftButton);
    // The calendar button opens the window without staying checked, so it can be clicked again.
    QVERIFY(!control<QRadioButton>(w, "cmdCalendar")->isChecked());
    auto* calendar = w.findChild<frmCalendar*>();
    QVERIFY(calendar && calendar->isVisible());
    calendar->MonthView1_DateClick(QDate(2001, 5, 2));
    auto* report = w.findChild<frmDate*>();
    QVERIFY(report);
    const QStringList lines = report->txtDate->toPlainText().split('\n');
    // Only sites one and three have records on 2 May, with 100 and 7 bytes.
    QCOMPARE(lines.mid(3, 2), (QStringList{"one    100 Bytes", "three    7 Bytes"}));

    w.activateWindow();
    // Alt+G reaches the main window only when it is active.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The mnemonic clicks the button a moment after the key.
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(w.findChild<frmGraph*>());
    QVERIFY(!control<QRadioButton>(w, "cmdGraph")->isChecked());
    auto* graph = w.findChild<frmGraph*>();
    QVERIFY(graph->isVisible());
    // The chart has one bar per site with data, two here, and the second bar is site three.
    QCOMPARE(graph->TChart1->bars().size(), 2);
    QCOMPARE(graph->TChart1->bars().at(1).label, "three");
    // Open already: only brought forward, the figures stay as loaded.
    t.addDay(1, QDate(2001, 5, 3), 5000);
    QTest::mouseClick(control<QRadioButton>(w, "cmdGraph"), Qt::LeftButton);
    QCOMPARE(w.findChildren<frmGraph*>().size(), 1);
    QCOMPARE(graph->TChart1->bars().at(0).value, 100.0);
}

QTEST_MAIN(tst_frmCalendar)
#include "tst_frmCalendar.moc"
