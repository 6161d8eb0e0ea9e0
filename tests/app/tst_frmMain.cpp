/*
 * Starts the main window against a temporary site database and checks what start-up shows and
 * stores, how the site list, check boxes and menus behave, and how a missing or damaged database
 * ends start-up. Each case builds a TempDb, fills its System and site tables, then constructs
 * frmMain on its folder and calls startUp, which returns false when start-up cannot go on.
 * Settings, the default route and the installation type come from one SettingsSandbox made for the
 * run. The clock is fixed in init and reset in cleanup, and Dialogs records each question and
 * takes answers queued before the call that asks. Cases that open addresses set a handler on
 * UrlOpener and clear it at the end.
 */
#include "ModalAnswerer.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "db/SiteDatabase.h"
#include "tray/PopupMenu.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"
#include "ui/ImageList.h"
#include "ui/UrlOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sqlite3.h>

using namespace TestSupport;

class tst_frmMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noSite();
    void sitesInNumberOrder();
    void schedule_data();
    void schedule();
    void gridlines_data();
    void gridlines();
    void dialPreference_data();
    void dialPreference();
    void startMinimised();
    void adminWithoutLogin_data();
    void adminWithoutLogin();
    void titleAndLayout();
    void storedPlacement_data();
    void storedPlacement();
    void longerSiteTextsWidenTheirColumns();
    void missingOrBadDatabase_data();
    void missingOrBadDatabase();
    void totalsWithClock();
    void itemCheckStoresAndRecomputesNothing();
    void startMinimisedCommandStores();
    void minimiseSendsToTrayAndOpenRestores();
    void totalThisMonthClick();
    void emptySiteTableIsPassedOver();
    void damagedSiteTableEndsStartUp();
    void siteCommandsWaitForAClick();
    void loadAdminPageOpensTheSiteClicked();
    void helpAndWeb();
    void refusedCheckKeepsTheBox();

private:
    // Created once in initTestCase and kept for the whole run; cases change its values rather than
    // making their own.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_frmMain::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_frmMain::init()
{
    Dialogs::clear();
    // Every case starts as a User installation, which raises no login message; adminWithoutLogin
    // sets another type per row.
    m_sandbox->setInstallType("User");
    // A fixed now of 1 May 2001, 2:20 AM: totals take 30 April as yesterday and May as this month,
    // and an unset schedule shows 2, 20 and AM.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20)));
}

void tst_frmMain::cleanup()
{
    Clock::reset();
}

void tst_frmMain::noSite()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // An empty database still starts: no sites, zero totals, and the four columns titled.
    QCOMPARE(control<QLabel>(w, "lblSites")->text(), QStringLiteral("(0 Sites)"));
    QCOMPARE(control<SiteListView>(w, "ListView1")->rowCount(), 0);
    QVERIFY(!w.populateWindowShown());
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("0 Bytes"));
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("0 Bytes"));
    QCOMPARE(control<SiteListView>(w, "ListView1")->headerItem()->text(0),
             QStringLiteral("SiteName"));
    QCOMPARE(control<SiteListView>(w, "ListView1")->columnCount(), 4);
    QVERIFY(Dialogs::asked().isEmpty());
}

void tst_frmMain::sitesInNumberOrder()
{
    TempDb t;
    // Added out of order with site 5 unchecked; rows come back in site number order, row 1 holding
    // site 2.
    t.addSite(5, "five", "http://e/", false);
    t.addSite(2, "two", "http://b/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QVERIFY(w.populateWindowShown());
    QCOMPARE(control<QLabel>(w, "lblSites")->text(), QStringLiteral("(2 Sites)"));
    QCOMPARE(control<SiteListView>(w, "ListView1")->rowCount(), 2);
    QTreeWidgetItem* two = control<SiteListView>(w, "ListView1")->row(1);
    QTreeWidgetItem* five = control<SiteListView>(w, "ListView1")->row(2);
    QCOMPARE(two->text(0), QStringLiteral("two"));
    QCOMPARE(two->text(1), QStringLiteral("http://b/"));
    QCOMPARE(two->text(2), QStringLiteral("Idle ..."));
    QCOMPARE(two->text(3), QString());
    QCOMPARE(SiteListView::tag(two), QStringLiteral("Site2"));
    QVERIFY(SiteListView::isChecked(two));
    // A checked row shows small icon 1 and status icon 8; an unchecked one shows 2 and 9 and is
    // dimmed.
    QCOMPARE(SiteListView::smallIcon(two), 1);
    QCOMPARE(SiteListView::statusIcon(two), 8);
    QVERIFY(!SiteListView::isDimmed(two));
    QCOMPARE(SiteListView::tag(five), QStringLiteral("Site5"));
    QVERIFY(!SiteListView::isChecked(five));
    QCOMPARE(SiteListView::smallIcon(five), 2);
    QCOMPARE(SiteListView::statusIcon(five), 9);
    QVERIFY(SiteListView::isDimmed(five));
}

void tst_frmMain::schedule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("12:05 PM") << "12:05 PM" << QStringList{"12", "05", "PM"};
    // Blank shows as the fixed clock's 2:20 AM, and a value with no colon leaves the boxes showing
    // the same.
    QTest::newRow("Blank") << "Blank" << QStringList{"2", "20", "AM"};
    QTest::newRow("2:20 AM") << "2:20 AM" << QStringList{"2", "20", "AM"};
    // The rows fit taking two characters after the colon as minutes and two from four places past
    // it as AM or PM: "2:5 AM" gives "5 " and "M", while "12:05 PM" gives "05" and "PM".
    QTest::newRow("one-digit minutes read back wrongly") << "2:5 AM" << QStringList{"2", "5 ", "M"};
    QTest::newRow("no colon leaves the boxes") << "noon" << QStringList{"2", "20", "AM"};
}

void tst_frmMain::schedule()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);
    TempDb t;
    t.setSystem("Schedule", stored);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE((QStringList{control<QLineEdit>(w, "txtTime")->text(),
                          control<QLineEdit>(w, "txtTime2")->text(),
                          control<QLineEdit>(w, "txtAMPM")->text()}),
             boxes);
}

void tst_frmMain::gridlines_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("False") << "False" << false << "False";
    QTest::newRow("True") << "True" << true << "True";
    // Any stored word but False turns grid lines on and is written back as True at start-up.
    QTest::newRow("another word") << "maybe" << true << "True";
}

void tst_frmMain::gridlines()
{
    QFETCH(QString, stored);
    QFETCH(bool, on);
    QFETCH(QString, afterwards);
    TempDb t;
    t.setSystem("Gridlines", stored);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<QCheckBox>(w, "chkGrid")->isChecked(), on);
    QCOMPARE(control<SiteListView>(w, "ListView1")->gridLines(), on);
    // selectTable reads the stored row again, so the value checked is what the database holds, not
    // the window's copy.
    t.data().selectTable("System");
    QCOMPARE(t.data().field("Gridlines").toString(), afterwards);

    // A click toggles the grid and stores the new state at once.
    control<QCheckBox>(w, "chkGrid")->click();
    QCOMPARE(control<SiteListView>(w, "ListView1")->gridLines(), !on);
    t.data().selectTable("System");
    QCOMPARE(t.data().field("Gridlines").toString(),
             on ? QStringLiteral("False") : QStringLiteral("True"));
}

void tst_frmMain::dialPreference_data()
{
    // Without NetworkManager the routing table tells a LAN (eth0) from a modem (ppp0).
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("ispChecked");
    QTest::addColumn<QString>("isp");
    QTest::addColumn<bool>("dialChecked");
    QTest::addColumn<bool>("scheduleEnabled");
    QTest::addColumn<QString>("tag");
    // Rows give the route, the stored ISPChecked and ISP values, then what the dial box, the
    // schedule controls and the dial box's tag should show.
    QTest::newRow("LAN") << "eth0"
                         << "LAN"
                         << "Blank" << false << true << "False";
    QTest::newRow("no") << "ppp0"
                        << "no"
                        << "Blank" << false << false << "";
    // A stored yes over a LAN route is switched off and saved as LAN.
    QTest::newRow("yes on a LAN: switched off") << "eth0"
                                                << "yes"
                                                << "Blank" << false << true << "";
    QTest::newRow("yes, entry chosen") << "ppp0"
                                       << "yes"
                                       << "My ISP" << true << true << "";
    QTest::newRow("another word reads as yes") << "ppp0"
                                               << "perhaps"
                                               << "My ISP" << true << true << "";
}

void tst_frmMain::dialPreference()
{
    QFETCH(QString, route);
    QFETCH(QString, ispChecked);
    QFETCH(QString, isp);
    QFETCH(bool, dialChecked);
    QFETCH(bool, scheduleEnabled);
    QFETCH(QString, tag);
    // Set before startUp, which reads the route, and put back to eth0 right after, so later cases
    // see a LAN.
    m_sandbox->setDefaultRoute(route);
    TempDb t;
    t.setSystem("ISPChecked", ispChecked);
    t.setSystem("ISP", isp);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    m_sandbox->setDefaultRoute(QStringLiteral("eth0"));
    QCOMPARE(control<QCheckBox>(w, "chkDial")->isChecked(), dialChecked);
    QCOMPARE(control<QLineEdit>(w, "txtTime")->isEnabled(), scheduleEnabled);
    QCOMPARE(control<QLineEdit>(w, "txtTime2")->isEnabled(), scheduleEnabled);
    QCOMPARE(control<QLineEdit>(w, "txtAMPM")->isEnabled(), scheduleEnabled);
    QCOMPARE(control<QToolButton>(w, "cmdApply")->isEnabled(), scheduleEnabled);
    QCOMPARE(control<QCheckBox>(w, "chkDial")->property("tag").toString(), tag);
    w.Data1().selectTable(QStringLiteral("System"));
    // Worked: LAN is stored when it was stored or the route is eth0; otherwise no stays no, and
    // any other word, such as perhaps over ppp0, is stored as yes.
    QCOMPARE(w.Data1().field(QStringLiteral("ISPChecked")).toString(),
             ispChecked == QLatin1String("LAN") || route == QLatin1String("eth0")
                 ? QStringLiteral("LAN")
             : ispChecked == QLatin1String("no") ? QStringLiteral("no")
                                                 : QStringLiteral("yes"));
}

void tst_frmMain::startMinimised()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.setSystem("Minimized", "yes");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // A stored yes ticks the start-minimised command and puts the window in the tray during
    // startUp.
    QVERIFY(control<QAction>(w, "mnuStartMinimized")->isChecked());
    QVERIFY(w.wasSentToTray());
    QVERIFY(w.gSysTray()->isInSysTray());
    QCOMPARE(w.gSysTray()->ToolTip(), QStringLiteral("Tarvo Cobalt Server Monitor"));
    // showAfterStartUp leaves a window sent to the tray hidden.
    w.showAfterStartUp();
    QVERIFY(!w.isVisible());
    // Sent to the tray at start-up the window is not minimised: the caption stays.
    QVERIFY(w.windowTitle().startsWith(" Tarvo Cobalt RaQ"));
    // Open from the tray menu shows the window and takes the icon out of the tray; QTRY waits
    // because the showing may come on a later event.
    control<QAction>(w, "mnuOpen")->trigger();
    QTRY_VERIFY(w.isVisible());
    QVERIFY(!w.gSysTray()->isInSysTray());
}

void tst_frmMain::adminWithoutLogin_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");
    // Only an Admin installation with the login or the password stored as Blank raises the
    // message.
    QTest::newRow("Admin, login Blank") << "Admin"
                                        << "Blank"
                                        << "secret" << true;
    QTest::newRow("Admin, password Blank") << "Admin"
                                           << "me"
                                           << "Blank" << true;
    QTest::newRow("Admin, both set") << "Admin"
                                     << "me"
                                     << "secret" << false;
    QTest::newRow("User, login Blank") << "User"
                                       << "Blank"
                                       << "Blank" << false;
    QTest::newRow("no installation type") << QString() << "Blank"
                                          << "Blank" << false;
}

void tst_frmMain::adminWithoutLogin()
{
    QFETCH(QString, type);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, asked);
    m_sandbox->setInstallType(type);
    TempDb t;
    t.setSystem("Login", login);
    t.setSystem("Password", password);
    frmMain w(t.folder());
    if (asked) {
        // Queued before startUp because both the message and the login dialog come up inside it;
        // answerNextModal closes that dialog once it shows.
        Dialogs::queueAnswer(QMessageBox::Ok);
        // The login dialog follows the message; closing it stores nothing.
        answerNextModal([](QWidget* dialog) { dialog->close(); });
    }
    QVERIFY(w.startUp());
    // Closing the login dialog does not end the program: start-up still succeeds.
    QVERIFY(!w.isUnloaded());
    // A null installation type reads back as an empty string.
    QCOMPARE(w.InstallType(), type.isNull() ? QString() : type);
    const QString message =
        "No Login and Password Set|You need to enter your Admin page's Login and Password "
        "before you can use this program.";
    QCOMPARE(Dialogs::asked().contains(message), asked);
}

void tst_frmMain::titleAndLayout()
{
    TempDb t;
    frmMain w(t.folder());
    // Before startUp the window has a shorter title; startUp replaces it with the full title and
    // version.
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvo Cobalt Server Data Transfer Monitor"));
    QVERIFY(w.startUp());
    QCOMPARE(w.windowTitle(),
             QStringLiteral(" Tarvo Cobalt RaQ Server Data Transfer Monitor v1.0.14"));
    // The design size is the default and the smallest; the window can grow.
    QCOMPARE(w.size(), QSize(523, 426));
    // The minimum equals the starting size, while the maximum is left large so the window can
    // grow.
    QCOMPARE(w.minimumSize(), QSize(523, 426));
    QVERIFY(w.maximumWidth() > 2000 && w.maximumHeight() > 2000);
    // The desktop's font, not one of the window's own.
    for (const char* name : {"Label4", "chkGrid", "cmdCalendar", "txtTime", "cmdCheck"}) {
        const QFont font = control<QWidget>(w, name)->font();
        QCOMPARE(font.family(), QApplication::font().family());
        QCOMPARE(font.pointSizeF(), QApplication::font().pointSizeF());
    }
    QCOMPARE(control<QToolButton>(w, "cmdCheck")->text(), QStringLiteral("&Check Now ..."));
    QVERIFY(control<QToolButton>(w, "cmdCheck")->font().bold());
    QVERIFY(control<QLabel>(w, "lblToday")->font().bold());
    QCOMPARE(control<QLabel>(w, "lbltot")->toolTip(),
             QStringLiteral(
                 "Check the sites you want data from and click this to re-calculate those sites."));
    QVERIFY(control<QTimer>(w, "tmrSchedule")->isActive());
    // The schedule timer fires every 50,000 ms, that is every 50 seconds.
    QCOMPARE(control<QTimer>(w, "tmrSchedule")->interval(), 50000);
    QVERIFY(!control<QTimer>(w, "tmrModem")->isActive());
    // QMenu counts separators as actions, so these counts include them.
    QCOMPARE(control<QMenu>(w, "mnuPopup")->actions().size(), 9);
    QCOMPARE(control<QMenu>(w, "mnuListview")->actions().size(), 11);
    QCOMPARE(control<QLineEdit>(w, "txtTime")->maxLength(), 2);
    QVERIFY(!w.TempDir().isEmpty());
    QVERIFY(w.TempDir().endsWith('/'));
    // The temporary folder must not be readable by group or others.
    QCOMPARE(QFileInfo(w.TempDir()).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

void tst_frmMain::storedPlacement_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("columnsAsStored");

    // Left, Top, Width, Height, Column Widths.
    QTest::newRow("as left") << QStringList{"20", "30", "600", "450", "150,200,80,60"}
                             << QSize(600, 450) << true;
    // Stored at 5000, 4000, off every screen: the size is kept and the window is moved onto the
    // primary screen.
    QTest::newRow("on a screen that has gone")
        << QStringList{"5000", "4000", "600", "450", "150,200,80,60"} << QSize(600, 450) << true;
    // 9000 by 9000 shrinks to the primary screen's available area.
    QTest::newRow("larger than the screen")
        << QStringList{"0", "0", "9000", "9000", "150,200,80,60"}
        << QGuiApplication::primaryScreen()->availableGeometry().size() << true;
    QTest::newRow("smaller than the design")
        << QStringList{"0", "0", "100", "100", "150,200,80,60"} << QSize(523, 426) << true;
    // No size: as on a first start.
    QTest::newRow("not numbers") << QStringList{"left", "top", "wide", "high", "a,b,c,d"} << QSize()
                                 << false;
    // Two widths for a four-column list are not used.
    QTest::newRow("columns of another list")
        << QStringList{"20", "30", "600", "450", "150,200"} << QSize(600, 450) << false;
}

void tst_frmMain::storedPlacement()
{
    QFETCH(QStringList, stored);
    QFETCH(QSize, size);
    QFETCH(bool, columnsAsStored);
    // The location the program reads its own settings from; the group is removed before and after,
    // so no case leaves a placement behind.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tarvo",
                       "Tarvo Cobalt Monitor");
    settings.remove("Main Window");
    const char* keys[] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i)
        settings.setValue(QStringLiteral("Main Window/") + keys[i], stored.at(i));
    // Column widths are stored as a string list, one item per column.
    settings.setValue("Main Window/Column Widths", stored.at(4).split(','));
    // sync writes the values out before frmMain opens its own settings.
    settings.sync();

    TempDb t;
    t.addSite(1, "www.a-long-site-name.example", "http://127.0.0.1:8099/stats/a", true);
    {
        // Scoped so the window is closed and destroyed before the stored values are read back.
        frmMain w(t.folder());
        QVERIFY(w.startUp());
        auto* list = control<SiteListView>(w, "ListView1");
        if (size.isValid()) {
            QCOMPARE(w.size(), size);
        } else {
            // The design height, and wide enough for every column.
            QCOMPARE(w.height(), 426);
            QVERIFY(w.width() > 523);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(list->width() >= list->widthForAllColumns());
            // The measured size becomes the expected width of what closing stores.
            size = w.size();
        }
        // Every case ends with the whole window inside the primary screen's available area.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(w.geometry()));
        if (columnsAsStored) {
            QCOMPARE(list->columnWidths(), (QList<int>{150, 200, 80, 60}));
        } else {
            // Fitted to the contents, as on a first start.
            QVERIFY(list->columnWidth(0) >
                    list->fontMetrics().horizontalAdvance("www.a-long-site-name.example"));
        }
        // Closing keeps what the window shows now, in place of what could not be used.
        w.close();
    }
    // sync also reloads what the window wrote on closing.
    settings.sync();
    QCOMPARE(settings.value("Main Window/Width").toInt(), size.width());
    // Four widths are stored, even where the stored list held two or could not be read.
    QCOMPARE(settings.value("Main Window/Column Widths").toStringList().size(), 4);
    settings.remove("Main Window");
}

void tst_frmMain::longerSiteTextsWidenTheirColumns()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    auto* list = control<SiteListView>(w, "ListView1");
    const QString name = QStringLiteral("www.a-site-added-after-the-start.example");
    const QString url = QStringLiteral("http://127.0.0.1:8099/cgi-bin/stats/added-after");
    // Adding a row widens the name and address columns past their text.
    QTreeWidgetItem* row = list->addRow(name, url, "Site1");
    QVERIFY(list->columnWidth(0) > list->fontMetrics().horizontalAdvance(name));
    QVERIFY(list->columnWidth(1) > list->fontMetrics().horizontalAdvance(url));

    // Renamed longer: wider again.
    const QString longer = name + QStringLiteral("-and-renamed");
    row->setText(0, longer);
    QVERIFY(list->columnWidth(0) > list->fontMetrics().horizontalAdvance(longer));

    // A width the user dragged narrower stays through a run's pictures and texts.
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 70);
    list->applyLook(row, false);
    list->setStatusIcon(row, 3);
    row->setText(2, QStringLiteral("Parsing ... a long status text of the run"));
    // Neither the look, the status icon nor the long status text widened the columns back.
    QCOMPARE(list->columnWidth(0), 60);
    QCOMPARE(list->columnWidth(1), 70);
}

void tst_frmMain::missingOrBadDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("wrong password") << "password";
    QTest::newRow("damaged") << "damaged";
}

void tst_frmMain::missingOrBadDatabase()
{
    QFETCH(QString, kind);
    TempDb t;
    // The test's own connection is closed first, so the file can be removed or overwritten.
    t.db().close();
    if (kind == "missing")
        QVERIFY(QFile::remove(t.path()));
    if (kind == "password")
        m_sandbox->writeIni("[General]\nDatabase%20Password=not the key\n");
    if (kind == "damaged") {
        QFile f(t.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(0);
        // Overwrites the start of the file, its header included, with one repeated byte.
        f.write(QByteArray(4096, '\x5a'));
    }
    // The file's bytes before start-up, or nothing when it is missing, to show start-up left the
    // file as it was.
    const QByteArray before = [&]() {
        QFile f(t.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    frmMain w(t.folder());
    Dialogs::queueAnswer(QMessageBox::Ok);
    // Every kind ends start-up with one message naming the database file.
    QVERIFY(!w.startUp());
    QCOMPARE(Dialogs::asked().size(), 1);
    QVERIFY(Dialogs::asked().first().contains("Tarvo.mdb"));
    QFile f(t.path());
    // A failed start-up does not create a missing database.
    QCOMPARE(f.exists(), kind != "missing");
    if (f.open(QIODevice::ReadOnly))
        QCOMPARE(f.readAll(), before);
    // Empties the settings file so the wrong password reaches no later case.
    m_sandbox->writeIni("");
}

void tst_frmMain::totalsWithClock()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addSite(2, "two", "http://b/", false);
    // Worked: with now on 1 May, lblToday shows yesterday, 30 April: site 1's 1024 bytes, 1.00 KB;
    // site 2 is unchecked, so its 999999999 bytes count nowhere. lblTotal shows May so far: 2048
    // bytes, 2.00 KB.
    t.addDay(1, QDate(2001, 4, 30), 1024);
    t.addDay(1, QDate(2001, 5, 1), 2048);
    t.addDay(2, QDate(2001, 4, 30), 999999999);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("1.00 KB"));
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("2.00 KB"));
    // One day later yesterday is 1 May, so recomputing gives its 2048 bytes, 2.00 KB.
    Clock::advanceDays(1);
    w.CalcYesterdayTotal();
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("2.00 KB"));
}

void tst_frmMain::itemCheckStoresAndRecomputesNothing()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addDay(1, QDate(2001, 5, 1), 2048);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QTreeWidgetItem* row = control<SiteListView>(w, "ListView1")->row(1);
    // Counts itemCheck, which only a check made by the user should emit.
    QSignalSpy checks(control<SiteListView>(w, "ListView1"), &SiteListView::itemCheck);
    // The program setting a box is no check by the user.
    control<SiteListView>(w, "ListView1")->setChecked(row, false);
    control<SiteListView>(w, "ListView1")->setChecked(row, true);
    QCOMPARE(checks.count(), 0);
    row->setCheckState(0, Qt::Unchecked); // as the user's click does
    QCOMPARE(checks.count(), 1);
    QCOMPARE(SiteListView::smallIcon(row), 2);
    QCOMPARE(SiteListView::statusIcon(row), 9);
    QVERIFY(SiteListView::isDimmed(row));
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Checked").toBool(), false);
    // A check does not recompute the month total: it stays 2.00 KB.
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("2.00 KB"));
    // The shared Data1 cursor is left on the table the check was stored in.
    QCOMPARE(w.Data1().recordSource(), QStringLiteral("Site1"));
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(SiteListView::smallIcon(row), 1);
    QVERIFY(!SiteListView::isDimmed(row));
    t.data().selectTable("Site1");
    QCOMPARE(t.data().field("Checked").toBool(), true);
    // A change of the row's text is no check.
    row->setText(3, "1.00 KB");
    QCOMPARE(SiteListView::smallIcon(row), 1);
}

void tst_frmMain::startMinimisedCommandStores()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QVERIFY(!control<QAction>(w, "mnuStartMinimized")->isChecked());
    control<QAction>(w, "mnuStartMinimized")->trigger();
    QVERIFY(control<QAction>(w, "mnuStartMinimized")->isChecked());
    const auto stored = [&t]() {
        t.data().selectTable("System");
        return t.data().field("Minimized").toString();
    };
    // QTRY polls, as the stored value may be written after trigger returns.
    QTRY_COMPARE(stored(), QStringLiteral("yes"));
    control<QAction>(w, "mnuStartMinimized")->trigger();
    QTRY_COMPARE(stored(), QStringLiteral("no"));
    // Storing leaves Data1 on the System table.
    QCOMPARE(w.Data1().recordSource(), QStringLiteral("System"));
}

void tst_frmMain::minimiseSendsToTrayAndOpenRestores()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(w.isVisible());
    // Minimising sends the window to the tray and hides it; the short title set then is kept after
    // Open restores the window.
    w.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(w.gSysTray()->isInSysTray());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvo Cobalt Server Monitor"));
    control<QAction>(w, "mnuOpen")->trigger();
    QTRY_VERIFY(w.isVisible());
    QVERIFY(!(w.windowState() & Qt::WindowMinimized));
    QVERIFY(!w.gSysTray()->isInSysTray());
    QCOMPARE(w.windowTitle(), QStringLiteral("Tarvo Cobalt Server Monitor"));
}

void tst_frmMain::totalThisMonthClick()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("0 Bytes"));
    // Data added after start-up leaves the label alone until lbltot is clicked; then 1536 bytes
    // show as 1.50 KB.
    t.addDay(1, QDate(2001, 5, 1), 1536);
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("0 Bytes"));
    QTest::mouseClick(control<QLabel>(w, "lbltot"), Qt::LeftButton);
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("1.50 KB"));
}

void tst_frmMain::emptySiteTableIsPassedOver()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    // Site2's table exists with no record, so it is passed over; the rows and the site count cover
    // sites 1 and 3 only.
    t.db().createTable("Site2", SiteDatabase::siteTableFields(false));
    t.addSite(3, "three", "http://c/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<SiteListView>(w, "ListView1")->rowCount(), 2);
    QCOMPARE(SiteListView::tag(control<SiteListView>(w, "ListView1")->row(2)),
             QStringLiteral("Site3"));
    QCOMPARE(control<QLabel>(w, "lblSites")->text(), QStringLiteral("(2 Sites)"));
}

void tst_frmMain::damagedSiteTableEndsStartUp()
{
    TempDb t;
    for (int n = 1; n <= 3; ++n)
        t.addSite(n, QString("site %1").arg(n), "http://x/", true);
    // rootpage is the number, counted from 1, of the page where Site2's records start.
    sqlite3_stmt* st = t.db().statement("SELECT rootpage FROM sqlite_master WHERE name = 'Site2'");
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    t.db().close();
    // Only the page of Site2's records: the file opens, its reading fails.
    QFile f(t.path());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The offset takes pages of 1024 bytes; 200 bytes written 100 bytes into that page damage
    // Site2's records while the file still opens.
    QVERIFY(f.seek((page - 1) * 1024 + 100));
    f.write(QByteArray(200, '\x5a'));
    f.close();
    frmMain w(t.folder());
    Dialogs::queueAnswer(QMessageBox::Ok);
    QVERIFY(!w.startUp());
    QCOMPARE(Dialogs::asked().size(), 1);
    // The one message points to repairing the database.
    QVERIFY2(Dialogs::asked().first().contains("/REPAIR"), qPrintable(Dialogs::asked().join("\n")));
}

namespace {
// Menu items are counted from 1; a key that is not found reads as disabled.
bool enabledByKey(SiteListMenu* menu, const QString& key)
{
    PopupMenu& m = menu->menu();
    for (int i = 1; i <= m.ItemCount(); ++i) {
        if (m.KeyOfItem(i) == key)
            return m.actionOfItem(i)->isEnabled();
    }
    return false;
}

void clickRow(frmMain& w, int position)
{
    const QRect r = control<SiteListView>(w, "ListView1")
                        ->visualItemRect(control<SiteListView>(w, "ListView1")->row(position));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport, 40 pixels
    // right of the row's centre.
    QTest::mouseClick(control<SiteListView>(w, "ListView1")->viewport(), Qt::LeftButton, {},
                      r.center() + QPoint(40, 0));
}
} // namespace

void tst_frmMain::siteCommandsWaitForAClick()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true, true, "http://admin-one.test/");
    t.addSite(2, "two", "http://b/", true, true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    control<SiteListView>(w, "ListView1")->setFocus();
    QCoreApplication::processEvents();
    // Taking the focus makes a row current, which is no choice of the user's.
    QVERIFY(!enabledByKey(w.listMenu(), "Change Sitename"));
    QVERIFY(!enabledByKey(w.listMenu(), "Delete Site"));
    QVERIFY(!enabledByKey(w.listMenu(), "Change Login"));
    QVERIFY(control<SiteListView>(w, "ListView1")->selectedRow() == nullptr);
    clickRow(w, 1);
    QVERIFY(enabledByKey(w.listMenu(), "Change Sitename"));
    QVERIFY(enabledByKey(w.listMenu(), "Load Admin Page"));
    QCOMPARE(control<SiteListView>(w, "ListView1")->selectedRow(),
             control<SiteListView>(w, "ListView1")->row(1));
    // The arrow keys choose a row as a click does.
    QTest::keyClick(control<SiteListView>(w, "ListView1"), Qt::Key_Down);
    QCOMPARE(control<SiteListView>(w, "ListView1")->selectedRow(),
             control<SiteListView>(w, "ListView1")->row(2));
    // Site 2 has no admin page, so Load Admin Page is disabled once the Down arrow chooses it.
    QVERIFY(!enabledByKey(w.listMenu(), "Load Admin Page"));
}

void tst_frmMain::loadAdminPageOpensTheSiteClicked()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true, true, "http://admin-one.test/");
    t.addSite(2, "two", "http://b/", true, true, "http://admin-two.test/");
    t.addSite(3, "three", "http://c/", true, true, "file:///etc/passwd");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QList<QUrl> opened;
    // The handler takes every address the program opens, records it and reports success.
    UrlOpener::setHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    clickRow(w, 1);
    // Other commands move the shared cursor; the page is still the clicked site's.
    control<SiteListView>(w, "ListView1")->row(2)->setCheckState(0, Qt::Unchecked);
    control<QCheckBox>(w, "chkGrid")->click();
    w.ListviewCommand("Load Admin Page");
    QCOMPARE(opened, QList<QUrl>{QUrl("http://admin-one.test/")});
    // Only web addresses are opened.
    clickRow(w, 3);
    Dialogs::queueAnswer(QMessageBox::Ok);
    w.ListviewCommand("Load Admin Page");
    QCOMPARE(opened.size(), 1);
    QVERIFY(Dialogs::asked().last().contains("file:///etc/passwd"));
    QVERIFY(Dialogs::asked().last().contains("is not a web address"));
    // A web address that no program on the desktop takes is said to be just that.
    UrlOpener::setHandler([](const QUrl&) { return false; });
    clickRow(w, 2);
    Dialogs::queueAnswer(QMessageBox::Ok);
    w.ListviewCommand("Load Admin Page");
    QCOMPARE(Dialogs::asked().last(),
             QStringLiteral("|No program on this desktop could open the admin page address "
                            "\"http://admin-two.test/\"."));
    // Cleared so later cases do not use this handler.
    UrlOpener::setHandler(nullptr);
}

void tst_frmMain::helpAndWeb()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QList<QUrl> opened;
    UrlOpener::setHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    Dialogs::queueAnswer(QMessageBox::Ok);
    // The new test folder holds no guide, so Help only raises the message.
    w.ListviewCommand("Help");
    QVERIFY2(Dialogs::asked().last().startsWith("|The user guide was not found."),
             qPrintable(Dialogs::asked().last()));
    QVERIFY(!w.findChild<QDialog*>("frmHelp"));
    // The guide opens in a window of the program: nothing is handed to the desktop.
    QVERIFY(QDir(t.folder()).mkpath("html"));
    QFile help(t.folder() + "/html/index.html");
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("<html><head><title>Contents</title></head><body>Contents</body></html>");
    help.close();
    w.ListviewCommand("Help");
    QVERIFY(w.findChild<QDialog*>("frmHelp"));
    QVERIFY(opened.isEmpty());
    w.ListviewCommand("Web");
    QCOMPARE(opened.last(), QUrl("http://www.tarvo.example/"));
    // An empty command opens nothing.
    w.ListviewCommand(QString());
    QCOMPARE(opened.size(), 1);
    UrlOpener::setHandler(nullptr);
}

void tst_frmMain::refusedCheckKeepsTheBox()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    // The table goes behind the window's back: storing the check fails.
    t.data().dropTable("Site1");
    Dialogs::queueAnswer(QMessageBox::Ok);
    QTreeWidgetItem* row = control<SiteListView>(w, "ListView1")->row(1);
    row->setCheckState(0, Qt::Unchecked);
    // The failed store puts the box back: the row stays checked and undimmed with icon 1, and one
    // message was raised.
    QVERIFY(SiteListView::isChecked(row));
    QCOMPARE(SiteListView::smallIcon(row), 1);
    QVERIFY(!SiteListView::isDimmed(row));
    QCOMPARE(Dialogs::asked().size(), 1);
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
