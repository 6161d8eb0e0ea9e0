/*
 * Exercises the dial box, the entry chooser, and the dialling behind Check Now and the scheduled
 * tick, each with a real frmMain against the NetworkManager mock and one nginx page. init gives
 * every test fresh settings with a dial timeout of 30 and a clock at 2:19 on 1 May 2001. It also
 * makes a new mock holding a wired, a gsm and a pppoe profile, set to succeed after 200. cleanup
 * drops the mock and resets the clock. Message boxes are answered in order from
 * Dialogs::queueAnswer, while PhoneBookAnswerer answers the modal chooser from a timer. Schedule
 * ticks are fired by hand through tick after Clock::setNow.
 */
#include "NetworkManagerMock.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/DialControl.h"
#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "app/frmPhoneBook.h"
#include "base/Clock.h"
#include "net/ickNetDial.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
QByteArray statsPage(const QString& period, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n<td>%1</td>\n"
                          "</tr><tr>\n<td>Bytes Transferred</td>\n<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(period, bytes)
        .toLatin1();
}

// Compared against Dialogs::asked() to tell whether the question that follows a choice in the
// chooser was put.
const char* Question = "|Automatically disconnect after retrieving information?";

// Watches for the entry chooser while a test runs: records what it listed and chooses an
// entry by clicking it, or closes it when there is nothing to choose.
class PhoneBookAnswerer
{
public:
    // chooseAfterMs: how long each chooser stays open before the answer.
    explicit PhoneBookAnswerer(const QString& choice = QStringLiteral("Mobile"),
                               int chooseAfterMs = 0)
        : m_choice(choice), m_delayMs(chooseAfterMs)
    {
        // A timer fires inside whatever event loop is running, including a modal chooser's.
        // Polling every 10 ms therefore reaches the chooser without any hook into frmPhoneBook.
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { look(); });
        m_timer.start(10);
    }
    int shown() const { return m_shown; }
    QStringList listed() const { return m_listed; }
    bool noneLabelShown() const { return m_noneShown; }

private:
    // Each poll notes a newly shown chooser once, then answers it once the delay has passed. Any
    // active modal that is not a frmPhoneBook, such as a message box, is ignored.
    void look()
    {
        auto* book = qobject_cast<frmPhoneBook*>(QApplication::activeModalWidget());
        if (!book)
            return;
        // m_last is a QPointer, so it becomes null when a chooser is destroyed. A later chooser
        // then counts as new even if it has the same address.
        if (book != m_last) {
            m_last = book;
            ++m_shown;
            m_answered = false;
            m_open.start();
            QCOMPARE(book->windowTitle(), QStringLiteral("PhoneBook"));
            m_listed.clear();
            for (int i = 0; i < book->lstEntries->count(); ++i)
                m_listed << book->lstEntries->item(i)->text();
            // Taken when the chooser is first seen, before any answer.
            m_noneShown = book->lblNone->isVisible();
        }
        // m_answered limits each chooser to one answer. A delay of 0 answers on the first poll
        // that finds the chooser.
        if (m_answered || m_open.elapsed() < m_delayMs)
            return;
        m_answered = true;
        const QList<QListWidgetItem*> items =
            book->lstEntries->findItems(m_choice, Qt::MatchExactly);
        // With no exact match, for a choice such as "no such entry" or a chooser listing nothing,
        // the chooser is closed with Escape and nothing is chosen.
        if (items.isEmpty()) {
            QTest::keyClick(book, Qt::Key_Escape);
            return;
        }
        QListWidget* list = book->lstEntries;
        // The click goes to the centre of the item's rectangle in the viewport, rather than
        // setting the selection directly.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }

    QString m_choice;
    int m_delayMs = 0;
    QTimer m_timer;
    QPointer<frmPhoneBook> m_last;
    // Restarted for each new chooser, so the delay counts from when that chooser was first seen.
    QElapsedTimer m_open;
    bool m_answered = false;
    int m_shown = 0;
    // Replaced on each new chooser, so it holds the entries of the last chooser seen.
    QStringList m_listed;
    bool m_noneShown = false;
};

QString systemField(frmMain& w, const QString& field)
{
    w.Data1().selectTable(QStringLiteral("System"));
    return w.Data1().field(field).toString();
}

// Emitting tmrSchedule's timeout directly runs one schedule check at once, at the time
// Clock::setNow last set, without waiting out the timer's interval.
void tick(frmMain& w)
{
    QVERIFY(QMetaObject::invokeMethod(control<QTimer>(w, "tmrSchedule"), "timeout"));
}

// The controls the window locks while it checks.
const char* const LockedControls[] = {"cmdAbout", "cmdApply", "cmdCheck",    "cmdPass",
                                      "cmdExit",  "txtAMPM",  "cmdCalendar", "txtTime",
                                      "txtTime2", "cmdGraph", "chkGrid",     "chkDial"};

// A missing control counts as locked, so a renamed widget fails the check instead of passing it.
// An empty list means every control is released.
QStringList lockedControls(frmMain& w)
{
    QStringList locked;
    for (const char* name : LockedControls) {
        auto* widget = w.findChild<QWidget*>(QLatin1String(name));
        if (!widget || !widget->isEnabled())
            locked << QLatin1String(name);
    }
    return locked;
}

// Automatic dialling on with the entry "Mobile", the run scheduled at 2:20 AM.
void scheduleAutoDial(TempDb& t, const QString& discon)
{
    // With ISPChecked set to yes and the gsm entry Mobile, the box starts ticked with no chooser.
    // Discon decides whether the run hangs up.
    t.setSystem("ISPChecked", "yes");
    t.setSystem("ISP", "Mobile");
    t.setSystem("Discon", discon);
    t.setSystem("Schedule", "2:20 AM");
}

void setSystemField(frmMain& w, const QString& field, const QString& value)
{
    // Edits go through the window's own data control after start-up, in the order edit, setField,
    // update, so the window's later reads find the new value.
    w.Data1().selectTable(QStringLiteral("System"));
    w.Data1().edit();
    w.Data1().setField(field, value);
    w.Data1().update();
}
} // namespace

class tst_Dialling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialBoxAtStartUpAndOnClick_data();
    void dialBoxAtStartUpAndOnClick();
    void uncheckingOnAModemKeepsTheSchedule();
    void tagFalseSuppressesTheChooserOnce();
    void checkNowOffLineChoosesDialsAndRuns_data();
    void checkNowOffLineChoosesDialsAndRuns();
    void blankIsDialledAsAName();
    void failingDialKeepsWaitingUntilTheDeadline();
    void handleZeroAndSecondRequestChangeNothing();
    void chooserWithoutEntries();
    void scheduledDialLocksTheWindowAndRuns();
    void everyWayOutOfAScheduledDialReleasesTheWindow_data();
    void everyWayOutOfAScheduledDialReleasesTheWindow();
    void tickWhileTheChooserIsOpenStartsNothing();

private:
    void writeSettings(int dialTimeout);
    // Returns null when startUp fails, which each test catches with QVERIFY(w).
    std::unique_ptr<frmMain> startWindow(TempDb& t);

    std::unique_ptr<SettingsSandbox> m_sandbox;
    // Replaced in every init, and replaced again by tests that need a mock with only the wired
    // profile.
    std::unique_ptr<NetworkManagerMock> m_nm;
    // Started once for the whole test case; every test reads its page /s1.
    std::unique_ptr<NginxServer> m_web;
};

void tst_Dialling::initTestCase()
{
    QVERIFY2(NetworkManagerMock::prepareBus(), "run under dbus-run-session");
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
    m_web = std::make_unique<NginxServer>();
    // 2048 bytes for 30 April, so each successful run stores a row dated 4/30/2001 and shows 2.00
    // KB.
    m_web->addPage(QStringLiteral("/s1"),
                   statsPage(QStringLiteral("2001/04/30 00:00"), QStringLiteral("2048")));
    TARVO_START_NGINX(*m_web);
}

void tst_Dialling::writeSettings(int dialTimeout)
{
    // Writes the installation type and the dial timeout in seconds. Tests that need a short
    // deadline rewrite it with 2 before starting the window, which gives the message about 2
    // seconds.
    m_sandbox->writeIni(QStringLiteral("[General]\nInstallation%20Type=User\n"
                                       "Dial%20Timeout%20Seconds=%1\n")
                            .arg(dialTimeout));
}

void tst_Dialling::init()
{
    Dialogs::clear();
    writeSettings(30);
    // One minute before the 2:20 AM schedule, so a tick at this time runs nothing.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 19)));
    // A fresh mock each time, so profiles, online state and activation mode set by one test do not
    // reach the next.
    m_nm = std::make_unique<NetworkManagerMock>();
    TARVO_START_NM_MOCK(*m_nm);
    m_nm->addProfile(QStringLiteral("Wired"), QStringLiteral("802-3-ethernet"));
    m_nm->addProfile(QStringLiteral("Mobile"), QStringLiteral("gsm"));
    m_nm->addProfile(QStringLiteral("DSL"), QStringLiteral("pppoe"));
    m_nm->setActivation(QStringLiteral("succeed"), 200);
}

void tst_Dialling::cleanup()
{
    m_nm.reset();
    Clock::reset();
}

std::unique_ptr<frmMain> tst_Dialling::startWindow(TempDb& t)
{
    auto w = std::make_unique<frmMain>(t.folder());
    if (!w->startUp())
        return nullptr;
    return w;
}

void tst_Dialling::dialBoxAtStartUpAndOnClick_data()
{
    // network is the type of the active connection, empty for off line. stored is ISPChecked after
    // start-up, tag is the dial box's tag property, and chooser says whether the chooser and
    // question came.
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("ispChecked");
    QTest::addColumn<QString>("isp");
    QTest::addColumn<bool>("dialChecked");
    QTest::addColumn<bool>("scheduleEnabled");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<QString>("tag");
    const QString lan = QStringLiteral("802-3-ethernet");
    const QString modem = QStringLiteral("gsm");
    QTest::newRow("LAN, stored LAN") << lan << "LAN"
                                     << "Blank" << false << true << "LAN" << false << "False";
    // On a wired connection a stored yes is rewritten as LAN and the box is unticked, without a
    // chooser.
    QTest::newRow("LAN, stored yes: switched off")
        << lan << "yes"
        << "Blank" << false << true << "LAN" << false << "";
    // Wi-Fi is handled like the wired case: it is stored as LAN even with an entry set.
    QTest::newRow("Wi-Fi, stored yes with entry")
        << "802-11-wireless"
        << "yes"
        << "Mobile" << false << true << "LAN" << false << "";
    // A stored no on a modem leaves the box unticked and the schedule boxes disabled.
    QTest::newRow("modem, stored no") << modem << "no"
                                      << "Mobile" << false << false << "no" << false << "";
    // Blank counts as no entry here. The chooser opens at start-up, Mobile is chosen, and Yes to
    // the question sets Discon to yes.
    QTest::newRow("modem, yes without entry: chooser at start-up")
        << modem << "yes"
        << "Blank" << true << true << "yes" << true << "";
    QTest::newRow("modem, yes with entry: no chooser")
        << modem << "yes"
        << "DSL" << true << true << "yes" << false << "";
    QTest::newRow("off line, yes with entry") << ""
                                              << "yes"
                                              << "DSL" << true << true << "yes" << false << "";
}

void tst_Dialling::dialBoxAtStartUpAndOnClick()
{
    QFETCH(QString, network);
    QFETCH(QString, ispChecked);
    QFETCH(QString, isp);
    QFETCH(bool, dialChecked);
    QFETCH(bool, scheduleEnabled);
    QFETCH(QString, stored);
    QFETCH(bool, chooser);
    QFETCH(QString, tag);
    m_nm->setOnline(network);
    TempDb t;
    t.setSystem("ISPChecked", ispChecked);
    t.setSystem("ISP", isp);
    t.setSystem("Discon", "no");
    // Queued before the window starts, since when chooser is true the question comes during
    // startUp.
    if (chooser)
        Dialogs::queueAnswer(QMessageBox::Yes);
    // Made before startWindow so it is already polling when a chooser opens during start-up.
    PhoneBookAnswerer book;
    auto w = startWindow(t);
    QVERIFY(w);
    QCOMPARE(control<QCheckBox>(*w, "chkDial")->isChecked(), dialChecked);
    for (QWidget* box : {static_cast<QWidget*>(control<QLineEdit>(*w, "txtTime")),
                         static_cast<QWidget*>(control<QLineEdit>(*w, "txtTime2")),
                         static_cast<QWidget*>(control<QLineEdit>(*w, "txtAMPM")),
                         static_cast<QWidget*>(control<QToolButton>(*w, "cmdApply"))})
        QCOMPARE(box->isEnabled(), scheduleEnabled);
    QCOMPARE(systemField(*w, "ISPChecked"), stored);
    QCOMPARE(book.shown(), chooser ? 1 : 0);
    QCOMPARE(Dialogs::asked().contains(QLatin1String(Question)), chooser);
    // The chooser's pick replaces the stored entry; without a chooser the entry is kept.
    QCOMPARE(systemField(*w, "ISP"), chooser ? QStringLiteral("Mobile") : isp);
    QCOMPARE(systemField(*w, "Discon"), chooser ? QStringLiteral("yes") : QStringLiteral("no"));
    if (chooser)
        QCOMPARE(book.listed(), QStringList({"Mobile", "DSL"}));
    QCOMPARE(control<QCheckBox>(*w, "chkDial")->property("tag").toString(), tag);

    // On a LAN a click that checks the box is undone at once, without a chooser.
    if (network == QLatin1String("802-3-ethernet")) {
        control<QCheckBox>(*w, "chkDial")->click();
        QVERIFY(!control<QCheckBox>(*w, "chkDial")->isChecked());
        QCOMPARE(systemField(*w, "ISPChecked"), QStringLiteral("LAN"));
        QVERIFY(control<QLineEdit>(*w, "txtTime")->isEnabled());
        QCOMPARE(control<QCheckBox>(*w, "chkDial")->property("tag").toString(), QString());
        QCOMPARE(book.shown(), 0);
    }
}

void tst_Dialling::uncheckingOnAModemKeepsTheSchedule()
{
    m_nm->setOnline(QStringLiteral("gsm"));
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), false);
    t.setSystem("ISPChecked", "yes");
    t.setSystem("ISP", "Mobile");
    t.setSystem("Schedule", "2:20 AM");
    auto w = startWindow(t);
    QVERIFY(w);
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isChecked());
    // Unticking on a modem disables the schedule boxes and stores no, but the schedule itself
    // still runs, as the ticks below show.
    control<QCheckBox>(*w, "chkDial")->click();
    QVERIFY(!control<QCheckBox>(*w, "chkDial")->isChecked());
    QVERIFY(!control<QLineEdit>(*w, "txtTime")->isEnabled());
    QVERIFY(!control<QToolButton>(*w, "cmdApply")->isEnabled());
    QCOMPARE(systemField(*w, "ISPChecked"), QStringLiteral("no"));

    QCOMPARE(control<QLabel>(*w, "lblToday")->text(), QStringLiteral("0 Bytes"));
    // N/A marks the label so a run can be seen. The tick at 2:19 leaves the mark; the tick at
    // 2:20:05 replaces it.
    control<QLabel>(*w, "lblToday")->setText(QStringLiteral("N/A"));
    tick(*w);
    QCOMPARE(control<QLabel>(*w, "lblToday")->text(), QStringLiteral("N/A"));
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 5)));
    tick(*w);
    // The run took place: all sites unchecked, so its total is nothing.
    QCOMPARE(control<QLabel>(*w, "lblToday")->text(), QStringLiteral("0 Bytes"));
    // The box is unticked, so the run checked without dialling.
    QVERIFY(m_nm->activeConnections().isEmpty());
}

void tst_Dialling::tagFalseSuppressesTheChooserOnce()
{
    // Stored on a LAN, started on a modem.
    m_nm->setOnline(QStringLiteral("gsm"));
    TempDb t;
    t.setSystem("ISPChecked", "LAN");
    auto w = startWindow(t);
    QVERIFY(w);
    // Started on a modem with LAN stored, the box comes up with tag False.
    QCOMPARE(control<QCheckBox>(*w, "chkDial")->property("tag").toString(),
             QStringLiteral("False"));
    PhoneBookAnswerer book;
    // The first click after that ticks the box with neither chooser nor question, clears the tag
    // and stores yes.
    control<QCheckBox>(*w, "chkDial")->click();
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isChecked());
    QCOMPARE(book.shown(), 0);
    QVERIFY(Dialogs::asked().isEmpty());
    QCOMPARE(control<QCheckBox>(*w, "chkDial")->property("tag").toString(), QString());
    QCOMPARE(systemField(*w, "ISPChecked"), QStringLiteral("yes"));

    // Unticking and then ticking again shows the chooser once and the question once. The queued No
    // leaves Discon at no.
    control<QCheckBox>(*w, "chkDial")->click();
    QCOMPARE(systemField(*w, "ISPChecked"), QStringLiteral("no"));
    Dialogs::queueAnswer(QMessageBox::No);
    control<QCheckBox>(*w, "chkDial")->click();
    QCOMPARE(book.shown(), 1);
    QCOMPARE(Dialogs::asked(), QStringList({QLatin1String(Question)}));
    QCOMPARE(systemField(*w, "ISP"), QStringLiteral("Mobile"));
    QCOMPARE(systemField(*w, "Discon"), QStringLiteral("no"));
}

void tst_Dialling::checkNowOffLineChoosesDialsAndRuns_data()
{
    QTest::addColumn<QString>("discon");
    QTest::newRow("hang up") << "yes";
    QTest::newRow("stay on line") << "no";
}

void tst_Dialling::checkNowOffLineChoosesDialsAndRuns()
{
    QFETCH(QString, discon);
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    t.setSystem("ISPChecked", "no");
    // An empty entry makes Check Now open the chooser, which picks Mobile.
    t.setSystem("ISP", "");
    t.setSystem("Discon", discon);
    auto w = startWindow(t);
    QVERIFY(w);
    PhoneBookAnswerer book;
    control<QToolButton>(*w, "cmdCheck")->click();
    QCOMPARE(book.shown(), 1);
    QCOMPARE(systemField(*w, "ISP"), QStringLiteral("Mobile"));
    // While the dial is awaited, the frame is disabled and tmrModem runs. The status bar and the
    // tray tooltip show the same text.
    QVERIFY(!control<QGroupBox>(*w, "Frame1")->isEnabled());
    QVERIFY(control<QTimer>(*w, "tmrModem")->isActive());
    QCOMPARE(control<QLabel>(*w, "statusPanel1")->text(), QStringLiteral("Mobile: Connecting ..."));
    QCOMPARE(w->gSysTray()->ToolTip(), QStringLiteral("Mobile: Connecting ..."));

    QTRY_COMPARE_WITH_TIMEOUT(
        control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
        QStringLiteral("2.00 KB"), 10000);
    QVERIFY(!control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(control<QGroupBox>(*w, "Frame1")->isEnabled());
    QVERIFY(!w->dialControl()->isWaiting());
    QCOMPARE(control<QLabel>(*w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
    t.data().selectTable(QStringLiteral("Site1"));
    // A stored row for the page's 30 April shows the check really ran after the dial.
    t.data().findFirst(QStringLiteral("Date = #4/30/2001#"));
    QVERIFY(!t.data().noMatch());
    // With Discon yes, the connection is hung up and the dial handle goes back to 0. With Discon
    // no, the connection stays up as a Modem connection.
    if (discon == QLatin1String("yes")) {
        QVERIFY(m_nm->activeConnections().isEmpty());
        QCOMPARE(w->dialControl()->DialHandle(), 0);
    } else {
        QCOMPARE(m_nm->activeConnections().size(), 1);
        QVERIFY(w->dialControl()->DialHandle() != 0);
        QCOMPARE(frmMain::ConnectionKind(), QStringLiteral("Modem"));
    }
}

void tst_Dialling::blankIsDialledAsAName()
{
    // A 2-second deadline keeps the wait short; the 5000 ms wait below leaves room for it.
    writeSettings(2);
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    t.setSystem("ISPChecked", "no");
    auto w = startWindow(t);
    QVERIFY(w);
    PhoneBookAnswerer book;
    // The entry stays Blank, which Check Now dials as a name. No chooser opens, and since no
    // profile has that name, the dial waits until the deadline.
    control<QToolButton>(*w, "cmdCheck")->click();
    QCOMPARE(book.shown(), 0);
    QCOMPARE(control<QLabel>(*w, "statusPanel1")->text(),
             QStringLiteral("No dial-up connection named \"Blank\" is set up on this computer."));
    QVERIFY(control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(!control<QGroupBox>(*w, "Frame1")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(*w, "tmrModem")->isActive(), 5000);
    QVERIFY(control<QGroupBox>(*w, "Frame1")->isEnabled());
    QCOMPARE(control<QLabel>(*w, "statusPanel1")->text(),
             QStringLiteral("The dial-up connection did not come up within 2 seconds."));
    QCOMPARE(systemField(*w, "ISP"), QStringLiteral("Blank"));
    QCOMPARE(control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
             QString());
    // The next request dials again.
    control<QToolButton>(*w, "cmdCheck")->click();
    QVERIFY(control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(control<QLabel>(*w, "statusPanel1")->text().contains(QStringLiteral("\"Blank\"")));
}

void tst_Dialling::failingDialKeepsWaitingUntilTheDeadline()
{
    writeSettings(2);
    // Activation fails after 100. The failure is shown, but the wait still lasts until the
    // 2-second deadline and no site is checked.
    m_nm->setActivation(QStringLiteral("fail"), 100);
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    t.setSystem("ISPChecked", "no");
    t.setSystem("ISP", "DSL");
    auto w = startWindow(t);
    QVERIFY(w);
    control<QToolButton>(*w, "cmdCheck")->click();
    QTRY_VERIFY(
        control<QLabel>(*w, "statusPanel1")->text().startsWith(QStringLiteral("DSL: Dial failed")));
    QCOMPARE(w->gSysTray()->ToolTip(), control<QLabel>(*w, "statusPanel1")->text());
    QVERIFY(control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(!control<QGroupBox>(*w, "Frame1")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>(*w, "tmrModem")->isActive(), 5000);
    QVERIFY(control<QGroupBox>(*w, "Frame1")->isEnabled());
    QCOMPARE(control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
             QString());
}

void tst_Dialling::handleZeroAndSecondRequestChangeNothing()
{
    // With activation set to never, only the hand-emitted Connected could end the wait.
    m_nm->setActivation(QStringLiteral("never"), 0);
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    t.setSystem("ISPChecked", "no");
    t.setSystem("ISP", "Mobile");
    auto w = startWindow(t);
    QVERIFY(w);
    control<QToolButton>(*w, "cmdCheck")->click();
    QVERIFY(w->dialControl()->isWaiting());
    // A Connected carrying handle 0 is ignored: the window keeps waiting and the site stays
    // unchecked.
    emit w->ickNetDial1()->Connected(0);
    QVERIFY(w->dialControl()->isWaiting());
    QVERIFY(control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(!control<QGroupBox>(*w, "Frame1")->isEnabled());
    QCOMPARE(control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
             QString());

    // A second Check Now while waiting starts no second dial. After 600 ms there is still one
    // connection and the same status.
    control<QToolButton>(*w, "cmdCheck")->click();
    QTest::qWait(600);
    QCOMPARE(m_nm->activeConnections().size(), 1);
    QCOMPARE(control<QLabel>(*w, "statusPanel1")->text(), QStringLiteral("Mobile: Connecting ..."));
}

void tst_Dialling::chooserWithoutEntries()
{
    // A mock holding only the wired profile replaces init's mock, so the chooser lists nothing.
    m_nm = std::make_unique<NetworkManagerMock>();
    TARVO_START_NM_MOCK(*m_nm);
    m_nm->addProfile(QStringLiteral("Wired"), QStringLiteral("802-3-ethernet"));
    TempDb t;
    t.setSystem("ISPChecked", "no");
    t.setSystem("ISP", "");
    auto w = startWindow(t);
    QVERIFY(w);
    PhoneBookAnswerer book;
    // The default choice Mobile is absent, so the answerer closes the chooser with Escape. Nothing
    // is dialled and the entry stays empty.
    control<QToolButton>(*w, "cmdCheck")->click();
    QCOMPARE(book.shown(), 1);
    QVERIFY(book.noneLabelShown());
    QVERIFY(!w->dialControl()->isWaiting());
    QVERIFY(control<QGroupBox>(*w, "Frame1")->isEnabled());
    QVERIFY(m_nm->activeConnections().isEmpty());
    QCOMPARE(systemField(*w, "ISP"), QString());
}

void tst_Dialling::scheduledDialLocksTheWindowAndRuns()
{
    // A delay of 300 keeps the dial pending across the second tick below.
    m_nm->setActivation(QStringLiteral("succeed"), 300);
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    scheduleAutoDial(t, "yes");
    auto w = startWindow(t);
    QVERIFY(w);
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isChecked());
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 5)));
    // The tick at 2:20:05 dials and locks Check Now and the dial box until the run ends.
    tick(*w);
    QVERIFY(w->dialControl()->isWaiting());
    QVERIFY(!control<QToolButton>(*w, "cmdCheck")->isEnabled());
    QVERIFY(!control<QCheckBox>(*w, "chkDial")->isEnabled());
    // The second tick in the minute comes while the dial is awaited: nothing more.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 55)));
    tick(*w);
    QCOMPARE(m_nm->activeConnections().size(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(
        control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
        QStringLiteral("2.00 KB"), 10000);
    QVERIFY(control<QToolButton>(*w, "cmdCheck")->isEnabled());
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isEnabled());
    // Discon is yes, so the connection is gone once the run is done.
    QVERIFY(m_nm->activeConnections().isEmpty());
}

void tst_Dialling::everyWayOutOfAScheduledDialReleasesTheWindow_data()
{
    // online is the active connection's type before the tick, empty for off line. stored says
    // whether the site's row ends up showing 2.00 KB.
    QTest::addColumn<QString>("online");
    QTest::addColumn<int>("sites"); // -1: one site, not ticked
    QTest::addColumn<QString>("isp");
    QTest::addColumn<QString>("activation");
    QTest::addColumn<bool>("stored");
    QTest::newRow("connected, no sites") << "" << 0 << "Mobile"
                                         << "succeed" << false;
    QTest::newRow("connected, none ticked") << "" << -1 << "Mobile"
                                            << "succeed" << false;
    QTest::newRow("connected, a site") << "" << 1 << "Mobile"
                                       << "succeed" << true;
    QTest::newRow("chooser closed without entries") << "" << 1 << ""
                                                    << "succeed" << false;
    // never makes the dial wait until the 2-second deadline.
    QTest::newRow("deadline") << "" << 1 << "Mobile"
                              << "never" << false;
    QTest::newRow("dial failed") << "" << 1 << "DSL"
                                 << "fail" << false;
    QTest::newRow("on line by modem, no sites") << "gsm" << 0 << "Mobile"
                                                << "succeed" << false;
}

void tst_Dialling::everyWayOutOfAScheduledDialReleasesTheWindow()
{
    QFETCH(QString, online);
    QFETCH(int, sites);
    QFETCH(QString, isp);
    QFETCH(QString, activation);
    QFETCH(bool, stored);
    // A 2-second deadline lets the deadline row finish well inside the 6000 ms wait.
    writeSettings(2);
    if (isp.isEmpty()) {
        // The chooser can be closed without a choice only when it lists nothing.
        m_nm = std::make_unique<NetworkManagerMock>();
        TARVO_START_NM_MOCK(*m_nm);
        m_nm->addProfile(QStringLiteral("Wired"), QStringLiteral("802-3-ethernet"));
    }
    m_nm->setOnline(online);
    m_nm->setActivation(activation, 100);
    TempDb t;
    // A sites value above 0 adds the site ticked, -1 adds it unticked, and 0 adds no site.
    if (sites != 0)
        t.addSite(1, "one", m_web->url("/s1"), sites > 0, true);
    scheduleAutoDial(t, "no");
    auto w = startWindow(t);
    QVERIFY(w);
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isChecked());
    // The entry is set only after start-up, so start-up always sees Mobile from scheduleAutoDial,
    // whatever the row's entry.
    setSystemField(*w, "ISP", isp);
    // No entry matches this choice, so any chooser that opens is closed with Escape.
    PhoneBookAnswerer book(QStringLiteral("no such entry"));
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 5)));
    tick(*w);
    // Every outcome must end with all LockedControls enabled and no dial awaited.
    QTRY_VERIFY_WITH_TIMEOUT(lockedControls(*w).isEmpty() && !w->dialControl()->isWaiting(), 6000);
    QCOMPARE(lockedControls(*w), QStringList());
    QVERIFY(!control<QTimer>(*w, "tmrModem")->isActive());
    QVERIFY(control<QGroupBox>(*w, "Frame1")->isEnabled());
    QCOMPARE(book.shown(), isp.isEmpty() ? 1 : 0);
    // rowCount is tested first because with no sites there is no row 1 to read.
    QCOMPARE(
        control<SiteListView>(*w, "ListView1")->rowCount() > 0 &&
            control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred) ==
                QLatin1String("2.00 KB"),
        stored);
}

void tst_Dialling::tickWhileTheChooserIsOpenStartsNothing()
{
    TempDb t;
    t.addSite(1, "one", m_web->url("/s1"), true, true);
    scheduleAutoDial(t, "no");
    auto w = startWindow(t);
    QVERIFY(w);
    QVERIFY(control<QCheckBox>(*w, "chkDial")->isChecked());
    // An empty entry makes Check Now open the chooser.
    setSystemField(*w, "ISP", "");
    // The scheduled minute comes while the chooser of "Check Now ..." is open.
    QTimer ticker;
    bool ticked = false;
    // Fires at most once, and only while the chooser is the active modal. It moves the clock into
    // the scheduled minute and ticks.
    connect(&ticker, &QTimer::timeout, [&]() {
        if (ticked || !qobject_cast<frmPhoneBook*>(QApplication::activeModalWidget()))
            return;
        ticked = true;
        Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20, 5)));
        tick(*w);
    });
    ticker.start(10);
    // The 300 ms delay keeps the chooser open long enough for the ticker's 10 ms poll to tick
    // inside it.
    PhoneBookAnswerer book(QStringLiteral("Mobile"), 300);
    control<QToolButton>(*w, "cmdCheck")->click();
    // ticked is already true when click() returns, so the tick came while the chooser was open.
    QVERIFY(ticked);
    QCOMPARE(book.shown(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        control<SiteListView>(*w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
        QStringLiteral("2.00 KB"), 10000);
    // One connection in all: the tick during the chooser started no dial of its own.
    QCOMPARE(m_nm->activeConnections().size(), 1);
    QCOMPARE(lockedControls(*w), QStringList());
    QVERIFY(!w->dialControl()->isWaiting());
}

QTEST_MAIN(tst_Dialling)
#include "tst_Dialling.moc"
