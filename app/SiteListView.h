#pragma once

#include <QTreeWidget>

// The site list ListView1: one row a site with its name, address, status and transferred
// text, a check box, a small icon, a status icon and a dimmed look that follow the check
// box, and the site's table name as the row's tag. Rows are numbered from 1 as the program
// reaches them by position.
class SiteListView : public QTreeWidget
{
    Q_OBJECT

public:
    enum Column
    {
        ColName = 0,
        ColUrl = 1,
        ColStatus = 2,
        ColTransferred = 3
    };

    explicit SiteListView(QWidget* parent = nullptr);
    ~SiteListView() override;

    static QString emptyHint();

    // Adds the four columns, as wide as their headers, with their header images; the user
    // can drag their widths.
    void addColumns();
    // Each column as wide as its header and its widest text. From then on, and from
    // setColumnWidths() on, a site's name or address that would not fit widens its column; a
    // shorter one never narrows it, so that a width the user chose stays.
    void fitColumnsToContents();
    QList<int> columnWidths() const;
    // The width of the whole list (frame and a vertical scroll bar included) at which every
    // column shows whole.
    int widthForAllColumns() const;
    // Widths as columnWidths() gave them; a list for another number of columns is ignored
    // and false returned.
    bool setColumnWidths(const QList<int>& widths);

    QTreeWidgetItem* addRow(const QString& name, const QString& url, const QString& tag);
    int rowCount() const { return topLevelItemCount(); }
    // The row at a position counted from 1, or null.
    QTreeWidgetItem* row(int position) const;
    int position(QTreeWidgetItem* item) const;
    // The row the user selected, on which the site commands act; null when none is.
    QTreeWidgetItem* selectedRow() const;

    static QString tag(const QTreeWidgetItem* item);
    // The tags of the checked rows, in list order.
    QStringList checkedTags() const;
    static bool isChecked(const QTreeWidgetItem* item);
    // Sets the check box without raising itemCheck.
    void setChecked(QTreeWidgetItem* item, bool checked);
    // The checked or unchecked look: small icon, status icon and dimming.
    void applyLook(QTreeWidgetItem* item, bool checked);
    void setSmallIcon(QTreeWidgetItem* item, int image);
    void setStatusIcon(QTreeWidgetItem* item, int image);
    void setDimmed(QTreeWidgetItem* item, bool dimmed);
    void setBold(QTreeWidgetItem* item, bool bold);
    static int smallIcon(const QTreeWidgetItem* item);
    static int statusIcon(const QTreeWidgetItem* item);
    static bool isDimmed(const QTreeWidgetItem* item);

    void setGridLines(bool on);
    bool gridLines() const { return m_grid; }

signals:
    // The user changed a row's check box; it has changed already.
    void itemCheck(QTreeWidgetItem* item);
    void itemClick(QTreeWidgetItem* item);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, float x, float y);
    // The menu key or Shift+F10: the menu is wanted at point (viewport pixels), below the
    // current row, which counts as clicked.
    void menuKey(const QPoint& point);
    // Ctrl+H: the history of the current row, which counts as clicked.
    void historyKey(QTreeWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void onItemChanged(QTreeWidgetItem* item, int column);
    void widenToFit(int firstRow, int lastRow);
    void requestMenuFromKeyboard();
    // The hint an empty list shows, also given to screen readers.
    void updateEmptyHint();

    bool m_grid = false;
    bool m_mouseDown = false;
    // Set once the widths are fitted or restored: rows loaded before that are fitted at once.
    bool m_widenToFit = false;
};
