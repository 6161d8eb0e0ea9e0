/*
 * Tests SiteListMenu, which builds a PopupMenu of site, selection, database and help commands and
 * returns the key of the chosen command from chooseAt. Its items are drawn by their owner, and the
 * menu carries a vertical sidebar picture. The userItems table lists in order what a User install
 * shows, with icon numbers into ImageList; an Admin install shows the same list without the login
 * and password commands. The tests check four things: the built items against that table, the
 * sidebar's pixels against the shown menu, which keys onSiteClicked enables after each run of
 * clicks, and choosing by pointer, keyboard and accessibility action.
 */
#include "ModalAnswerer.h"
#include "tray/SiteListMenu.h"

#include "ui/ImageList.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

QImage snapshot(SiteListMenu& menu)
{
    QImage image;
    TestSupport::whenMenuOpen([&image](QMenu* open) { image = open->grab().toImage(); });
    // chooseAt shows the menu at the point and returns after it closes, so the callback grabs the
    // picture while the menu is open.
    menu.chooseAt(QPoint(100, 100));
    return image;
}

QRect rectOf(PopupMenu& menu, int index)
{
    return menu.actionGeometry(menu.actionOfItem(index));
}

// The leftmost column at or right of fromX where the item shows a dark pixel: where its text
// starts when it has no icon.
int textStart(const QImage& image, const QRect& item, int fromX)
{
    // The same scan as in the PopupMenu tests; fromX lets the caller skip past the sidebar band.
    for (int x = std::max(item.left(), fromX); x <= item.right(); ++x) {
        for (int y = item.top(); y <= item.bottom(); ++y) {
            if (image.pixelColor(x, y).lightness() < 100)
                return x;
        }
    }
    return -1;
}

// A pure green that the sidebar checks search for to find the icon.
const QColor IconColour(0, 255, 0);

// Passed to SiteListMenu as its image source. The index is ignored, so every image is a 16 × 16
// green square.
QPixmap greenImage(int)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(IconColour);
    return pixmap;
}

// One expected item: an icon of -1 means none, and an empty caption means a separator.
struct Expected
{
    QString caption;
    QString key;
    int icon;
    bool enabled;
};

// Headings have no key and are disabled. The site commands start disabled until a site is clicked,
// while the separator and the general commands start enabled.
const QList<Expected> userItems = {
    {"Sitelist", "", -1, false},
    {"&Change Sitename", "Change Sitename", 9, false},
    {"Change Site &URL", "Change Site URL", 10, false},
    {"Change &Login", "Change Login", 18, false},
    {"Change &Password", "Change Password", 27, false},
    {"Load Admin &Page", "Load Admin Page", 23, false},
    {"Site &History", "Site History", 24, false},
    {"Trust Site &Certificate…", "Trust Certificate", 27, false},
    {"", "", -1, true},
    {"&Add New Site", "Add New Site", 12, true},
    {"&Import Sites…", "Import Sites", 12, true},
    {"&Delete Site", "Delete Site", 11, false},
    {"Selection", "", -1, false},
    {"&Select All Sites", "Selection-All", 13, true},
    {"D&eselect All Sites", "Selection-Deselect", 14, true},
    {"Database", "", -1, false},
    {"&Compact Database", "Database-Compact", 15, true},
    {"&Repair Database", "Database-Repair", 16, true},
    {"Change Database &Key", "Database-Key", 27, true},
    {"Help", "", -1, false},
    {"&Help", "Help", 22, true},
    {"On the We&b", "Web", 19, true},
};

// The keys of the commands that can be chosen now.
QStringList enabledKeys(PopupMenu& menu)
{
    QStringList keys;
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        // Headings and separators have empty keys, so only commands are listed.
        if (menu.actionOfItem(i)->isEnabled() && !menu.KeyOfItem(i).isEmpty())
            keys << menu.KeyOfItem(i);
    }
    return keys;
}

// Commands enabled whatever site was clicked, and when no site has been clicked at all.
const QStringList alwaysEnabled = {"Add New Site",
                                   "Import Sites",
                                   "Selection-All",
                                   "Selection-Deselect",
                                   "Database-Compact",
                                   "Database-Repair",
                                   "Database-Key",
                                   "Help",
                                   "Web"};

} // namespace

class tst_SiteListMenu : public QObject
{
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void sideBar_data();
    void sideBar();
    void bandInTheMenu();
    void textStartsEighteenPixelsFurtherRight();
    void siteClick_data();
    void siteClick();
    void chooseAt_data();
    void chooseAt();
    void chooseHow_data();
    void chooseHow();
};

void tst_SiteListMenu::items_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<int>("count");
    // Admin drops Change Login and Change Password, so 22 - 2 = 20. An empty install type is built
    // like User.
    QTest::newRow("Admin") << "Admin" << 20;
    QTest::newRow("User") << "User" << 22;
    QTest::newRow("missing") << "" << 22;
}

void tst_SiteListMenu::items()
{
    QFETCH(QString, installType);
    QFETCH(int, count);

    SiteListMenu siteMenu(installType);
    PopupMenu& menu = siteMenu.menu();
    QCOMPARE(menu.ItemCount(), count);
    // The menu uses presentation style 1, which shades its headings.
    QCOMPARE(menu.PresentationStyle(), 1);

    int index = 0;
    for (const Expected& row : userItems) {
        // Skipping these rows keeps the table position in step with the Admin menu's numbering.
        if (installType == "Admin" && (row.key == "Change Login" || row.key == "Change Password"))
            continue;
        ++index;
        const QAction* action = menu.actionOfItem(index);
        QCOMPARE(action->text(), row.caption);
        QCOMPARE(menu.KeyOfItem(index), row.key);
        QCOMPARE(action->isEnabled(), row.enabled);
        QCOMPARE(action->isSeparator(), row.caption.isEmpty());
        // Icons are compared by cache key, so each item must carry ImageList's own icon for that
        // number.
        if (row.icon > 0)
            QCOMPARE(action->icon().cacheKey(), ImageList::icon(row.icon).cacheKey());
        else
            QVERIFY(action->icon().isNull());
        // Every item is drawn by its owner; the band checks below depend on this.
        QVERIFY(menu.DrawnByOwner(index));
    }
    QCOMPARE(index, count);
}

void tst_SiteListMenu::sideBar_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<int>("spaces");
    QTest::newRow("Admin") << "Admin" << 22;
    QTest::newRow("User") << "User" << 33;
}

void tst_SiteListMenu::sideBar()
{
    QFETCH(QString, installType);
    QFETCH(int, spaces);

    SiteListMenu siteMenu(installType, nullptr, &greenImage);
    PopupMenu& menu = siteMenu.menu();
    QCOMPARE(siteMenu.sideBarCaption(),
             "Tarvo Inc." + QString(spaces, QLatin1Char(' ')) + "www.tarvo.example");

    int sum = 0;
    // The bar is 17 pixels wide and as tall as all the items together.
    for (int i = 1; i <= menu.ItemCount(); ++i)
        sum += menu.ItemPixelHeight(i);
    const QImage& bar = siteMenu.picSideBar();
    QCOMPARE(bar.width(), 17);
    QCOMPARE(bar.height(), sum);

    // The start colour at the bottom, the icon above it, black near the top.
    const int h = bar.height();
    // The two lowest rows hold the start colour. The 16 × 16 icon fills columns 0 to 15 and rows h
    // - 18 to h - 3, and column 16 beside it is never icon.
    QCOMPARE(bar.pixelColor(16, h - 1), QColor(128, 128, 255));
    QCOMPARE(bar.pixelColor(0, h - 2), QColor(128, 128, 255));
    QCOMPARE(bar.pixelColor(0, h - 3), IconColour);
    QCOMPARE(bar.pixelColor(15, h - 18), IconColour);
    QVERIFY(bar.pixelColor(15, h - 19) != IconColour);
    QVERIFY(bar.pixelColor(16, h - 10) != IconColour);
    QVERIFY(bar.pixelColor(16, 0).lightness() < 5);

    // The caption in white runs up from just above the icon.
    int lowestWhite = -1;
    // Scans upward from the row just above the icon and stops at the first row that holds a pure
    // white pixel.
    for (int y = h - 19; y >= 0 && lowestWhite < 0; --y) {
        for (int x = 0; x < 17; ++x) {
            if (bar.pixelColor(x, y) == QColor(Qt::white))
                lowestWhite = y;
        }
    }
    // The caption must begin between rows h - 26 and h - 20, a little above the icon's top row at
    // h - 18.
    QVERIFY2(lowestWhite <= h - 20 && lowestWhite >= h - 26, qPrintable(QString::number(h)));
}

void tst_SiteListMenu::bandInTheMenu()
{
    SiteListMenu siteMenu("User", nullptr, &greenImage);
    PopupMenu& menu = siteMenu.menu();
    const QImage image = snapshot(siteMenu);
    const QImage& bar = siteMenu.picSideBar();

    // Item by item, the slices of the sidebar stack up into one band at the item area's left.
    const QPoint origin = rectOf(menu, 1).topLeft();
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        const QRect item = rectOf(menu, i);
        for (int y = item.top(); y <= item.bottom(); ++y) {
            for (int x = 0; x < 17; ++x) {
                // Item rows map to bar row y - origin.y(), so the first row of item 1 shows bar
                // row 0 and the band runs on unbroken across items.
                QCOMPARE(image.pixelColor(origin.x() + x, y).rgb(),
                         bar.pixelColor(x, y - origin.y()).rgb());
            }
        }
    }
    // The last item's bottom lands on the bar's last row, so the bar is neither short nor long.
    QCOMPARE(rectOf(menu, menu.ItemCount()).bottom() - origin.y(), bar.height() - 1);
}

void tst_SiteListMenu::textStartsEighteenPixelsFurtherRight()
{
    SiteListMenu siteMenu("User");
    PopupMenu& menu = siteMenu.menu();
    const QImage banded = snapshot(siteMenu);
    const QRect heading = rectOf(menu, 1);
    // Past the band, which is dark near the top.
    const int withBand = textStart(banded, heading, heading.left() + 17);

    // With owner drawing turned off the band disappears, which gives the plain position of the
    // text.
    for (int i = 1; i <= menu.ItemCount(); ++i)
        menu.setDrawnByOwner(i, false);
    const QImage plain = snapshot(siteMenu);
    const int withoutBand = textStart(plain, rectOf(menu, 1), 0);

    QVERIFY(withoutBand > 0);
    // The band's 17 columns plus one more make 18, which both moves the text and widens the menu.
    QCOMPARE(withBand, withoutBand + 18);
    QCOMPARE(banded.width(), plain.width() + 18);
}

void tst_SiteListMenu::siteClick_data()
{
    QTest::addColumn<QString>("installType");
    QTest::addColumn<QList<bool>>("clicks"); // hasIndiv of each click
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("certificateFailed"); // of the last click

    // Site commands that every site click enables, whatever the install type.
    const QStringList site = {"Change Sitename", "Change Site URL", "Delete Site", "Site History"};
    const QStringList logins = {"Change Login", "Change Password"};
    const QStringList admin = {"Load Admin Page"};
    const QStringList trust = {"Trust Certificate"};

    QTest::newRow("User, no click") << "User" << QList<bool>() << alwaysEnabled << false;
    // Load Admin Page is enabled only for a site with Indiv; the login commands exist only on User
    // installs.
    QTest::newRow("User, site with Indiv")
        << "User" << QList<bool>{true} << alwaysEnabled + site + logins + admin << false;
    QTest::newRow("User, site without Indiv")
        << "User" << QList<bool>{false} << alwaysEnabled + site + logins << false;
    // Only the last click counts: a site without Indiv after one with it takes Load Admin Page
    // away again.
    QTest::newRow("User, with then without Indiv")
        << "User" << QList<bool>{true, false} << alwaysEnabled + site + logins << false;
    QTest::newRow("User, without then with Indiv")
        << "User" << QList<bool>{false, true} << alwaysEnabled + site + logins + admin << false;
    QTest::newRow("Admin, no click") << "Admin" << QList<bool>() << alwaysEnabled << false;
    QTest::newRow("Admin, site with Indiv")
        << "Admin" << QList<bool>{true} << alwaysEnabled + site + admin << false;
    QTest::newRow("Admin, with then without Indiv")
        << "Admin" << QList<bool>{true, false} << alwaysEnabled + site << false;
    // Trust Certificate is enabled only when the last clicked site failed on its certificate.
    QTest::newRow("User, failed on its certificate")
        << "User" << QList<bool>{false} << alwaysEnabled + site + logins + trust << true;
    QTest::newRow("Admin, with Indiv, failed on its certificate")
        << "Admin" << QList<bool>{true} << alwaysEnabled + site + admin + trust << true;
    // The first click reports a certificate failure and the last does not, so Trust Certificate is
    // disabled again.
    QTest::newRow("Admin, failed then another site")
        << "Admin" << QList<bool>{true, true} << alwaysEnabled + site + admin << false;
}

void tst_SiteListMenu::siteClick()
{
    QFETCH(QString, installType);
    QFETCH(QList<bool>, clicks);
    QFETCH(QStringList, enabled);
    QFETCH(bool, certificateFailed);

    SiteListMenu siteMenu(installType);
    PopupMenu& menu = siteMenu.menu();
    const int count = menu.ItemCount();
    for (qsizetype i = 0; i < clicks.size(); ++i)
        siteMenu.onSiteClicked(clicks.at(i), i + 1 == clicks.size() ? certificateFailed : true);

    QStringList actual = enabledKeys(menu);
    // Both lists are sorted so that only the set of keys matters, not the menu order.
    actual.sort();
    enabled.sort();
    QCOMPARE(actual, enabled);
    // Clicks enable and disable items but never add or remove any.
    QCOMPARE(menu.ItemCount(), count);
    // Captions and icons stay as built.
    for (int i = 1; i <= count; ++i) {
        const QString key = menu.KeyOfItem(i);
        for (const Expected& row : userItems) {
            // Empty keys are skipped, because headings and separators have none.
            if (!key.isEmpty() && row.key == key) {
                QCOMPARE(menu.actionOfItem(i)->text(), row.caption);
                QCOMPARE(menu.actionOfItem(i)->icon().cacheKey(),
                         ImageList::icon(row.icon).cacheKey());
            }
        }
    }
}

void tst_SiteListMenu::chooseAt_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::newRow("Add New Site") << "&Add New Site"
                                  << "Add New Site";
    QTest::newRow("Import Sites") << "&Import Sites…"
                                  << "Import Sites";
    QTest::newRow("Web") << "On the We&b"
                         << "Web";
    // A disabled command gives an empty key when clicked, as do a heading and Escape.
    QTest::newRow("disabled before a site click") << "&Delete Site" << QString();
    QTest::newRow("heading") << "Database" << QString();
    QTest::newRow("closed without a choice") << QString() << QString();
}

void tst_SiteListMenu::chooseAt()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);

    SiteListMenu siteMenu("User");
    PopupMenu& menu = siteMenu.menu();
    QAction* target = nullptr;
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        // Captions are compared as built, with their & marks and the … character.
        if (!caption.isEmpty() && menu.actionOfItem(i)->text() == caption)
            target = menu.actionOfItem(i);
    }
    // Every non-empty caption in the table must be found in the menu.
    QCOMPARE(target == nullptr, caption.isEmpty());

    TestSupport::whenMenuOpen([target](QMenu* open) {
        if (!target) {
            QTest::keyClick(open, Qt::Key_Escape);
            return;
        }
        const QPoint centre = open->actionGeometry(target).center();
        QTest::mouseMove(open, centre);
        QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, centre);
    });
    // The point only sets where the menu opens; the result is the chosen command's key.
    QCOMPARE(siteMenu.chooseAt(QPoint(60, 40)), key);
}

void tst_SiteListMenu::chooseHow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("pointer") << "pointer";
    QTest::newRow("arrow keys and Enter") << "keys";
    QTest::newRow("screen reader's activate") << "accessible";
}

// Every way of choosing an item gives its key, and the menu is closed afterwards.
void tst_SiteListMenu::chooseHow()
{
    QFETCH(QString, how);
    SiteListMenu siteMenu("User");
    PopupMenu& menu = siteMenu.menu();
    QAction* target = nullptr;
    for (int i = 1; i <= menu.ItemCount(); ++i)
        if (menu.actionOfItem(i)->text() == QLatin1String("On the We&b"))
            target = menu.actionOfItem(i);
    QVERIFY(target);

    bool pressed = false;
    TestSupport::whenMenuOpen([&](QMenu* open) {
        if (how == "pointer") {
            const QPoint centre = open->actionGeometry(target).center();
            QTest::mouseMove(open, centre);
            QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, centre);
        } else if (how == "keys") {
            // Presses Down until the target is the active action, at most 20 times, and then Enter
            // chooses it.
            for (int i = 0; i < 20 && open->activeAction() != target; ++i)
                QTest::keyClick(open, Qt::Key_Down);
            QTest::keyClick(open, Qt::Key_Return);
        } else {
            // Finds the item by its accessible name, which lacks the caption's &, and presses it
            // through its action interface.
            QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(open);
            for (int i = 0; menuFace && i < menuFace->childCount(); ++i) {
                QAccessibleInterface* item = menuFace->child(i);
                if (item->text(QAccessible::Name) == QLatin1String("On the Web")) {
                    QVERIFY(item->actionInterface());
                    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    pressed = true;
                }
            }
        }
    });
    QCOMPARE(siteMenu.chooseAt(QPoint(60, 40)), QStringLiteral("Web"));
    // Whichever way the item was chosen, the menu must be hidden once chooseAt returns.
    QVERIFY(!menu.isVisible());
    // Confirms that the accessible branch found and pressed the item, rather than the menu closing
    // some other way.
    QCOMPARE(pressed, how == "accessible");
}

QTEST_MAIN(tst_SiteListMenu)
#include "tst_SiteListMenu.moc"
