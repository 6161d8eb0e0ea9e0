/*
 * Tests PopupMenu, a popup whose items are numbered from 1 and may carry string keys. A caption of
 * "-" makes a separator and a caption with a leading '-' makes a heading. Showing is modal and
 * returns the chosen item's number, or 0 when nothing was chosen. Other tests cover placement
 * beside a point, updates by key, and owner drawing through the MeasureItem and DrawItem signals.
 * Each show is answered by a callback registered with TestSupport::whenMenuOpen before
 * ShowAtPoint, which clicks, presses Escape or grabs a picture of the open menu. The pixel helpers
 * textStart and darkest read those pictures.
 */
#include "ModalAnswerer.h"
#include "tray/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <map>

namespace {

void clickItem(QMenu* menu, QAction* action)
{
    // Moves the pointer to the item first so that it is the hovered action when the click lands.
    const QPoint centre = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, centre);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
}

// The menu as it shows on the screen.
QImage snapshot(PopupMenu& menu)
{
    QImage image;
    // Registered before ShowAtPoint, because the picture must be taken while the menu is open.
    TestSupport::whenMenuOpen([&image](QMenu* open) { image = open->grab().toImage(); });
    menu.ShowAtPoint(100, 100, 100, 100, 0, 0, false);
    return image;
}

// The leftmost column at or right of fromX where the item shows a dark pixel: where its text
// starts when it has no icon.
int textStart(const QImage& image, const QRect& item, int fromX = 0)
{
    // Scans column by column, so the first hit is the leftmost; a lightness below 100 out of 255
    // counts as dark. -1 means no dark pixel, as when the owner paints over the item.
    for (int x = std::max(item.left(), fromX); x <= item.right(); ++x) {
        for (int y = item.top(); y <= item.bottom(); ++y) {
            if (image.pixelColor(x, y).lightness() < 100)
                return x;
        }
    }
    return -1;
}

int darkest(const QImage& image, const QRect& item)
{
    // Starts at the lightest possible value, so an item with no pixels gives 255.
    int result = 255;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x)
            result = std::min(result, image.pixelColor(x, y).lightness());
    }
    return result;
}

// Commands "One" to "Four", "Three" disabled, a heading and a separator:
// 1 "-Words", 2 One, 3 Two, 4 "-", 5 Three, 6 Four.
void fill(PopupMenu& menu)
{
    // A leading '-' makes a heading and a lone '-' makes a separator; neither gets a key.
    menu.AppendItem("-Words", QString(), 0, 0, -1, false, true, QString());
    menu.AppendItem("&One", QString(), 0, 0, -1, false, true, "key one");
    menu.AppendItem("T&wo", QString(), 0, 0, -1, false, true, "key two");
    menu.AppendItem("-", QString(), 0, 0, -1, false, true, QString());
    // The last boolean, false here, leaves Three disabled.
    menu.AppendItem("Th&ree", QString(), 0, 0, -1, false, false, "key three");
    menu.AppendItem("&Four", QString(), 0, 0, -1, false, true, "key four");
}

} // namespace

class tst_PopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void appendGivesIndexAndKey();
    void headingsAndSeparators();
    void showAtPoint_data();
    void showAtPoint();
    void besidePoint_data();
    void besidePoint();
    void closedWithoutChoiceGivesZero();
    void updateItem();
    void updateWithUnknownKeyChangesNothing_data();
    void updateWithUnknownKeyChangesNothing();
    void measureItemSetsTheItemSize();
    void drawItemRectanglesStackFromZero();
    void drawItemMovesTheItemsOwnDrawing();
    void drawItemWithoutDefaultLeavesTheItemToTheOwner();
    void presentationStyleShadesHeadings();
    void ownerWindowOwnsTheMenu();
};

void tst_PopupMenu::appendGivesIndexAndKey()
{
    PopupMenu menu;
    QCOMPARE(menu.ItemCount(), 0);
    // AppendItem returns the new item's number, counting from 1.
    QCOMPARE(menu.AppendItem("-Words", QString(), 0, 0, -1, false, true, QString()), 1);
    QCOMPARE(menu.AppendItem("&One", QString(), 0, 0, 3, false, true, "key one"), 2);
    QCOMPARE(menu.AppendItem("-", QString(), 0, 0, -1, false, true, QString()), 3);
    QCOMPARE(menu.AppendItem("T&wo", QString(), 0, 0, 4, false, false, "key two"), 4);
    QCOMPARE(menu.ItemCount(), 4);

    // A heading, number 0 and a number past the end all give an empty key.
    QCOMPARE(menu.KeyOfItem(1), QString());
    QCOMPARE(menu.KeyOfItem(2), QString("key one"));
    QCOMPARE(menu.KeyOfItem(4), QString("key two"));
    QCOMPARE(menu.KeyOfItem(0), QString());
    QCOMPARE(menu.KeyOfItem(5), QString());

    // In the order appended, usable at once.
    const QList<QAction*> actions = menu.actions();
    QCOMPARE(actions.size(), 4);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(menu.actionOfItem(i), actions.at(i - 1));
    QCOMPARE(actions.at(1)->text(), QString("&One"));
    QVERIFY(actions.at(1)->isEnabled());
    QVERIFY(!actions.at(3)->isEnabled());
    QVERIFY(menu.ItemPixelHeight(2) > 0);
}

void tst_PopupMenu::headingsAndSeparators()
{
    PopupMenu menu;
    fill(menu);
    QAction* heading = menu.actionOfItem(1);
    QAction* separator = menu.actionOfItem(4);
    // The leading '-' is dropped from the heading's caption. The heading is disabled, yet it is
    // not a separator.
    QCOMPARE(heading->text(), QString("Words"));
    QVERIFY(!heading->isSeparator());
    QVERIFY(!heading->isEnabled());
    QVERIFY(separator->isSeparator());
    // A heading takes the room of a command, a separator less.
    QCOMPARE(menu.ItemPixelHeight(1), menu.ItemPixelHeight(2));
    QVERIFY(menu.ItemPixelHeight(4) < menu.ItemPixelHeight(2));

    // A heading reads like a command, not greyed out like a disabled one.
    const QImage image = snapshot(menu);
    const auto rectOf = [&menu](int i) { return menu.actionGeometry(menu.actionOfItem(i)); };
    // Equal darkest pixels mean the heading's text is drawn like a command's. A disabled command
    // must be more than 50 levels lighter.
    QCOMPARE(darkest(image, rectOf(1)), darkest(image, rectOf(2)));
    QVERIFY(darkest(image, rectOf(5)) > darkest(image, rectOf(2)) + 50);
}

void tst_PopupMenu::showAtPoint_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("result");
    // Clicking a disabled command, a heading or a separator gives 0, the same as closing without a
    // choice.
    QTest::newRow("command") << 2 << 2;
    QTest::newRow("last command") << 6 << 6;
    QTest::newRow("disabled command") << 5 << 0;
    QTest::newRow("heading") << 1 << 0;
    QTest::newRow("separator") << 4 << 0;
}

void tst_PopupMenu::showAtPoint()
{
    QFETCH(int, clicked);
    QFETCH(int, result);

    PopupMenu menu;
    fill(menu);
    QRect opened;
    TestSupport::whenMenuOpen([&](QMenu* open) {
        opened = open->geometry();
        clickItem(open, menu.actionOfItem(clicked));
    });
    // ShowAtPoint gives back the number of the item the callback clicked, after the menu has
    // closed.
    QCOMPARE(menu.ShowAtPoint(120, 80, 120, 80, 0, 0, false), result);
    // Just below and right of the point, which it leaves free for the pointer.
    QCOMPARE(opened.topLeft(), QPoint(122, 82));
    // The menu is hidden again once ShowAtPoint returns.
    QVERIFY(!menu.isVisible());
}

void tst_PopupMenu::besidePoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("expected");
    // A menu of 200 x 300 on a screen area of 1000 x 700 at (0, 30).
    QTest::newRow("room below and right") << QPoint(100, 100) << QPoint(102, 102);
    // 797 + 2 + 200 = 999 is the screen area's last column and 427 + 2 + 300 = 729 its last row,
    // so the menu still fits.
    QTest::newRow("just fits below and right") << QPoint(797, 427) << QPoint(799, 429);
    // 900 + 2 + 200 would pass 1000, so the menu goes to the left: 900 - 2 - 200 = 698.
    QTest::newRow("at the right edge: left of it") << QPoint(900, 100) << QPoint(698, 102);
    // 650 + 2 + 300 passes 730, so the menu goes above: 650 - 2 - 300 = 348.
    QTest::newRow("at the bottom: above it") << QPoint(100, 650) << QPoint(102, 348);
    // Both sides flip: 999 - 2 - 200 = 797 and 729 - 2 - 300 = 427.
    QTest::newRow("in the corner: above and left") << QPoint(999, 729) << QPoint(797, 427);
}

void tst_PopupMenu::besidePoint()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, expected);
    const QSize size(200, 300);
    const QRect screen(0, 30, 1000, 700);
    const QPoint place = PopupMenu::besidePoint(point, size, screen);
    QCOMPARE(place, expected);
    // In every case the menu stays inside the screen area and never covers the point.
    QVERIFY(screen.contains(QRect(place, size)));
    QVERIFY(!QRect(place, size).contains(point));
}

void tst_PopupMenu::closedWithoutChoiceGivesZero()
{
    PopupMenu menu;
    fill(menu);
    // Escape closes the menu without a choice.
    TestSupport::whenMenuOpen([](QMenu* open) { QTest::keyClick(open, Qt::Key_Escape); });
    QCOMPARE(menu.ShowAtPoint(100, 100, 100, 100, 0, 0, false), 0);
}

void tst_PopupMenu::updateItem()
{
    PopupMenu menu;
    fill(menu);
    // UpdateItem finds the item by its key, changes its caption and enabled state, and returns its
    // number; the key itself stays.
    QCOMPARE(menu.UpdateItem("key three", "Th&ree again", 5, false, true), 5);
    QAction* three = menu.actionOfItem(5);
    QCOMPARE(three->text(), QString("Th&ree again"));
    QVERIFY(three->isEnabled());
    QCOMPARE(menu.KeyOfItem(5), QString("key three"));

    TestSupport::whenMenuOpen([&](QMenu* open) { clickItem(open, three); });
    QCOMPARE(menu.ShowAtPoint(100, 100, 100, 100, 0, 0, false), 5);

    // Passing false disables One, so a click on it then gives 0.
    QCOMPARE(menu.UpdateItem("key one", "&One", -1, false, false), 2);
    QVERIFY(!menu.actionOfItem(2)->isEnabled());
    TestSupport::whenMenuOpen([&](QMenu* open) { clickItem(open, menu.actionOfItem(2)); });
    QCOMPARE(menu.ShowAtPoint(100, 100, 100, 100, 0, 0, false), 0);
}

void tst_PopupMenu::updateWithUnknownKeyChangesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("no item bears it") << "key five";
    // Only keys are matched, never captions; an empty key does not match the keyless headings and
    // separators.
    QTest::newRow("a caption, not a key") << "&One";
    QTest::newRow("empty, as headings and separators") << QString();
}

void tst_PopupMenu::updateWithUnknownKeyChangesNothing()
{
    QFETCH(QString, key);
    PopupMenu menu;
    fill(menu);
    // Records each item's caption, enabled flag and separator flag, so any change by UpdateItem
    // shows in the comparison.
    const auto state = [&menu]() {
        QStringList items;
        for (int i = 1; i <= menu.ItemCount(); ++i) {
            const QAction* a = menu.actionOfItem(i);
            items << a->text() + QLatin1Char('|') + QString::number(a->isEnabled()) +
                         QLatin1Char('|') + QString::number(a->isSeparator());
        }
        return items;
    };
    const QStringList before = state();
    // An unmatched key gives 0 and must not append an item either.
    QCOMPARE(menu.UpdateItem(key, "Changed", 1, false, true), 0);
    QCOMPARE(state(), before);
    QCOMPARE(menu.ItemCount(), 6);
}

void tst_PopupMenu::measureItemSetsTheItemSize()
{
    PopupMenu menu;
    fill(menu);
    std::map<int, int> asked;
    // Each call adds 40 to the width and 10 to the height that PopupMenu passes in, and counts
    // which items were measured.
    connect(&menu, &PopupMenu::MeasureItem, [&asked](int index, int& width, int& height) {
        ++asked[index];
        width += 40;
        height += 10;
    });
    const int plainHeight = menu.ItemPixelHeight(2);
    const int plainWidth = menu.sizeHint().width();
    // Nothing is measured while no item is drawn by its owner.
    QVERIFY(asked.empty());

    // Turning owner drawing on makes PopupMenu ask the owner for each item's size.
    for (int i = 1; i <= menu.ItemCount(); ++i)
        menu.setDrawnByOwner(i, true);
    QVERIFY(menu.DrawnByOwner(2));
    QCOMPARE(menu.ItemPixelHeight(2), plainHeight + 10);
    // The menu widens by 40 once, not once per item, because its width follows its widest item.
    QCOMPARE(menu.sizeHint().width(), plainWidth + 40);
    for (int i = 1; i <= menu.ItemCount(); ++i)
        QVERIFY2(asked[i] > 0, qPrintable(QString::number(i)));

    // Turning owner drawing off for one item gives it back its plain height, while the others keep
    // the extra 10.
    menu.setDrawnByOwner(2, false);
    QCOMPARE(menu.ItemPixelHeight(2), plainHeight);
    QCOMPARE(menu.ItemPixelHeight(3), plainHeight + 10);

    for (int i = 1; i <= menu.ItemCount(); ++i)
        QCOMPARE(menu.ItemParentMenu(i), menu.ItemParentMenu(1));
    QVERIFY(menu.ItemParentMenu(1) != 0);
    QCOMPARE(menu.ItemParentMenu(7), quintptr(0));
}

void tst_PopupMenu::drawItemRectanglesStackFromZero()
{
    PopupMenu menu;
    fill(menu);
    for (int i = 1; i <= menu.ItemCount(); ++i)
        menu.setDrawnByOwner(i, true);
    // Margins put the first item away from the menu's corner.
    menu.setContentsMargins(4, 6, 0, 0);
    // With the item area moved from the menu's corner, the zero origin checked below shows that
    // DrawItem's rectangles are relative to the item area.
    QVERIFY(menu.actionGeometry(menu.actionOfItem(1)).left() > 0);
    QVERIFY(menu.actionGeometry(menu.actionOfItem(1)).top() > 0);
    std::map<int, QRect> drawn;
    std::map<int, bool> disabled;
    // Records each rectangle and the disabled flag, and lets the default drawing go ahead.
    connect(&menu, &PopupMenu::DrawItem,
            [&](QPainter*, int index, int& left, int& top, int& right, int& bottom, bool, bool,
                bool bDisabled, bool& doDefault) {
                drawn[index] = QRect(left, top, right - left, bottom - top);
                disabled[index] = bDisabled;
                doDefault = true;
            });
    snapshot(menu);

    // Rectangles stack from 0, 0: each top is the sum of the heights before it, so item 2's top
    // equals item 1's height.
    int top = 0;
    for (int i = 1; i <= menu.ItemCount(); ++i) {
        QVERIFY2(drawn.count(i), qPrintable(QString::number(i)));
        QCOMPARE(drawn[i].left(), 0);
        QCOMPARE(drawn[i].top(), top);
        QCOMPARE(drawn[i].height(), menu.ItemPixelHeight(i));
        QCOMPARE(drawn[i].width(), menu.actionGeometry(menu.actionOfItem(i)).width());
        top += drawn[i].height();
    }
    // Item 5 is Three, the disabled command.
    QVERIFY(disabled[5]);
    QVERIFY(!disabled[2]);
}

void tst_PopupMenu::drawItemMovesTheItemsOwnDrawing()
{
    PopupMenu plain;
    fill(plain);
    const QImage plainImage = snapshot(plain);

    PopupMenu moved;
    fill(moved);
    for (int i = 1; i <= moved.ItemCount(); ++i)
        moved.setDrawnByOwner(i, true);
    // The extra 30 pixels of width make room for DrawItem to move the left edge by the same 30.
    connect(&moved, &PopupMenu::MeasureItem, [](int, int& width, int&) { width += 30; });
    connect(&moved, &PopupMenu::DrawItem,
            [](QPainter*, int, int& left, int&, int&, int&, bool, bool, bool, bool& doDefault) {
                left += 30;
                doDefault = true;
            });
    const QImage movedImage = snapshot(moved);

    // A heading and two commands, all without icons, so the first dark pixel is where the text
    // starts.
    for (int i : {1, 2, 6}) {
        const int plainStart = textStart(plainImage, plain.actionGeometry(plain.actionOfItem(i)));
        const int movedStart = textStart(movedImage, moved.actionGeometry(moved.actionOfItem(i)));
        QVERIFY2(plainStart > 0, qPrintable(QString::number(i)));
        // The default drawing starts at the moved left edge, 30 pixels further right.
        QCOMPARE(movedStart, plainStart + 30);
    }
}

void tst_PopupMenu::drawItemWithoutDefaultLeavesTheItemToTheOwner()
{
    PopupMenu menu;
    fill(menu);
    menu.setDrawnByOwner(2, true);
    // doDefault is left as PopupMenu passes it in. Item 2 must then show no text, only the owner's
    // red stripe, 5 pixels wide, running from its left edge to its bottom.
    connect(&menu, &PopupMenu::DrawItem,
            [](QPainter* painter, int, int& left, int& top, int&, int& bottom, bool, bool, bool,
               bool&) { painter->fillRect(QRect(left, top, 5, bottom - top), Qt::red); });
    const QImage image = snapshot(menu);

    const QRect two = menu.actionGeometry(menu.actionOfItem(2));
    QCOMPARE(textStart(image, two), -1);
    QCOMPARE(image.pixelColor(two.left(), two.center().y()), QColor(Qt::red));
    QCOMPARE(image.pixelColor(two.left() + 4, two.bottom()), QColor(Qt::red));
    // Item 3 is not drawn by its owner, so its text still appears.
    QVERIFY(textStart(image, menu.actionGeometry(menu.actionOfItem(3))) > 0);
}

void tst_PopupMenu::presentationStyleShadesHeadings()
{
    PopupMenu menu;
    fill(menu);
    QCOMPARE(menu.PresentationStyle(), 0);
    const QRect heading = menu.actionGeometry(menu.actionOfItem(1));
    const QRect command = menu.actionGeometry(menu.actionOfItem(2));
    // One pixel in from the right edge at mid height, away from any text.
    const QPoint headingEnd(heading.right() - 1, heading.center().y());
    const QPoint commandEnd(command.right() - 1, command.center().y());

    QImage image = snapshot(menu);
    // With style 0 a heading's background matches a command's.
    QCOMPARE(image.pixelColor(headingEnd), image.pixelColor(commandEnd));
    const int plainStart = textStart(image, heading);

    // Style 1 fills headings with the palette's Midlight colour.
    menu.setPresentationStyle(1);
    image = snapshot(menu);
    QCOMPARE(image.pixelColor(headingEnd).rgb(), menu.palette().color(QPalette::Midlight).rgb());
    QVERIFY(image.pixelColor(headingEnd) != image.pixelColor(commandEnd));
    // The text stays where it was; its anti-aliased edge may read darker on the bar.
    QVERIFY(qAbs(textStart(image, heading) - plainStart) <= 1);
}

void tst_PopupMenu::ownerWindowOwnsTheMenu()
{
    auto* owner = new QWidget;
    // QPointer becomes null when the menu is deleted, which shows whether deleting the owner takes
    // the menu with it.
    QPointer<PopupMenu> menu = new PopupMenu;
    menu->setOwnerWindow(owner);
    QCOMPARE(menu->OwnerWindow(), owner);
    // Even with an owner, the menu stays a window of its own.
    QVERIFY(menu->isWindow());
    fill(*menu);
    TestSupport::whenMenuOpen([&](QMenu* open) { clickItem(open, menu->actionOfItem(3)); });
    QCOMPARE(menu->ShowAtPoint(100, 100, 100, 100, 0, 0, false), 3);
    // Only the owner is deleted here; the null pointer below shows that the menu went with it.
    delete owner;
    QVERIFY(menu.isNull());
}

QTEST_MAIN(tst_PopupMenu)
#include "tst_PopupMenu.moc"
