// Paths through the main window that a user takes by mouse and keyboard: the site list's and
// the tray icon's menus, the locking of the window during a run, the totals over no checked
// site, and the end of the program after a new login.
#include "ModalAnswerer.h"
#include "TestSupport.h"

#include "app/frmMain.h"
#include "base/Clock.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TestSupport;

namespace {
const QStringList LockedInOrder = {"cmdAbout", "cmdApply",    "cmdCheck", "cmdPass",
                                   "cmdExit",  "cmdCalendar", "txtAMPM",  "txtTime",
                                   "txtTime2", "cmdGraph",    "chkGrid",  "chkDial"};

// Records the order in which watched widgets change their enabled state.
class EnabledOrder : public QObject
{
public:
    QStringList changed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            changed << watched->objectName();
        return false;
    }
};

template <typename T> T* control(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Fills the open login dialog and presses Apply/Exit.
void enterLogin(QWidget* dialog)
{
    dialog->findChild<QLineEdit*>(QStringLiteral("txtLogin"))->setText(QStringLiteral("me"));
    dialog->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("secret"));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdApply"))->click();
}
} // namespace

class tst_UserPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void siteListMenuOpensOnRightRelease();
    void trayRightClickOpensItsMenu();
    void lockControls_data();
    void lockControls();
    void noCheckedSiteTotalsZero();
    void newLoginEndsTheProgram_data();
    void newLoginEndsTheProgram();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_UserPaths::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_UserPaths::init()
{
    Dialogs::clear();
    m_sandbox->setInstallType("User");
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20)));
}

void tst_UserPaths::cleanup()
{
    Clock::reset();
    // A window that ended the program asked the application to quit, which keeps every later
    // modal dialog from waiting; the application's own loop clears that request.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void tst_UserPaths::siteListMenuOpensOnRightRelease()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* list = control<QTreeWidget>(w, "ListView1");
    const QPoint release(40, 30);
    QPoint openedAt(-1, -1);
    whenMenuOpen([&openedAt](QMenu* menu) { openedAt = menu->pos(); });
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, release);
    QTRY_VERIFY(openedAt != QPoint(-1, -1));
    // Just below and right of the pointer, not under it.
    QCOMPARE(openedAt, list->viewport()->mapToGlobal(release) + QPoint(2, 2));
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, release);
    QTest::qWait(200);
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_UserPaths::trayRightClickOpensItsMenu()
{
    TempDb t;
    t.setSystem("Minimized", "yes");
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    auto* tray = w.findChild<clsSysTray*>();
    QVERIFY(tray && tray->isInSysTray());
    auto* menu = control<QMenu>(w, "mnuPopup");
    tray->onActivated(QSystemTrayIcon::Context);
    QTRY_VERIFY(menu->isVisible());
    // Clicks on the icon while the menu is open change nothing.
    tray->onActivated(QSystemTrayIcon::DoubleClick);
    QTest::qWait(50);
    QVERIFY(!w.isVisible());
    QVERIFY(menu->isVisible());
    // "O&pen" by its access key.
    QTest::keyClick(menu, Qt::Key_P);
    QTRY_VERIFY(w.isVisible());
    QVERIFY(!tray->isInSysTray());
    QVERIFY(!menu->isVisible());
}

void tst_UserPaths::lockControls_data()
{
    QTest::addColumn<QString>("ispChecked");
    // On a LAN the schedule boxes are enabled before the run; with dialling off they are not,
    // and the end of the run enables them all the same.
    QTest::newRow("LAN") << "LAN";
    QTest::newRow("dialling off") << "no";
}

void tst_UserPaths::lockControls()
{
    QFETCH(QString, ispChecked);
    TempDb t;
    t.setSystem("ISPChecked", ispChecked);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    EnabledOrder order;
    QStringList enabledBefore;
    for (const QString& name : LockedInOrder) {
        QWidget* c = w.findChild<QWidget*>(name);
        QVERIFY2(c, qPrintable(name));
        c->installEventFilter(&order);
        if (c->isEnabled())
            enabledBefore << name;
    }
    w.LockControls(1);
    QCOMPARE(order.changed, enabledBefore);
    for (const QString& name : LockedInOrder)
        QVERIFY2(!w.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));

    order.changed.clear();
    w.LockControls(0);
    QCOMPARE(order.changed, LockedInOrder);
    for (const QString& name : LockedInOrder)
        QVERIFY2(w.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
    QCOMPARE(control<QLabel>(w, "statusPanel1")->text(), QStringLiteral("Idle ..."));
}

void tst_UserPaths::noCheckedSiteTotalsZero()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", false);
    t.addSite(2, "two", "http://b/", false);
    t.addDay(1, QDate(2001, 4, 30), 1024);
    t.addDay(2, QDate(2001, 5, 1), 2048);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    QCOMPARE(control<QLabel>(w, "lblToday")->text(), QStringLiteral("0 Bytes"));
    QCOMPARE(control<QLabel>(w, "lblTotal")->text(), QStringLiteral("0 Bytes"));
}

void tst_UserPaths::newLoginEndsTheProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Change Login/Pass button") << "cmdPass";
    QTest::newRow("tray menu") << "mnuChangeLogin";
    QTest::newRow("start-up prompt") << "start-up";
}

void tst_UserPaths::newLoginEndsTheProgram()
{
    QFETCH(QString, path);
    m_sandbox->setInstallType("Admin");
    TempDb t;
    t.setSystem("Login", path == QLatin1String("start-up") ? "Blank" : "old");
    t.setSystem("Password", "old");
    frmMain w(t.folder());
    const QString restart = "|Program must be re-started for the new login to take effect.";
    if (path == QLatin1String("start-up")) {
        Dialogs::queueAnswer(QMessageBox::Ok);
        answerNextModal(enterLogin);
        Dialogs::queueAnswer(QMessageBox::Ok);
        QVERIFY(w.startUp());
    } else {
        QVERIFY(w.startUp());
        w.showAfterStartUp();
        QVERIFY(!w.isUnloaded());
        Dialogs::queueAnswer(QMessageBox::Ok);
        if (path == QLatin1String("cmdPass")) {
            answerNextModal(enterLogin);
            control<QAbstractButton>(w, "cmdPass")->click();
        } else {
            // Not modal: the dialog is there once the queued command has run.
            w.findChild<QAction*>(QStringLiteral("mnuChangeLogin"))->trigger();
            QWidget* dialog = nullptr;
            QTRY_VERIFY((dialog = w.findChild<QWidget*>(QStringLiteral("frmPass"))));
            enterLogin(dialog);
        }
    }
    QTRY_VERIFY2(w.isUnloaded(), qPrintable(Dialogs::asked().join('\n')));
    QVERIFY(Dialogs::asked().contains(restart));
    t.data().selectTable("System");
    QCOMPARE(t.data().field("Login").toString(), QStringLiteral("me"));
    QCOMPARE(t.data().field("Password").toString(), QStringLiteral("secret"));
}

QTEST_MAIN(tst_UserPaths)
#include "tst_UserPaths.moc"
