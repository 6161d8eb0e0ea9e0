/*
 * Wraps QMenu so that items are addressed by 1-based indices into m_items, a list that pairs each
 * QAction with a key and a kind. A private proxy style intercepts item sizing and painting.
 * Because QMenu calls initStyleOption just before sizing or painting an item, initStyleOption
 * records that item's action in m_optionAction, and measure and paintItem then use it to find the
 * item. For items flagged as owner-drawn, measure emits MeasureItem and paintItem emits DrawItem.
 * ShowAtPoint runs exec() and turns the chosen action, or one triggered some other way while the
 * menu was open, into an index.
 */
#include "tray/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

// The menu's own style: QMenu lays out and paints each item through its style right after
// making the item's style option, which is where the owner gets its say.
class PopupMenu::Style : public QProxyStyle
{
public:
    // The base is a new instance of the application's current style, so the proxy owns its own
    // base and not the application's style object.
    explicit Style(PopupMenu* menu)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_menu(menu)
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem && widget == m_menu)
            return m_menu->measure(base);
        return base;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // qstyleoption_cast gives null for options that are not menu items; those fall through to
        // the base style.
        if (element == CE_MenuItem && widget == m_menu && item) {
            m_menu->paintItem(*item, painter);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    PopupMenu* m_menu;
};

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent), m_style(new Style(this))
{
    // setStyle does not take ownership, so parenting the style to the menu is what deletes it.
    m_style->setParent(this);
    setStyle(m_style);
    // Every appended item keeps its place, so that item heights add up to the menu's height.
    setSeparatorsCollapsible(false);
}

void PopupMenu::setOwnerWindow(QWidget* hWnd)
{
    // Passing the current flags keeps the menu a popup, because setParent with a widget would
    // otherwise reset its window flags.
    setParent(hWnd, windowFlags());
}

const PopupMenu::Item* PopupMenu::item(int index) const
{
    // Indices run from 1 to ItemCount(); 0 or any value outside that range gives null.
    if (index < 1 || index > ItemCount())
        return nullptr;
    return &m_items[index - 1];
}

int PopupMenu::indexOfAction(const QAction* action) const
{
    if (!action)
        return 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].action == action)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

QAction* PopupMenu::actionOfItem(int index) const
{
    const Item* it = item(index);
    return it ? it->action : nullptr;
}

void PopupMenu::applyLook(QAction* action, const QString& caption, int iconNumber, bool flag)
{
    action->setText(caption);
    action->setIcon(m_icons && iconNumber >= 1 ? m_icons(iconNumber) : QIcon());
    // A plain command with flag false is not made checkable, so it shows no check box.
    action->setCheckable(flag);
    action->setChecked(flag);
}

int PopupMenu::AppendItem(const QString& caption, const QString& helpText,
                          [[maybe_unused]] int itemData, [[maybe_unused]] int parentIndex,
                          int iconNumber, bool flag, bool enabled, const QString& key)
{
    Item added{nullptr, key, Kind::Command};
    // Exactly "-" makes a separator; any other caption starting with '-' makes a disabled heading,
    // with the dash removed and no check mark.
    if (caption == QLatin1String("-")) {
        added.kind = Kind::Separator;
        added.action = addSeparator();
    } else if (caption.startsWith(QLatin1Char('-'))) {
        added.kind = Kind::Heading;
        added.action = addAction(QString());
        applyLook(added.action, caption.mid(1), iconNumber, false);
        added.action->setEnabled(false);
    } else {
        added.action = addAction(QString());
        applyLook(added.action, caption, iconNumber, flag);
        added.action->setEnabled(enabled);
        // A screen reader's "activate" triggers the action itself, past the menu's own
        // handling: the open menu takes that as the choice and closes.
        connect(added.action, &QAction::triggered, this, [this, action = added.action]() {
            // exec() can return null for an action activated outside the menu's own handling;
            // ShowAtPoint then falls back to m_triggered.
            m_triggered = action;
            if (isVisible())
                close();
        });
    }
    added.action->setStatusTip(helpText);
    // The owner-drawn flag lives in the action's data, so that changing it makes QMenu
    // measure the item again.
    added.action->setData(false);
    m_items.push_back(added);
    // The new item's index equals the item count right after the push.
    return ItemCount();
}

QString PopupMenu::KeyOfItem(int index) const
{
    const Item* it = item(index);
    return it ? it->key : QString();
}

int PopupMenu::ShowAtPoint(int x, int y, [[maybe_unused]] int left, [[maybe_unused]] int top,
                           [[maybe_unused]] int right, [[maybe_unused]] int bottom,
                           [[maybe_unused]] bool flag)
{
    // Cleared so that an action triggered during an earlier showing is never reported.
    m_triggered = nullptr;
    const QPoint point(x, y);
    // Falls back to the primary screen, and to the bare point when there is no screen at all.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Polishing first makes sizeHint reflect the style and fonts the menu will actually use.
    ensurePolished();
    const QPoint place =
        screen ? besidePoint(point, sizeHint(), screen->availableGeometry()) : point;
    const QAction* chosen = exec(place);
    if (!chosen)
        chosen = m_triggered;
    m_triggered = nullptr;
    return indexOfAction(chosen);
}

QPoint PopupMenu::besidePoint(const QPoint& point, const QSize& size, const QRect& screen)
{
    // Pixels between the point and the menu.
    constexpr int Clearance = 2;
    // Example with a 200x300 menu on a screen whose right edge is 1919 and bottom edge 1079: at
    // (100,100) the menu goes to (102,102). At (1800,900) both edges overflow, so it goes to
    // (1598,598).
    QPoint place = point + QPoint(Clearance, Clearance);
    if (place.x() + size.width() - 1 > screen.right())
        place.setX(point.x() - Clearance - size.width());
    if (place.y() + size.height() - 1 > screen.bottom())
        place.setY(point.y() - Clearance - size.height());
    return place;
}

bool PopupMenu::DrawnByOwner(int index) const
{
    const Item* it = item(index);
    return it && it->action->data().toBool();
}

void PopupMenu::setDrawnByOwner(int index, bool value)
{
    if (const Item* it = item(index))
        it->action->setData(value);
}

quintptr PopupMenu::ItemParentMenu(int index) const
{
    // Every valid index gives the address of this menu, since the menu has only one level.
    return item(index) ? reinterpret_cast<quintptr>(this) : 0;
}

int PopupMenu::ItemPixelHeight(int index) const
{
    const Item* it = item(index);
    return it ? actionGeometry(it->action).height() : 0;
}

void PopupMenu::setPresentationStyle(int style)
{
    m_presentationStyle = style;
    // Repaints so that headings take on the new style.
    update();
}

int PopupMenu::UpdateItem(const QString& key, const QString& caption, int iconNumber, bool flag,
                          bool enabled)
{
    // An empty key never matches, even when items were appended with an empty key.
    if (key.isEmpty())
        return 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        // Only the first command item with the key changes; headings never match.
        if (it.kind == Kind::Command && it.key == key) {
            applyLook(it.action, caption, iconNumber, flag);
            it.action->setEnabled(enabled);
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

void PopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // Remembered for the measure or paintItem call that follows; the member is mutable because
    // this override is const.
    m_optionAction = action;
    const Item* it = item(indexOfAction(action));
    if (it && it->kind == Kind::Heading) {
        // A heading cannot be chosen, yet reads as a title rather than a greyed-out command.
        option->state |= QStyle::State_Enabled;
        option->state &= ~QStyle::State_Selected;
        option->palette.setCurrentColorGroup(QPalette::Active);
        option->font.setBold(true);
        // The metrics are rebuilt for the bold font, so the item's measured width fits its text.
        option->fontMetrics = QFontMetrics(option->font);
    }
}

QSize PopupMenu::measure(const QSize& size)
{
    // An action that belongs to no item gives index 0, which is not owner-drawn, so the base size
    // stands.
    const int index = indexOfAction(m_optionAction);
    if (!DrawnByOwner(index))
        return size;
    int width = size.width();
    int height = size.height();
    // The handler changes width and height through references, so only a directly connected
    // handler has any effect.
    emit MeasureItem(index, width, height);
    return QSize(width, height);
}

void PopupMenu::paintItem(const QStyleOptionMenuItem& option, QPainter* painter)
{
    const int index = indexOfAction(m_optionAction);
    if (!DrawnByOwner(index)) {
        paintDefault(option, option.rect, painter);
        return;
    }
    // Coordinates are made relative to the first item's top-left corner. If the first item is at
    // (3,3) and this item's rect is (3,27) with size 120x24, the handler gets left 0, top 24,
    // right 120 and bottom 48.
    const QPoint origin = actionGeometry(m_items.front().action).topLeft();
    const QRect area = option.rect.translated(-origin);
    int left = area.left();
    int top = area.top();
    int right = area.left() + area.width();
    int bottom = area.top() + area.height();
    bool doDefault = false;
    // save() and restore() keep the handler's painter changes from leaking into the default
    // drawing.
    painter->save();
    painter->translate(origin);
    emit DrawItem(painter, index, left, top, right, bottom, option.state & QStyle::State_Selected,
                  option.checked, !(option.state & QStyle::State_Enabled), doDefault);
    painter->restore();
    if (doDefault)
        paintDefault(option, QRect(left, top, right - left, bottom - top).translated(origin),
                     painter);
}

void PopupMenu::paintDefault(QStyleOptionMenuItem option, const QRect& rect,
                             QPainter* painter) const
{
    option.rect = rect;
    const Item* it = item(indexOfAction(m_optionAction));
    if (it && it->kind == Kind::Heading && m_presentationStyle == 1)
        painter->fillRect(rect, option.palette.brush(QPalette::Active, QPalette::Midlight));
    // Drawing straight through the base style bypasses Style::drawControl, which would otherwise
    // call paintItem again.
    m_style->baseStyle()->drawControl(QStyle::CE_MenuItem, &option, painter, this);
}
