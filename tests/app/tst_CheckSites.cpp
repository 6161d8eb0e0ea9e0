/*
 * Drives the main window's site check end to end against a local web server that serves statistics
 * pages behind a login and password, a temporary database of site tables and a sandboxed
 * installation type. Each test sets up pages and sites, starts the window, clicks the check button
 * and then reads the list rows, labels, progress bar, tray tooltip and stored day records. A fixed
 * clock, set in init and reset in cleanup, makes the day stored for each page predictable. The
 * settings sandbox made once in initTestCase carries the installation type that each test sets.
 * Modal dialogs are answered by callbacks queued before the action that opens them.
 */
#include "ModalAnswerer.h"
#include "NginxServer.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "collect/CheckRun.h"
#include "db/DataControl.h"
#include "net/ickHTTP.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

using namespace TestSupport;

namespace {
// Builds the statistics page body as Latin-1 bytes, with the period and the byte count dropped
// into the two value cells unchanged. Tests pass odd values such as "no activity" or "lots" to
// reach the parser's edge cases.
QByteArray statsPage(const QString& period, const QString& bytes)
{
    // Every cell on a line of its own, as the appliance writes its table.
    return QStringLiteral("<html><body><table><tr>\n"
                          "<td>Period Covered</td>\n"
                          "<td>%1</td>\n"
                          "</tr><tr>\n"
                          "<td>Bytes Transferred</td>\n"
                          "<td>%2</td>\n"
                          "</tr></table></body></html>\n")
        .arg(period, bytes)
        .toLatin1();
}

// Reads the transferred column of one list row. Rows are addressed as the tests number their
// sites, starting at 1.
QString transferred(frmMain& w, int row)
{
    return control<SiteListView>(w, "ListView1")->row(row)->text(SiteListView::ColTransferred);
}

// Returns a loopback port that was open a moment ago. The probe server closes when it is destroyed
// on return, so a connection to that port is refused and the site fails at the connection stage
// rather than with an HTTP status.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}
} // namespace

// Each private slot is one scenario of the check run. The init and cleanup slots wrap every one of
// them with a fixed clock and cleared dialog answers.
class tst_CheckSites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void userInstallation();
    void adminInstallation();
    void addedSiteSignsIn_data();
    void addedSiteSignsIn();
    void siteMadeWithoutLoginFields_data();
    void siteMadeWithoutLoginFields();
    void failureOfOneSiteLeavesTheOthers();
    void emptyListDoesNothing();
    void allUncheckedRunsTheEnd();
    void runFromTrayRestoresFirstAndIgnoresSecondRequest();
    void closingStopsTheRun();

private:
    // Made once for the whole case. Each test overwrites the installation type on it before
    // building its window.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_CheckSites::initTestCase()
{
    // Created before any window, so every frmMain in the case reads its installation type from the
    // sandbox.
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_CheckSites::init()
{
    Dialogs::clear();
    // Pins "now" so that a page's period resolves to the day before this moment. Every stored-date
    // comparison below relies on that.
    Clock::setNow(QDateTime(QDate(2001, 7, 6), QTime(2, 20)));
}

void tst_CheckSites::cleanup()
{
    // Undoes the pinned time so that a later test never inherits it.
    Clock::reset();
}

void tst_CheckSites::userInstallation()
{
    m_sandbox->setInstallType("User");
    NginxServer web;
    web.addPage("/s1", statsPage("2001/07/05 00:00 - 2001/07/05 23:59", "15234876"), "login1",
                "pass1");
    web.addPage("/s2", statsPage("2001/07/05 00:00", "1"), "someone", "else"); // wrong password
    // Answers with a server error and no page, so the row must carry the status code.
    web.addStatus("/s3", 500);
    web.addPage("/s5", statsPage("no activity", "2048"), "login5", "pass5");
    // Has the period row but no bytes row. The row shows the placeholder and nothing is stored.
    web.addPage("/s6", "<html><td>Period Covered</td>\n<td>2001/07/05 00:00</td>\n</html>\n",
                "login6", "pass6");
    web.addPage("/s7", statsPage("2001/07/05 00:00", "999"), "login7", "pass7");
    // Has a byte count that is not a number, which must turn into an error row.
    web.addPage("/s8", statsPage("2001/07/05 00:00", "lots"), "login8", "pass8");
    TARVO_START_NGINX(web);

    TempDb t;
    t.addSite(1, "one", web.url("/s1"), true, true);
    t.addSite(2, "two", web.url("/s2"), true, true);
    t.addSite(3, "three", web.url("/s3"), true, true);
    // No page is registered for this site. It points at the refused port from closedPort.
    t.addSite(4, "four", QStringLiteral("http://127.0.0.1:%1/s4").arg(closedPort()), true, true);
    t.addSite(5, "five", web.url("/s5"), true, true);
    t.addSite(6, "six", web.url("/s6"), true, true);
    // Unchecked: the run must skip it, so it gets no request, no row text and no record.
    t.addSite(7, "seven", web.url("/s7"), false, true);
    t.addSite(8, "eight", web.url("/s8"), true, true);
    t.addDay(1, QDate(2001, 7, 1), 1024); // stored before: must survive every failure

    frmMain w(t.folder());
    QVERIFY(w.startUp());
    control<QToolButton>(w, "cmdCheck")->click();

    // 15234876 bytes / 1048576 is about 14.529, shown with two decimals as 14.53 MB.
    QCOMPARE(transferred(w, 1), QStringLiteral("14.53 MB"));
    QVERIFY(transferred(w, 2).startsWith("Error: "));
    QVERIFY(transferred(w, 2).contains("401"));
    // The error text names the status but must not echo the credentials the server expected.
    QVERIFY(!transferred(w, 2).contains("else"));
    QVERIFY(transferred(w, 3).startsWith("Error: "));
    QVERIFY(transferred(w, 3).contains("500"));
    QVERIFY(transferred(w, 4).startsWith("Error: "));
    // 2048 / 1024 = 2, shown as 2.00 KB.
    QCOMPARE(transferred(w, 5), QStringLiteral("2.00 KB"));
    QCOMPARE(transferred(w, 6), QStringLiteral("----"));
    QCOMPARE(transferred(w, 7), QString());
    QVERIFY(transferred(w, 8).startsWith("Error: "));
    // Once the run ends, every row, failed or not, is back to idle and no longer bold.
    for (int row = 1; row <= 8; ++row) {
        QCOMPARE(control<SiteListView>(w, "ListView1")->row(row)->text(SiteListView::ColStatus),
                 QStringLiteral("Idle ..."));
        QVERIFY(!control<SiteListView>(w, "ListView1")->row(row)->font(0).bold());
    }
    QCOMPARE(SiteListView::statusIcon(control<SiteListView>(w, "ListView1")->row(1)), 8);
    QCOMPARE(SiteListView::statusIcon(control<SiteListView>(w, "ListView1")->row(7)), 9);
    QCOMPARE(web.requestCount("/s7"), 0);
    QCOMPARE(web.requestCount("/s2"), 1);

    // The run's total, this month's total, the idle window.
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("14.53 MB"));
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("14.53 MB"));
    QCOMPARE(control<QLabel>(w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
    QCOMPARE(control<QLabel>(w, "statusPanel2")->text(), QString());
    QCOMPARE(control<QProgressBar>(w, "ProgressBar1")->value(), 0);
    QVERIFY(control<QToolButton>(w, "cmdCheck")->isEnabled());
    QCOMPARE(w.gSysTray()->ToolTip(), QStringLiteral("Tarvo Cobalt Server Monitor"));
    // The in-memory run total is reset once the labels have taken it.
    QCOMPARE(w.RunTotal(), 0.0);

    // The stored records.
    DataControl& d = t.data();
    d.selectTable("Site1");
    // The day stored before the run comes first, and the new day follows it.
    QCOMPARE(d.field("Date").toDate(), QDate(2001, 7, 1));
    d.moveNext();
    QCOMPARE(d.field("Date").toDate(), QDate(2001, 7, 5));
    QCOMPARE(d.field("Bytes").toDouble(), 15234876.0);
    d.selectTable("Site5");
    QCOMPARE(d.field("Date").toDate(), QDate(2001, 7, 5)); // "no activity" is yesterday
    QCOMPARE(d.field("Bytes").toDouble(), 2048.0);
    // Failed and unchecked sites leave their tables without any record.
    for (const char* table : {"Site2", "Site3", "Site4", "Site6", "Site7", "Site8"}) {
        d.selectTable(table);
        QVERIFY2(!d.field("Date").isValid(), table);
    }

    // A second run the same day stores nothing new and marks the days stored before.
    control<QToolButton>(w, "cmdCheck")->click();
    // The trailing '*' marks a day that was already stored, and the today label still counts it.
    QCOMPARE(transferred(w, 1), QStringLiteral("14.53 MB*"));
    QCOMPARE(transferred(w, 5), QStringLiteral("2.00 KB*"));
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("14.53 MB"));
    d.selectTable("Site1");
    int records = 0;
    for (; !d.eof(); d.moveNext())
        ++records;
    // Only the earlier day and one new day exist, so the repeat run added no duplicate.
    QCOMPARE(records, 2);
    // Neither run raised any dialog, despite its errors.
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_CheckSites::adminInstallation()
{
    // In an Admin installation the sites carry no login of their own. Every site signs in with the
    // System login and password.
    m_sandbox->setInstallType("Admin");
    NginxServer web;
    web.addPage("/a", statsPage("2001/07/05 00:00", "1024"), "admin", "secret");
    web.addPage("/b", statsPage("2001/07/04 00:00", "2048"), "admin", "secret");
    TARVO_START_NGINX(web);
    TempDb t;
    t.setSystem("Login", "admin");
    t.setSystem("Password", "secret");
    t.addSite(1, "a", web.url("/a"), true);
    t.addSite(2, "b", web.url("/b"), true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    control<QToolButton>(w, "cmdCheck")->click();
    QCOMPARE(transferred(w, 1), QStringLiteral("1.00 KB"));
    QCOMPARE(transferred(w, 2), QStringLiteral("2.00 KB"));
    // 1024 + 2048 = 3072 bytes, shown as 3.00 KB. The second page's period is an older day, yet it
    // still adds to the run.
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("3.00 KB"));
    // A run that finds no login in memory reads it from System again.
    auto* run = w.findChild<CheckRun*>(QStringLiteral("CheckRun1"));
    QVERIFY(run);
    // Clears the login held in memory so that the next run has to look it up again.
    run->setAdminLogin(QString(), QString());
    control<QToolButton>(w, "cmdCheck")->click();
    QCOMPARE(transferred(w, 1), QStringLiteral("1.00 KB*"));
    QCOMPARE(run->adminLogin(), QStringLiteral("admin"));
    // A login that cannot be read fails every checked site and shows no message box.
    run->setAdminLogin(QString(), QString());
    // With the database closed, the System lookup fails. The third run must turn that into row
    // errors without reaching the server.
    w.database().close();
    control<QToolButton>(w, "cmdCheck")->click();
    QVERIFY2(transferred(w, 1).startsWith("Error: The Admin login could not be read: "),
             qPrintable(transferred(w, 1)));
    QVERIFY(transferred(w, 2).startsWith("Error: The Admin login could not be read: "));
    QVERIFY(control<QLabel>(w, "statusPanel1")
                ->text()
                .startsWith("Error: The Admin login could not be read: "));
    QVERIFY(control<QToolButton>(w, "cmdCheck")->isEnabled());
    // Two requests, from the first two runs only, confirm that the failed lookup stopped the third
    // run before any fetch.
    QCOMPARE(web.requestCount("/a"), 2);
}

void tst_CheckSites::failureOfOneSiteLeavesTheOthers()
{
    m_sandbox->setInstallType("Admin");
    NginxServer web;
    web.addPage("/a", statsPage("2001/07/05 00:00", "1024"), "admin", "secret");
    web.addPage("/b", statsPage("2001/07/05 00:00", "2048"), "admin", "secret");
    TARVO_START_NGINX(web);
    TempDb t;
    t.setSystem("Login", "admin");
    t.setSystem("Password", "secret");
    // A table that cannot hold a day: storing the first site fails.
    t.db().createTable("Site1", {{"SiteName", FieldType::Text, 150, false},
                                 {"URL", FieldType::Text, 150, false},
                                 {"Checked", FieldType::YesNo, 0, true}});
    // Writes the site row by hand, because the table lacks the Date and Bytes fields that the
    // normal helper creates.
    t.data().selectTable("Site1");
    t.data().addNew();
    t.data().setField("SiteName", "a");
    t.data().setField("URL", web.url("/a"));
    t.data().setField("Checked", true);
    t.data().update();
    t.addSite(2, "b", web.url("/b"), true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    control<QToolButton>(w, "cmdCheck")->click();
    QVERIFY2(transferred(w, 1).startsWith("Error: "), qPrintable(transferred(w, 1)));
    // Storing into the field-less table fails, and the error names the missing field.
    QVERIFY(transferred(w, 1).contains("Date"));
    QCOMPARE(transferred(w, 2), QStringLiteral("2.00 KB"));
    // What was read before the failure still counts in the run.
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("3.00 KB"));
    QVERIFY(control<QToolButton>(w, "cmdCheck")->isEnabled());
    QCOMPARE(control<QLabel>(w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
    t.data().selectTable("Site2");
    QCOMPARE(t.data().field("Date").toDate(), QDate(2001, 7, 5));
}

void tst_CheckSites::addedSiteSignsIn_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("missing") << QString() << "frmAddSite2";
    QTest::newRow("User") << "User"
                          << "frmAddSite2";
    QTest::newRow("Admin") << "Admin"
                           << "frmAddSite";
    QTest::newRow("unknown") << "Reseller"
                             << "frmAddSite2";
}

// A site added through the window is checked with the login its installation type says: the
// one typed into the dialog, or in an Admin installation the System login.
void tst_CheckSites::addedSiteSignsIn()
{
    QFETCH(QString, installType);
    QFETCH(QString, dialog);
    m_sandbox->setInstallType(installType);
    NginxServer web;
    web.addPage("/new", statsPage("2001/07/05 00:00 - 2001/07/05 23:59", "2048"), "typed",
                "typedpw");
    TARVO_START_NGINX(web);
    TempDb t;
    t.setSystem("Login", "typed");
    t.setSystem("Password", "typedpw");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QString shown;
    // Records which dialog class opened, types into whichever of the four line edits it has,
    // skipping absent ones, and confirms with OK.
    answerNextModal([&shown, url = web.url("/new")](QWidget* modal) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        const auto type = [modal](const char* name, const QString& text) {
            if (auto* box = modal->findChild<QLineEdit*>(QLatin1String(name)))
                QTest::keyClicks(box, text);
        };
        type("txtName", "new site");
        type("txtURL", url);
        type("txtLogin", "typed");
        type("txtPass", "typedpw");
        QTest::mouseClick(modal->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    control<QAction>(w, "mnuEnterSite")->trigger();
    // The menu's command runs once the menu is done with the click.
    QTRY_COMPARE(control<SiteListView>(w, "ListView1")->rowCount(), 1);
    QCOMPARE(shown, dialog);
    // The window made the table: its own connection knows it.
    DataControl stored(w.database());
    stored.selectTable("Site1");
    // Login fields exist only for non-Admin installations.
    QCOMPARE(stored.hasField("Login"), installType != QLatin1String("Admin"));

    control<QToolButton>(w, "cmdCheck")->click();
    QCOMPARE(transferred(w, 1), QStringLiteral("2.00 KB"));
    stored.selectTable("Site1");
    QCOMPARE(stored.field("Date").toDate(), QDate(2001, 7, 5));
    QCOMPARE(stored.field("Bytes").toDouble(), 2048.0);
}

void tst_CheckSites::siteMadeWithoutLoginFields_data()
{
    QTest::addColumn<QString>("installType");
    QTest::newRow("missing type") << QString();
    QTest::newRow("User") << "User";
}

// A site table made while a missing installation type still gave no login fields: the row says
// what to do, Change Login/Pass adds the fields and keeps the login, the next check signs in.
void tst_CheckSites::siteMadeWithoutLoginFields()
{
    QFETCH(QString, installType);
    m_sandbox->setInstallType(installType);
    NginxServer web;
    web.addPage("/old", statsPage("2001/07/05 00:00 - 2001/07/05 23:59", "4096"), "owner",
                "s3cret");
    TARVO_START_NGINX(web);
    TempDb t;
    // The false last argument builds the site table without login fields.
    t.addSite(1, "old", web.url("/old"), true, false);
    {
        frmMain w(t.folder());
        QVERIFY(w.startUp());
        control<QToolButton>(w, "cmdCheck")->click();
        // The run refuses the site before any request: the row shows the fixed no-login message,
        // and the server saw nothing.
        QCOMPARE(transferred(w, 1),
                 QStringLiteral("Error: ") + QLatin1String(CheckRun::NoSiteLogin));
        QCOMPARE(web.requestCount("/old"), 0);

        auto* list = control<SiteListView>(w, "ListView1");
        // Change Login/Pass acts on the selected row, so site 1 is selected first.
        list->setCurrentItem(list->row(1));
        answerNextModal([](QWidget* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>("txtLogin"), "owner");
            QTest::keyClicks(dialog->findChild<QLineEdit*>("txtPass"), "s3cret");
            // Queued before Apply so that the message box Apply raises is answered with OK.
            Dialogs::queueAnswer(QMessageBox::Ok);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdApply"), Qt::LeftButton);
            // A refused login keeps the dialog open: close it, so that the test fails below.
            if (dialog->isVisible()) {
                qWarning() << Dialogs::asked();
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        control<QAbstractButton>(w, "cmdPass")->click();
        // Applying the new login ends with the window unloaded.
        QVERIFY(w.isUnloaded());
    }
    // Closing ended the application as the program ends; a new start runs a fresh one, whose
    // event loops run again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The fields were added by the window's connection.
    t.reopen();
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Login").toString(), QStringLiteral("owner"));
    QCOMPARE(t.data().field("SiteName").toString(), QStringLiteral("old"));

    frmMain again(t.folder());
    QVERIFY(again.startUp());
    control<QToolButton>(again, "cmdCheck")->click();
    QCOMPARE(transferred(again, 1), QStringLiteral("4.00 KB"));
    // Only the check in the new window reached the server, and its one request signed in.
    QCOMPARE(web.requestCount("/old"), 1);
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Date").toDate(), QDate(2001, 7, 5));
    QCOMPARE(t.data().field("Bytes").toDouble(), 4096.0);
}

void tst_CheckSites::emptyListDoesNothing()
{
    m_sandbox->setInstallType("User");
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    const QString today = control<QLabel>(w, "lblToday")->text();
    control<QToolButton>(w, "cmdCheck")->click();
    // With no sites, the click changes nothing: the today label keeps its start-up text.
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), today);
    // The tooltip stays empty, unlike runs that reach the end and set it to the window title.
    QCOMPARE(w.gSysTray()->ToolTip(), QString());
}

void tst_CheckSites::allUncheckedRunsTheEnd()
{
    m_sandbox->setInstallType("User");
    TempDb t;
    // The port in the URL is never contacted, because both sites are unchecked.
    t.addSite(1, "a", "http://127.0.0.1:1/", false, true);
    t.addSite(2, "b", "http://127.0.0.1:1/", false, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QList<int> progress;
    connect(control<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, this,
            [&](int v) { progress << v; });
    control<QToolButton>(w, "cmdCheck")->click();
    // The bar steps once per site and is reset to zero at the end, even when every site is
    // skipped.
    QCOMPARE(progress, (QList<int>{1, 2, 0}));
    // Nothing read still prints a total, as 0 Bytes.
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("0 Bytes"));
    QCOMPARE(transferred(w, 1), QString());
    QCOMPARE(w.gSysTray()->ToolTip(), QStringLiteral("Tarvo Cobalt Server Monitor"));
}

void tst_CheckSites::runFromTrayRestoresFirstAndIgnoresSecondRequest()
{
    m_sandbox->setInstallType("User");
    NginxServer web;
    web.addPage("/a", statsPage("2001/07/05 00:00", "1024"), "login1", "pass1");
    TARVO_START_NGINX(web);
    TempDb t;
    t.addSite(1, "a", web.url("/a"), true, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    // Sends the window to the tray, so that the later check has to restore it.
    w.Tray_Icon();
    QVERIFY(!w.isVisible());
    int requestsDuringRun = -1;
    // A second request while the run fetches is ignored; the controls are locked.
    connect(control<CheckRun>(w, "CheckRun1"), &CheckRun::bytesReceived, this, [&]() {
        // Only the first bytesReceived signal runs the probe. Later ones return at once.
        if (requestsDuringRun >= 0)
            return;
        QVERIFY(w.isChecking());
        QVERIFY(!control<QToolButton>(w, "cmdCheck")->isEnabled());
        // A second check requested mid-run. The request count taken right after it shows that it
        // fetched nothing.
        control<QAction>(w, "mnuCheck")->trigger();
        requestsDuringRun = web.requestCount("/a");
    });
    control<QAction>(w, "mnuCheck")->trigger();
    // The menu's command runs once the menu is done with the click.
    QTRY_COMPARE(requestsDuringRun, 1);
    QVERIFY(w.isVisible());
    QVERIFY(!w.gSysTray()->isInSysTray());
    QTRY_VERIFY(!w.isChecking());
    // Still one request once the run is over, so the second trigger never started a run.
    QCOMPARE(web.requestCount("/a"), 1);
    QCOMPARE(transferred(w, 1), QStringLiteral("1.00 KB"));
}

void tst_CheckSites::closingStopsTheRun()
{
    m_sandbox->setInstallType("User");
    // A server that accepts and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TempDb t;
    t.addSite(1, "a", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), true, true);
    t.addSite(2, "b", QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), true, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // Fires from the event loop that the running check spins while it waits on the silent server.
    QTimer::singleShot(300, &w, [&w]() { w.close(); });
    QElapsedTimer clock;
    clock.start();
    control<QToolButton>(w, "cmdCheck")->click();
    // Closing must cut the pending fetches short instead of waiting out both sites.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(w.isUnloaded());
    // Closing also closed the window's database.
    QVERIFY(!w.database().isOpen());
}

QTEST_MAIN(tst_CheckSites)
#include "tst_CheckSites.moc"
