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

    // Adds the four columns, each a quarter of the list's width, with their header images.
    void addColumns();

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void onItemChanged(QTreeWidgetItem* item, int column);

    bool m_grid = false;
    bool m_mouseDown = false;
};
