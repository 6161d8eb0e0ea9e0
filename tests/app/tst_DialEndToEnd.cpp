/*
 * Walks a new user's way through one window from start to finish. A local nginx serves a stats
 * page, and the NetworkManager mock offers a wired profile and a gsm profile. The test ticks the
 * dial box, picks the dial-up entry in the chooser, runs Check Now off line, and then sets a
 * schedule whose tick dials and checks again. Keystrokes go through the xdotool program, so
 * initTestCase checks for a D-Bus session and for xdotool before anything else. Clock::setNow
 * moves the program's time, so the scheduled minute is reached without waiting.
 */
#include "ModalAnswerer.h"
#include "NetworkManagerMock.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/DialControl.h"
#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "app/frmPhoneBook.h"
#include "base/Clock.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
// The period cell is the day followed by 00:00. For example, 4096 bytes on 2001/04/30 later shows
// as 4.00 KB, being 4096 / 1024.
QByteArray statsPage(const QString& day, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n<td>%1 00:00</td>\n"
                          "</tr><tr>\n<td>Bytes Transferred</td>\n<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(day, bytes)
        .toLatin1();
}

// The X server's own pointer and keyboard, as a user's.
bool xdotool(const QStringList& args)
{
    // Counts as success only on exit status 0. A program that cannot start or that crashes makes
    // QProcess::execute return a negative value, which fails here.
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool typeInto(QLineEdit* box, const QString& text)
{
    // End and then two BackSpaces clear the last two characters, enough for the two-character time
    // boxes, before the text is typed. An empty text only clears. The && chain stops at the first
    // step that fails.
    return pointerClick(box) &&
           xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("BackSpace"),
                    QStringLiteral("BackSpace")}) &&
           (text.isEmpty() || xdotool({QStringLiteral("type"), text}));
}

QString systemField(frmMain& w, const QString& field)
{
    // Selecting the table on every read makes the result independent of which table the window
    // used last.
    w.Data1().selectTable(QStringLiteral("System"));
    return w.Data1().field(field).toString();
}
} // namespace

// A new user's way through dialling and scheduling, on a real X server with its pointer,
// against NetworkManager's mock and nginx.
class tst_DialEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialBoxDialCheckHangUpAndSchedule();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_DialEndToEnd::initTestCase()
{
    QVERIFY2(NetworkManagerMock::prepareBus(), "run under dbus-run-session");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing (./test.sh installs it)");
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_DialEndToEnd::dialBoxDialCheckHangUpAndSchedule()
{
    NginxServer web;
    web.addPage(QStringLiteral("/site"),
                statsPage(QStringLiteral("2001/04/30"), QStringLiteral("4096")));
    TARVO_START_NGINX(web);
    NetworkManagerMock nm;
    TARVO_START_NM_MOCK(nm);
    nm.addProfile(QStringLiteral("Wired connection 1"), QStringLiteral("802-3-ethernet"));
    nm.addProfile(QStringLiteral("My ISP"), QStringLiteral("gsm"));
    nm.setActivation(QStringLiteral("succeed"), 1500);

    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(9, 0)));
    TempDb t;
    t.addSite(1, "site", web.url("/site"), true, true);
    t.setSystem("ISPChecked", "no");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!control<QLineEdit>(w, "txtTime")->isEnabled());

    // The dial box: the chooser lists the dial-up entries; a click on one chooses it.
    QStringList listed;
    // The chooser is modal and runs its own loop, so its answer is set up before the click that
    // opens it. Only the gsm profile is expected in the list.
    answerNextModal([&listed](QWidget* modal) {
        auto* book = qobject_cast<frmPhoneBook*>(modal);
        if (!book || !QTest::qWaitForWindowExposed(book))
            return;
        for (int i = 0; i < book->lstEntries->count(); ++i)
            listed << book->lstEntries->item(i)->text();
        QListWidgetItem* item = book->lstEntries->item(0);
        pointerClick(book->lstEntries->viewport(), book->lstEntries->visualItemRect(item).center());
    });
    // Yes answers the question that follows the choice, which is why Discon becomes yes.
    Dialogs::queueAnswer(QMessageBox::Yes);
    QVERIFY(pointerClick(control<QCheckBox>(w, "chkDial"),
                         QPoint(8, control<QCheckBox>(w, "chkDial")->height() / 2)));
    QTRY_VERIFY(control<QCheckBox>(w, "chkDial")->isChecked());
    QTRY_COMPARE(systemField(w, "Discon"), QStringLiteral("yes"));
    QCOMPARE(listed, QStringList({"My ISP"}));
    QCOMPARE(systemField(w, "ISP"), QStringLiteral("My ISP"));
    QCOMPARE(systemField(w, "ISPChecked"), QStringLiteral("yes"));
    QVERIFY(control<QLineEdit>(w, "txtTime")->isEnabled());

    // Check Now, off line: dial, wait, check once the connection is up, hang up.
    QVERIFY(pointerClick(control<QToolButton>(w, "cmdCheck")));
    QTRY_COMPARE(control<QLabel>(w, "statusPanel1")->text(),
                 QStringLiteral("My ISP: Connecting ..."));
    QVERIFY(!control<QGroupBox>(w, "Frame1")->isEnabled());
    // The check waits for the connection, so the row fills only after the mock's activation delay
    // of 1500. The long timeout leaves room for that delay.
    QTRY_COMPARE_WITH_TIMEOUT(
        control<SiteListView>(w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
        QStringLiteral("4.00 KB"), 15000);
    QTRY_VERIFY(control<QGroupBox>(w, "Frame1")->isEnabled());
    QCOMPARE(control<QLabel>(w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
    // Discon is yes, so after the run the connection is gone and ConnectionKind is empty again.
    QVERIFY(nm.activeConnections().isEmpty());
    QCOMPARE(frmMain::ConnectionKind(), QString());

    // A schedule set with Apply: at its minute the tick dials and checks again.
    QVERIFY(typeInto(control<QLineEdit>(w, "txtTime"), QStringLiteral("9")));
    QVERIFY(typeInto(control<QLineEdit>(w, "txtTime2"), QStringLiteral("05")));
    QVERIFY(pointerClick(control<QLineEdit>(w, "txtAMPM")));
    // The AM/PM box has its whole text selected after the click. Waiting for that lets the typed
    // am replace the text rather than add to it.
    QTRY_COMPARE(control<QLineEdit>(w, "txtAMPM")->selectedText(), QStringLiteral("AM"));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("am")}));
    QTRY_COMPARE(control<QLineEdit>(w, "txtAMPM")->text(), QStringLiteral("am"));
    QTRY_COMPARE(control<QLineEdit>(w, "txtTime2")->text(), QStringLiteral("05"));
    Dialogs::queueAnswer(QMessageBox::Ok);
    QVERIFY(pointerClick(control<QToolButton>(w, "cmdApply")));
    // Typed as 9, 05 and am, the schedule is stored as 9:05 AM.
    QTRY_COMPARE(systemField(w, "Schedule"), QStringLiteral("9:05 AM"));
    QCOMPARE(Dialogs::asked().constLast(), QStringLiteral("|Time has been set."));

    web.addPage(QStringLiteral("/site"),
                statsPage(QStringLiteral("2001/05/01"), QStringLiteral("8192")));
    // An interval of 50000 ms is under a minute, so every minute gets at least one tick.
    QCOMPARE(control<QTimer>(w, "tmrSchedule")->interval(), 50000);
    QVERIFY(control<QTimer>(w, "tmrSchedule")->isActive());
    // Each tick is fired by emitting timeout directly. At 9:04:30 the tick is a minute early and
    // must not dial; at 9:05:20 it matches 9:05 AM and dials.
    Clock::setNow(QDateTime(QDate(2001, 5, 2), QTime(9, 4, 30)));
    QVERIFY(QMetaObject::invokeMethod(control<QTimer>(w, "tmrSchedule"), "timeout"));
    QVERIFY(!w.dialControl()->isWaiting());
    Clock::setNow(QDateTime(QDate(2001, 5, 2), QTime(9, 5, 20)));
    QVERIFY(QMetaObject::invokeMethod(control<QTimer>(w, "tmrSchedule"), "timeout"));
    QVERIFY(w.dialControl()->isWaiting());
    QVERIFY(!control<QToolButton>(w, "cmdCheck")->isEnabled());
    // The new page's 8192 bytes show as 8.00 KB, which tells the scheduled run apart from the
    // first run's 4.00 KB.
    QTRY_COMPARE_WITH_TIMEOUT(
        control<SiteListView>(w, "ListView1")->row(1)->text(SiteListView::ColTransferred),
        QStringLiteral("8.00 KB"), 15000);
    QTRY_VERIFY(control<QToolButton>(w, "cmdCheck")->isEnabled());
    QVERIFY(nm.activeConnections().isEmpty());
    t.data().selectTable(QStringLiteral("Site1"));
    t.data().findFirst(QStringLiteral("Date = #5/1/2001#"));
    QVERIFY(!t.data().noMatch());
    Clock::reset();
}

QTEST_MAIN(tst_DialEndToEnd)
#include "tst_DialEndToEnd.moc"
