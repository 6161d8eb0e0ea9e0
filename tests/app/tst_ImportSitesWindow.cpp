// "Import Sites…" as a user takes it: a right click on the site list, a click on the item, a
// file, the report, then Import or Cancel; on a real X server with its pointer.
#include "TestSupport.h"

#include "app/SiteExport.h"
#include "app/frmMain.h"
#include "tray/PopupMenu.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace TestSupport;

namespace {
// Menu items are numbered from 1 to ItemCount inclusive. Returns the first item with that key, or
// null if none has it.
QAction* itemOf(PopupMenu& menu, const QString& key)
{
    for (int i = 1; i <= menu.ItemCount(); ++i)
        if (menu.KeyOfItem(i) == key)
            return menu.actionOfItem(i);
    return nullptr;
}
} // namespace

class tst_ImportSitesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importFromTheSiteListMenu_data();
    void importFromTheSiteListMenu();

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

// Checked first, so without xdotool nothing is set up.
void tst_ImportSitesWindow::initTestCase()
{
    TARVO_REQUIRE_TOOL(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                       "xdotool");
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType(QStringLiteral("User"));
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

// "Import" expects the old Alpha plus the two new rows. "Cancel" leaves only Alpha, both in the
// list and in the database.
void tst_ImportSitesWindow::importFromTheSiteListMenu_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("label");
    QTest::newRow("Import") << QByteArray("cmdImport")
                            << QStringList{"Alpha", "Shop, \"the\" best", "Zürich"} << "(3 Sites)";
    QTest::newRow("Cancel") << QByteArray("cmdCancel") << QStringList{"Alpha"} << "(1 Sites)";
}

void tst_ImportSitesWindow::importFromTheSiteListMenu()
{
    QFETCH(QByteArray, button);
    QFETCH(QStringList, rows);
    QFETCH(QString, label);
    // Cleared so that asked() holds only this row's questions.
    Dialogs::clear();
    TempDb t;
    // Closed before frmMain opens the same folder.
    t.addSite(1, QStringLiteral("Alpha"), QStringLiteral("http://raq/alpha"), true, true);
    t.db().close();
    const QString file = t.folder() + "/customers.csv";
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("name,url,admin_url,login,password,checked\r\n"
              "\"Shop, \"\"the\"\" best\",raq/shop,,ann,pw,1\r\n"
              "Alpha,raq/other,,bob,pw,1\r\n"
              "Zürich,https://raq/z,,cy,pw,0\r\n");
    csv.close();

    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.showAfterStartUp();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PopupMenu& menu = w.listMenu()->menu();
    QAction* item = itemOf(menu, QStringLiteral("Import Sites"));
    QVERIFY(item);

    // The menu and the dialog run loops of their own: each is clicked from a timer once shown.
    bool menuClicked = false;
    bool dialogClicked = false;
    QString report;
    QString summary;
    QTimer poll;
    // The menu is clicked only once the item has a geometry. The dialog is clicked only once it is
    // the visible frmImportSites modal, and its report and summary are read before the click
    // closes it. The two flags make each click happen once.
    connect(&poll, &QTimer::timeout, this, [&]() {
        if (!menuClicked && menu.isVisible() && !menu.actionGeometry(item).isEmpty()) {
            menuClicked = true;
            pointerClick(menu.mapToGlobal(menu.actionGeometry(item).center()), 1);
            return;
        }
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialogClicked || !dialog || dialog->objectName() != QLatin1String("frmImportSites") ||
            !dialog->isVisible())
            return;
        dialogClicked = true;
        report = control<QPlainTextEdit>(*dialog, "txtReport")->toPlainText();
        summary = control<QLabel>(*dialog, "lblSummary")->text();
        auto* press = control<QPushButton>(*dialog, button.constData());
        pointerClick(press->mapToGlobal(press->rect().center()), 1);
    });
    poll.start(50);
    // Queued before the click, so the file dialog that Import Sites opens is answered with the CSV
    // path.
    Dialogs::queueFileName(file);
    auto* list = control<QTreeWidget>(w, "ListView1");
    // Button 3, a right click on the first row, opens the site list menu that the poll then
    // clicks.
    QVERIFY(pointerClick(
        list->viewport()->mapToGlobal(list->visualItemRect(list->topLevelItem(0)).center()), 3));
    // The dialog has been clicked, and then no modal is left, so the import or cancel has
    // finished.
    QTRY_VERIFY(dialogClicked);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Only the file dialog is asked, with its title and filter, so no other message came up.
    QCOMPARE(Dialogs::asked(), QStringList{"Import Sites|CSV files (*.csv);;All files (*)"});
    QCOMPARE(report.split('\n'),
             (QStringList{"line 2: to be added as Site2: \"Shop, \"the\" best\"",
                          "line 3: skipped, the name is already the site Site1: "
                          "\"Alpha,raq/other,,bob,pw,1\"",
                          "line 4: to be added as Site3: \"Zürich\"",
                          "2 sites to be added, 1 row skipped."}));
    QVERIFY2(summary.startsWith("customers.csv: 2 sites to be added, 1 row skipped."),
             qPrintable(summary));

    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0);
    QCOMPARE(shown, rows);
    QCOMPARE(control<QLabel>(w, "lblSites")->text(), label);
    // Only on Import: the third row, Zürich, came with checked=0.
    if (rows.size() > 1)
        QCOMPARE(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    // The stored sites must match the shown rows, so Cancel wrote nothing.
    QCOMPARE(SiteExport::readSites(w.database(), w.Data1()).size(), rows.size());
}

QTEST_MAIN(tst_ImportSitesWindow)
#include "tst_ImportSitesWindow.moc"
