// "Change Database Key" as a user takes it: a right click on the site list, a click on the
// item, Yes; on a real X server with its pointer.
#include "TestSupport.h"

#include "app/frmMain.h"
#include "db/AppSettings.h"
#include "db/DatabaseKeys.h"
#include "tray/PopupMenu.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TestSupport;

class tst_ChangeKeyMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changeKeyFromTheSiteListMenu();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_ChangeKeyMenu::initTestCase()
{
    TARVO_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                       "xdotool");
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType(QStringLiteral("User"));
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

void tst_ChangeKeyMenu::changeKeyFromTheSiteListMenu()
{
    TempDb t;
    t.addSite(1, QStringLiteral("one.example.com"), QStringLiteral("http://a/"), true);
    t.db().close();
    QVERIFY(DatabaseKeys::usesBuiltInKey(t.path()));
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    PopupMenu& menu = w.listMenu()->menu();
    QAction* item = nullptr;
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        if (menu.KeyOfItem(i) == QLatin1String("Database-Key"))
            item = menu.actionOfItem(i);
    }
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Change Database &Key"));

    // The menu runs a loop of its own: the item is clicked from there once it shows.
    bool clicked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&]() {
        if (clicked || !menu.isVisible() || menu.actionGeometry(item).isEmpty())
            return;
        clicked = true;
        pointerClick(menu.mapToGlobal(menu.actionGeometry(item).center()), 1);
    });
    poll.start(50);
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Ok);
    auto* list = control<QTreeWidget>(w, "ListView1");
    QVERIFY(pointerClick(
        list->viewport()->mapToGlobal(list->visualItemRect(list->topLevelItem(0)).center()), 3));
    QTRY_COMPARE(Dialogs::asked().size(), 2);
    QVERIFY(clicked);
    QVERIFY2(Dialogs::asked().at(0).startsWith(
                 QStringLiteral("|Give the database a new key of its own?")),
             qPrintable(Dialogs::asked().at(0)));
    QVERIFY2(Dialogs::asked().at(1).contains(QStringLiteral("has a new key of its own")),
             qPrintable(Dialogs::asked().at(1)));

    // The file has its own key now, and the window goes on with it.
    QVERIFY(!DatabaseKeys::usesBuiltInKey(t.path()));
    QCOMPARE(DatabaseKeys::find(t.path()).source, DatabaseKeys::Source::KeyFile);
    QVERIFY(control<QWidget>(w, "Frame1")->isEnabled());
    w.Data1().selectTable(QStringLiteral("Site1"));
    QCOMPARE(w.Data1().field(QStringLiteral("SiteName")).toString(),
             QStringLiteral("one.example.com"));
}

QTEST_MAIN(tst_ChangeKeyMenu)
#include "tst_ChangeKeyMenu.moc"
