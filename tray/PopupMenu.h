#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QPainter;
class QStyleOptionMenuItem;

// A popup menu whose items are numbered from 1 in the order appended and chosen by number,
// with section headings, per-item keys, and items drawn by their owner: for an item drawn by
// its owner the menu asks MeasureItem before laying it out and DrawItem before drawing it.
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    // Gives the icon for an icon number; numbers below 1 mean no icon.
    using IconProvider = std::function<QIcon(int iconNumber)>;

    explicit PopupMenu(QWidget* parent = nullptr);

    // The window the menu belongs to: it is deleted with that window and opens over it.
    QWidget* OwnerWindow() const { return parentWidget(); }
    void setOwnerWindow(QWidget* hWnd);
    void setIconList(IconProvider icons) { m_icons = std::move(icons); }

    // caption "-" appends a separator, "-Word" a heading showing Word; neither can be chosen.
    // helpText becomes the item's status tip and flag its check mark. This menu has one level
    // and keeps no item data, so itemData and parentIndex are taken for the interface only
    // and are always 0. Returns the new item's index.
    int AppendItem(const QString& caption, const QString& helpText, int itemData, int parentIndex,
                   int iconNumber, bool flag, bool enabled, const QString& key);
    // The key given when the item was appended; empty for an index that holds no item.
    QString KeyOfItem(int index) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }

    // Opens the menu beside (x, y) in global screen pixels (see besidePoint) and waits for the
    // user, who chooses by mouse, keyboard or the accessibility interface. The four placement
    // values and the flag are taken for the interface only: the menu keeps itself on the screen.
    // Returns the chosen item's index, or 0 when the menu closed without a choice.
    int ShowAtPoint(int x, int y, int left, int top, int right, int bottom, bool flag);
    // The top-left corner for a menu of that size opened at a point: a little below and right
    // of it, or above or left of it where the screen's area ends, never over the point itself.
    // A menu under the pointer takes the pointer from the window; a window manager whose focus
    // follows the pointer then takes the focus from the program, which closes the menu at once.
    static QPoint besidePoint(const QPoint& point, const QSize& size, const QRect& screen);

    bool DrawnByOwner(int index) const;
    void setDrawnByOwner(int index, bool value);
    // Identifies the menu level that holds the item: equal for all items of this menu, 0 for
    // an index that holds no item.
    quintptr ItemParentMenu(int index) const;
    // The item's height as the menu draws it, MeasureItem included; valid before the menu is
    // first shown.
    int ItemPixelHeight(int index) const;

    // 0: headings in bold on the menu's background; 1: headings in bold on a shaded bar.
    int PresentationStyle() const { return m_presentationStyle; }
    void setPresentationStyle(int style);

    // The command item bearing key takes the new caption, icon, check mark and enabled state.
    // Returns its index, or 0 when no command item bears the key (then nothing changes);
    // headings and separators bear no key.
    int UpdateItem(const QString& key, const QString& caption, int iconNumber, bool flag,
                   bool enabled);

    // The action behind an item, for finding it on the screen; null for an index that holds
    // no item.
    QAction* actionOfItem(int index) const;

signals:
    // Asked before an item drawn by its owner is laid out; the handler may change the size
    // (pixels).
    void MeasureItem(int lMenuIndex, int& lWidth, int& lHeight);
    // Asked before an item drawn by its owner is drawn. The painter and the edges are in the
    // pixels of the menu's item area: (0, 0) is the top-left corner of the first item, right
    // and bottom lie just outside the item. Setting bDoDefault makes the menu draw the item
    // itself afterwards inside the edges as the handler left them.
    void DrawItem(QPainter* hDC, int lMenuIndex, int& lLeft, int& lTop, int& lRight, int& lBottom,
                  bool bSelected, bool bChecked, bool bDisabled, bool& bDoDefault);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    class Style;
    enum class Kind
    {
        Command,
        Separator,
        Heading
    };
    struct Item
    {
        QAction* action;
        QString key;
        Kind kind;
    };

    const Item* item(int index) const;
    int indexOfAction(const QAction* action) const;
    void applyLook(QAction* action, const QString& caption, int iconNumber, bool flag);
    // Called by the menu's style for the item whose style option was made last.
    QSize measure(const QSize& size);
    void paintItem(const QStyleOptionMenuItem& option, QPainter* painter);
    void paintDefault(QStyleOptionMenuItem option, const QRect& rect, QPainter* painter) const;

    Style* m_style;
    IconProvider m_icons;
    std::vector<Item> m_items;
    int m_presentationStyle = 0;
    mutable const QAction* m_optionAction = nullptr;
    // The item triggered while the menu was open, however it was triggered.
    const QAction* m_triggered = nullptr;
};
