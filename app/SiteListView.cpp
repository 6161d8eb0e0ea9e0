/*
 * A QTreeWidget used as a flat list of sites. Each row keeps its tag, its last known check state
 * and its image numbers in item data roles, and callers reach rows by a position counted from 1. A
 * check the user changes is told apart from one the program sets by comparing it with
 * KnownCheckRole, and only the user's change raises itemCheck. Clicks, arrow-key selection, the
 * menu key, Shift+F10 and Ctrl+H become signals, and an empty list paints a hint. Once
 * fitColumnsToContents() or setColumnWidths() has run, new or changed names and addresses widen
 * their columns.
 */
#include "app/SiteListView.h"

#include "ui/ImageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
// The check state the program last knew, to tell the user's changes from other edits.
constexpr int KnownCheckRole = Qt::UserRole + 1;
// The row's tag, kept on the name column.
constexpr int TagRole = Qt::UserRole;
// The image numbers and the dimmed flag, kept beside the pictures they stand for.
constexpr int ImageRole = Qt::UserRole + 2;
} // namespace

SiteListView::SiteListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(16, 16));
    // Text changes only through code; the user cannot edit a cell in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemChanged, this, &SiteListView::onItemChanged);
    // Any change in the number of rows refreshes the hint, which shows only while the list is
    // empty.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &SiteListView::updateEmptyHint);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &SiteListView::updateEmptyHint);
    connect(model(), &QAbstractItemModel::modelReset, this, &SiteListView::updateEmptyHint);
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                // Only top-level rows are measured, the only kind addRow() makes.
                if (!parent.isValid())
                    widenToFit(first, last);
            });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                // Only display text reaching the name or URL column can widen; an empty role list
                // means every role changed. An update of the Status column alone, column 2, is
                // skipped.
                if (topLeft.column() <= ColUrl &&
                    (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    widenToFit(topLeft.row(), bottomRight.row());
            });
    // The list starts empty, so the hint is set up before any row arrives.
    updateEmptyHint();
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit itemClick(item); });
    // Keyboard users select a row with the arrows; that counts as a click on it. A row that
    // only became current, as the first one does when the list takes the focus, does not.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // While a mouse press is handled, the itemClicked that follows reports the row, so this
        // branch stays quiet to avoid a second report.
        if (item && item->isSelected() && !m_mouseDown)
            emit itemClick(item);
    });
}

SiteListView::~SiteListView()
{
    // The model outlives the viewport while the widget is taken down; its last signals must
    // not reach the hint.
    disconnect(model(), nullptr, this, nullptr);
}

QString SiteListView::emptyHint()
{
    return QStringLiteral("No sites yet. Right-click here (or press the menu key) to add a site.");
}

void SiteListView::updateEmptyHint()
{
    // Screen readers get the hint only while there are no rows.
    setAccessibleDescription(topLevelItemCount() == 0 ? emptyHint() : QString());
    viewport()->update();
}

void SiteListView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // The hint is painted over the normal, empty view only when no row exists.
    if (topLevelItemCount() != 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // A 12-pixel margin on each side keeps the wrapped text off the frame.
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                     Qt::AlignCenter | Qt::TextWordWrap, emptyHint());
}

void SiteListView::keyPressEvent(QKeyEvent* event)
{
    // The key itself, not the context-menu event some platforms also send for it (at the
    // pointer, and not for Shift+F10): one request, always at the current row.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        requestMenuFromKeyboard();
        return;
    }
    // Ctrl+H selects the current row first if it is not selected and reports it as a click, so
    // listeners see the selection before historyKey. Without a current row, the key is swallowed
    // and nothing is emitted.
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        if (QTreeWidgetItem* item = currentItem()) {
            if (!item->isSelected()) {
                item->setSelected(true);
                emit itemClick(item);
            }
            emit historyKey(item);
        }
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void SiteListView::requestMenuFromKeyboard()
{
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        // With no current row, the menu is asked for at the viewport's top-left corner.
        emit menuKey(QPoint(0, 0));
        return;
    }
    if (!item->isSelected()) {
        item->setSelected(true);
        emit itemClick(item);
    }
    // Scrolled into view first, so the rectangle below is a visible one.
    scrollToItem(item);
    const QRect row = visualItemRect(item);
    // The point sits one row height to the right of the row's left edge, on its bottom line: a row
    // at left 0 and bottom 59 with height 20 gives (20, 59).
    emit menuKey(QPoint(row.left() + row.height(), row.bottom()));
}

QTreeWidgetItem* SiteListView::selectedRow() const
{
    // With single selection there is at most one; value(0) gives null when the list is empty.
    return selectedItems().value(0);
}

void SiteListView::mousePressEvent(QMouseEvent* event)
{
    // The click that follows reports this row; its change of the current row does not again.
    m_mouseDown = true;
    // The flag is true only while the base handler runs, which is when it changes the current row.
    QTreeWidget::mousePressEvent(event);
    m_mouseDown = false;
}

void SiteListView::addColumns()
{
    const QStringList names{QStringLiteral("SiteName"), QStringLiteral("URL"),
                            QStringLiteral("Status"), QStringLiteral("Transferred")};
    const int images[] = {ImageList::HeaderSiteName, ImageList::HeaderUrl, ImageList::HeaderStatus,
                          ImageList::HeaderTransferred};
    setColumnCount(names.size());
    auto* header = new QTreeWidgetItem(names);
    for (int i = 0; i < names.size(); ++i)
        header->setIcon(i, ImageList::icon(images[i]));
    setHeaderItem(header);
    // With no rows yet, each column fits its header text and image.
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
}

void SiteListView::fitColumnsToContents()
{
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
    // From here on, widenToFit() acts.
    m_widenToFit = true;
}

void SiteListView::widenToFit(int firstRow, int lastRow)
{
    // Before the widths are fitted or restored, nothing is widened.
    if (!m_widenToFit)
        return;
    for (const int c : {ColName, ColUrl}) {
        // Nothing is measured before addColumns() has made the columns.
        if (c >= columnCount())
            continue;
        // Starting from the current width means a column only grows: at 100 px, a row needing 140
        // sets 140, and one needing 80 leaves 100.
        int needed = columnWidth(c);
        for (int r = firstRow; r <= lastRow; ++r)
            needed = std::max(needed, sizeHintForIndex(model()->index(r, c)).width());
        if (needed > columnWidth(c))
            setColumnWidth(c, needed);
    }
}

QList<int> SiteListView::columnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << columnWidth(c);
    return widths;
}

int SiteListView::widthForAllColumns() const
{
    int columns = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // The last column stretches to the list's end: what it needs is its contents' width.
        const bool stretched = c == columnCount() - 1 && header()->stretchLastSection();
        columns += stretched ? std::max(header()->sectionSizeHint(c), sizeHintForColumn(c))
                             : columnWidth(c);
    }
    // Room for the scroll bar whether or not it shows yet, so that more rows never cover the
    // last column.
    const int scrollBar =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
            ? 0
            : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // The frame is counted on both sides.
    return columns + 2 * frameWidth() + scrollBar;
}

bool SiteListView::setColumnWidths(const QList<int>& widths)
{
    // A list of the wrong length changes no width.
    if (widths.size() != columnCount())
        return false;
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, widths.at(c));
    m_widenToFit = true;
    return true;
}

QTreeWidgetItem* SiteListView::addRow(const QString& name, const QString& url, const QString& tag)
{
    auto* item = new QTreeWidgetItem;
    // No ItemIsEditable: text is set only by code.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(ColName, name);
    item->setText(ColUrl, url);
    item->setText(ColStatus, QStringLiteral("Idle ..."));
    item->setData(ColName, TagRole, tag);
    // Known and shown states start equal, so the check set next is not reported as the user's.
    item->setData(ColName, KnownCheckRole, false);
    item->setCheckState(ColName, Qt::Unchecked);
    setSmallIcon(item, ImageList::SiteChecked);
    setStatusIcon(item, ImageList::StatusIdle);
    // Blocks the widget's own signals, such as itemChanged, while the model's rowsInserted still
    // reaches the hint and the widening.
    const QSignalBlocker block(this);
    addTopLevelItem(item);
    return item;
}

QTreeWidgetItem* SiteListView::row(int position) const
{
    // Position 1 is the first row; 0 or a position past the end gives null.
    return topLevelItem(position - 1);
}

int SiteListView::position(QTreeWidgetItem* item) const
{
    // A row not in the list gives 0.
    return indexOfTopLevelItem(item) + 1;
}

QStringList SiteListView::checkedTags() const
{
    QStringList tags;
    // Counts from 1 to rowCount(), as row() expects.
    for (int i = 1; i <= rowCount(); ++i) {
        if (isChecked(row(i)))
            tags << tag(row(i));
    }
    return tags;
}

QString SiteListView::tag(const QTreeWidgetItem* item)
{
    // A null row gives an empty tag.
    return item ? item->data(ColName, TagRole).toString() : QString();
}

bool SiteListView::isChecked(const QTreeWidgetItem* item)
{
    return item && item->checkState(ColName) == Qt::Checked;
}

void SiteListView::setChecked(QTreeWidgetItem* item, bool checked)
{
    // With signals blocked, onItemChanged does not run. The known state is written too, so a later
    // comparison still finds the two equal.
    const QSignalBlocker block(this);
    item->setData(ColName, KnownCheckRole, checked);
    item->setCheckState(ColName, checked ? Qt::Checked : Qt::Unchecked);
}

void SiteListView::applyLook(QTreeWidgetItem* item, bool checked)
{
    setSmallIcon(item, checked ? ImageList::SiteChecked : ImageList::SiteUnchecked);
    setStatusIcon(item, checked ? ImageList::StatusIdle : ImageList::StatusUnchecked);
    setDimmed(item, !checked);
}

void SiteListView::setSmallIcon(QTreeWidgetItem* item, int image)
{
    item->setIcon(ColName, ImageList::icon(image));
    item->setData(ColName, ImageRole, image);
}

void SiteListView::setStatusIcon(QTreeWidgetItem* item, int image)
{
    item->setIcon(ColStatus, ImageList::icon(image));
    item->setData(ColStatus, ImageRole, image);
}

void SiteListView::setDimmed(QTreeWidgetItem* item, bool dimmed)
{
    // A default QBrush lets the row fall back to the view's normal text colour.
    const QBrush brush = dimmed ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int c = 0; c < columnCount(); ++c)
        item->setForeground(c, brush);
    // The dimmed flag sits on the URL column's ImageRole, apart from the image numbers on the name
    // and status columns.
    item->setData(ColUrl, ImageRole, dimmed);
}

void SiteListView::setBold(QTreeWidgetItem* item, bool bold)
{
    // Starts from the list's own font, so only the weight differs.
    QFont f = font();
    f.setBold(bold);
    for (int c = 0; c < columnCount(); ++c)
        item->setFont(c, f);
}

int SiteListView::smallIcon(const QTreeWidgetItem* item)
{
    // A row without the role gives 0.
    return item->data(ColName, ImageRole).toInt();
}

int SiteListView::statusIcon(const QTreeWidgetItem* item)
{
    return item->data(ColStatus, ImageRole).toInt();
}

bool SiteListView::isDimmed(const QTreeWidgetItem* item)
{
    return item->data(ColUrl, ImageRole).toBool();
}

void SiteListView::setGridLines(bool on)
{
    m_grid = on;
    viewport()->update();
}

void SiteListView::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Only the name column holds the check box.
    if (column != ColName)
        return;
    const bool checked = isChecked(item);
    // A change of text or icon on the name column leaves the check equal to the known one and is
    // ignored.
    if (item->data(ColName, KnownCheckRole).toBool() == checked)
        return;
    // Recorded before emitting, so an itemChanged that a handler causes on this row finds the two
    // equal and does not report again.
    item->setData(ColName, KnownCheckRole, checked);
    emit itemCheck(item);
}

void SiteListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    const QPointF p = event->position();
    emit mouseUp(event->button(), event->modifiers(), float(p.x()), float(p.y()));
}

void SiteListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // Grid lines are drawn after the row, on top of it.
    QTreeWidget::drawRow(painter, option, index);
    if (!m_grid)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // Subtracting the header offset makes the lines follow columns scrolled sideways.
    int x = r.left() - header()->offset();
    for (int c = 0; c < columnCount(); ++c) {
        x += columnWidth(c);
        // Drawn on each column's last pixel: widths 100 and 150 from x 0 give lines at 99 and 249.
        painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
    }
    painter->restore();
}
