/*
 * Drives the main window's site list using only keys and accessibility calls. Each test builds a
 * fresh temporary database, starts frmMain on it and waits until the window is exposed.
 * initTestCase sets up one settings sandbox, marks the tray available and makes Dialogs strict.
 * init clears recorded dialogs and resets the install type before every test. Tests that open a
 * menu register a callback with whenMenuOpen before the keystroke that opens it, and expect the
 * callback to have run by the time keyClick returns. The remaining tests read names, roles and
 * descriptions through QAccessible interfaces.
 */
#include "ModalAnswerer.h"
#include "TestSupport.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "tray/PopupMenu.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

using namespace TestSupport;

// The site list and its menu without a mouse: the menu key, Shift+F10, a screen reader's
// "activate", the empty list's hint, and an accessible name on every control.
class tst_SiteListKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menuFromKeyboard_data();
    void menuFromKeyboard();
    void activateThroughAccessibility();
    void emptyListHint();
    void everyControlHasAName();
    void screenReaderNames_data();
    void screenReaderNames();

private:
    // Made once in initTestCase and kept for the whole run, so every test works in the same
    // sandbox. init only resets its install type.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

namespace {
// Returns the first accessible child whose Name text equals name exactly, or nullptr when none
// matches. The loop condition tests parent too, so a null interface also yields nullptr.
QAccessibleInterface* childNamed(QAccessibleInterface* parent, const QString& name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(QAccessible::Name) == name)
            return parent->child(i);
    return nullptr;
}

// Matches the caption exactly, ampersand included, so "&Delete Site" finds only the mnemonic form.
// Returns nullptr when no action has that text.
QAction* actionCaptioned(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}
} // namespace

// Runs once before any test, so the sandbox, the tray setting and strict dialogs are in place
// before the first frmMain is made.
void tst_SiteListKeyboard::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    clsSysTray::setAvailableForTests(1);
    Dialogs::setStrict(true);
}

// Runs before each test and each data row, so dialogs recorded by one test never count in the
// next, and each test starts with the "User" install type.
void tst_SiteListKeyboard::init()
{
    Dialogs::clear();
    m_sandbox->setInstallType("User");
}

// Each row is one keyboard way to ask for the context menu. Key and modifiers are stored as ints
// and cast back to Qt::Key and Qt::KeyboardModifiers in the test.
void tst_SiteListKeyboard::menuFromKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void tst_SiteListKeyboard::menuFromKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    t.addSite(2, "two", "http://b/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The second row has the keyboard's focus but was never chosen.
    control<SiteListView>(w, "ListView1")->setFocus();
    // NoUpdate moves only the current index and leaves the selection empty, as the next line
    // confirms. Model row 1 is the item that row(2) returns, since row() counts from 1.
    control<SiteListView>(w, "ListView1")
        ->selectionModel()
        ->setCurrentIndex(control<SiteListView>(w, "ListView1")->model()->index(1, 0),
                          QItemSelectionModel::NoUpdate);
    QVERIFY(control<SiteListView>(w, "ListView1")->selectedItems().isEmpty());

    int opened = 0;
    QPoint where;
    bool deleteEnabled = false;
    // The callback runs while the menu is open. It counts the openings, records where the menu
    // sits and whether Delete Site is enabled, then presses Escape to close the menu.
    whenMenuOpen([&](QMenu* open) {
        ++opened;
        where = open->pos();
        deleteEnabled = actionCaptioned(open, "&Delete Site")->isEnabled();
        QTest::keyClick(open, Qt::Key_Escape);
    });
    QTest::keyClick(control<SiteListView>(w, "ListView1"), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    QCOMPARE(opened, 1);
    // Once only, and at the row.
    QTest::qWait(100);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(opened, 1);
    // row(2) is the focused item. Its bottom-left corner, mapped from viewport to screen
    // coordinates, must match the menu's top edge within 2 pixels; x is not checked.
    const QRect row = control<SiteListView>(w, "ListView1")
                          ->visualItemRect(control<SiteListView>(w, "ListView1")->row(2));
    const QPoint rowBottom =
        control<SiteListView>(w, "ListView1")->viewport()->mapToGlobal(row.bottomLeft());
    QVERIFY2(
        qAbs(where.y() - rowBottom.y()) <= 2,
        qPrintable(QStringLiteral("menu at %1, row ends at %2").arg(where.y()).arg(rowBottom.y())));
    // The current row counts as chosen: the site commands act on it.
    QCOMPARE(control<SiteListView>(w, "ListView1")->selectedRow(),
             control<SiteListView>(w, "ListView1")->row(2));
    // deleteEnabled was read while the menu was open, so the site command was already enabled for
    // the focused row although nothing had been selected before the key.
    QVERIFY(deleteEnabled);
}

void tst_SiteListKeyboard::activateThroughAccessibility()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", false);
    t.addSite(2, "two", "http://b/", false);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    control<SiteListView>(w, "ListView1")->setFocus();

    bool pressed = false;
    // The callback presses the item through its accessible action interface instead of with a key
    // or click. pressed stays false if the item or its action interface is missing, and the check
    // after keyClick then fails.
    whenMenuOpen([&](QMenu* open) {
        QAccessibleInterface* item =
            childNamed(QAccessible::queryAccessibleInterface(open), "Select All Sites");
        if (item && item->actionInterface()) {
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            pressed = true;
        }
    });
    QTest::keyClick(control<SiteListView>(w, "ListView1"), Qt::Key_Menu);
    QVERIFY(pressed);
    // No popup may be left open, so the accessible press must have closed the menu.
    QVERIFY(!QApplication::activePopupWidget());
    // "Select All Sites" did its work, as a click on it would.
    QVERIFY(SiteListView::isChecked(control<SiteListView>(w, "ListView1")->row(1)));
    QVERIFY(SiteListView::isChecked(control<SiteListView>(w, "ListView1")->row(2)));
    // Reopening the database and reading Site2's Checked field shows that the change reached the
    // file, not only the list.
    t.reopen();
    t.data().selectTable("Site2");
    QCOMPARE(t.data().field("Checked").toBool(), true);
}

void tst_SiteListKeyboard::emptyListHint()
{
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(control<SiteListView>(w, "ListView1"));
    QVERIFY(list->text(QAccessible::Description).contains("Right-click here"));
    // The hint is painted into the list itself.
    const QImage empty = control<SiteListView>(w, "ListView1")->viewport()->grab().toImage();
    // The pixel at (2, 2) is taken as background. Any pixel that differs counts as ink, and the
    // count is printed if it is 50 or fewer.
    const QRgb background = empty.pixel(2, 2);
    int inked = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            inked += empty.pixel(x, y) != background;
    QVERIFY2(inked > 50, qPrintable(QString::number(inked)));

    // addRow goes straight to the view. The interface obtained before the row was added is asked
    // again, so its description must follow the row count as it changes.
    control<SiteListView>(w, "ListView1")->addRow("one", "http://a/", "Site1");
    QVERIFY(list->text(QAccessible::Description).isEmpty());
}

void tst_SiteListKeyboard::everyControlHasAName()
{
    TempDb t;
    t.addSite(1, "one", "http://a/", true);
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList unnamed;
    QStringList namedByObjectName;
    for (QWidget* control : w.findChildren<QWidget*>()) {
        // Only controls that are visible within the window are checked; hidden ones are skipped
        // before their names are read.
        if (!control->isVisibleTo(&w))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        // A name made of the control's object name means nothing to a listener.
        if (!name.isEmpty() && name == control->objectName())
            namedByObjectName << name;
        // The object-name check above covers every visible control. The empty-name check covers
        // only controls that take focus, plus group boxes, which are checked even though they take
        // no focus.
        if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QGroupBox*>(control))
            continue;
        if (name.isEmpty())
            unnamed << control->objectName() + QStringLiteral(" (") +
                           QLatin1String(control->metaObject()->className()) + QLatin1Char(')');
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    QVERIFY2(namedByObjectName.isEmpty(), qPrintable(namedByObjectName.join(", ")));

    // Both menus are examined through their accessible interfaces without being opened. On failure
    // the message joins the menu's object name and the item index.
    for (QMenu* menu :
         {control<QMenu>(w, "mnuPopup"), static_cast<QMenu*>(&w.listMenu()->menu())}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* item = face->child(i);
            if (item->role() == QAccessible::Separator)
                continue;
            QVERIFY2(!item->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(menu->objectName() + QString::number(i)));
        }
    }

    // A question's buttons, as the program shows them.
    QMessageBox box(QMessageBox::Question, "Tarvo", "Make it?", QMessageBox::Yes | QMessageBox::No,
                    &w);
    // Each button QMessageBox made for Yes and No must carry an accessible name.
    for (QAbstractButton* b : box.buttons())
        QVERIFY(!QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty());
}

// Each row names one control by object name, together with its expected accessible name and role.
// The description is compared only when the row gives one, so only the three time fields are held
// to the time label.
void tst_SiteListKeyboard::screenReaderNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("description");

    const QString timeLabel = QStringLiteral("Enter the time you want to check every day/night:");
    QTest::newRow("hour") << "txtTime"
                          << "Hour" << int(QAccessible::EditableText) << timeLabel;
    QTest::newRow("minutes") << "txtTime2"
                             << "Minutes" << int(QAccessible::EditableText) << timeLabel;
    QTest::newRow("AM or PM") << "txtAMPM"
                              << "AM or PM" << int(QAccessible::EditableText) << timeLabel;
    QTest::newRow("calendar") << "cmdCalendar"
                              << "Calendar" << int(QAccessible::RadioButton) << QString();
    QTest::newRow("graph") << "cmdGraph"
                           << "Graph" << int(QAccessible::RadioButton) << QString();
    QTest::newRow("check now") << "cmdCheck"
                               << "Check Now ..." << int(QAccessible::Button) << QString();
    QTest::newRow("site list") << "ListView1"
                               << "Site list" << int(QAccessible::Tree) << QString();
    QTest::newRow("frame of the daily check")
        << "Frame3"
        << "Daily check" << int(QAccessible::Grouping) << QString();
    QTest::newRow("progress bar") << "ProgressBar1"
                                  << "Check progress" << int(QAccessible::ProgressBar) << QString();
}

void tst_SiteListKeyboard::screenReaderNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, description);
    TempDb t;
    frmMain w(t.folder());
    QVERIFY(w.startUp());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(
        TestSupport::control<QWidget>(w, qPrintable(control)));
    // Stops the row here if the control has no accessible interface, before face is used.
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(int(face->role()), role);
    if (!description.isEmpty())
        QCOMPARE(face->text(QAccessible::Description), description);
}

QTEST_MAIN(tst_SiteListKeyboard)
#include "tst_SiteListKeyboard.moc"
