/*
 * Builds the site list's owner-drawn popup menu from one static table of rows, paints a gradient
 * sidebar image as high as the top-level items together, and draws the matching slice of that
 * image beside each item. The constructor connects the menu's measure and draw notifications
 * before appending items, and paints the sidebar only after the items exist, because its height is
 * the sum of their heights. Later, onSiteClicked changes the enabled state of site commands found
 * by key, and chooseAt hands back the chosen item's key.
 */
#include "tray/SiteListMenu.h"

#include "ui/ImageList.h"

#include <QPainter>
#include <QPoint>

namespace {

// One menu entry: the caption with its & accelerator marker, the key the owner acts on, the icon
// position and the enabled state the item starts with.
struct Row
{
    const char* caption;
    const char* key;
    int icon;
    bool enabled;
    // Left out of the Admin installation, where one login serves every site.
    bool perSiteLogin;
};

// Table order is menu order. Header rows, whose captions begin with '-', carry an empty key and
// icon -1. The Admin installation skips the two perSiteLogin rows and gets 20 of the 22 items.
const Row rows[] = {
    {"-Sitelist", "", -1, true, false},
    {"&Change Sitename", "Change Sitename", 9, false, false},
    {"Change Site &URL", "Change Site URL", 10, false, false},
    {"Change &Login", "Change Login", 18, false, true},
    {"Change &Password", "Change Password", 27, false, true},
    {"Load Admin &Page", "Load Admin Page", 23, false, false},
    {"Site &History", "Site History", 24, false, false},
    {"Trust Site &Certificate…", "Trust Certificate", 27, false, false},
    {"-", "", -1, true, false},
    {"&Add New Site", "Add New Site", 12, true, false},
    {"&Import Sites…", "Import Sites", 12, true, false},
    {"&Delete Site", "Delete Site", 11, false, false},
    {"-Selection", "", -1, true, false},
    {"&Select All Sites", "Selection-All", 13, true, false},
    {"D&eselect All Sites", "Selection-Deselect", 14, true, false},
    {"-Database", "", -1, true, false},
    {"&Compact Database", "Database-Compact", 15, true, false},
    {"&Repair Database", "Database-Repair", 16, true, false},
    {"Change Database &Key", "Database-Key", 27, true, false},
    {"-Help", "", -1, true, false},
    {"&Help", "Help", 22, true, false},
    {"On the We&b", "Web", 19, true, false},
};

// Linear search where the first match wins, so the empty key shared by every header row must never
// be looked up. Callers must pass a key that is in the table, or control reaches Q_UNREACHABLE.
const Row& rowOf(const char* key)
{
    for (const Row& row : rows) {
        if (qstrcmp(row.key, key) == 0)
            return row;
    }
    Q_UNREACHABLE();
}

} // namespace

SiteListMenu::SiteListMenu(const QString& installType, QWidget* owner,
                           cLogo::ImageProvider sideBarImages)
    : m_cMenu(new PopupMenu)
{
    m_cMenu->setOwnerWindow(owner);
    m_cMenu->setIconList(&ImageList::icon);
    m_cMenu->setPresentationStyle(1);
    // The menu is the context object of both connections, so they end when the menu is destroyed.
    QObject::connect(
        m_cMenu, &PopupMenu::MeasureItem, m_cMenu,
        [this](int index, int& width, int& height) { onMeasureItem(index, width, height); });
    QObject::connect(m_cMenu, &PopupMenu::DrawItem, m_cMenu,
                     [this](QPainter* hDC, int, int& left, int& top, int&, int& bottom, bool, bool,
                            bool,
                            bool& doDefault) { onDrawItem(hDC, left, top, bottom, doDefault); });
    // Items must exist before the sidebar is painted: paintSideBar sums their heights and draws
    // the caption that appendItems sets.
    appendItems(installType);
    paintSideBar(std::move(sideBarImages));
}

// QPointer becomes null once the menu is gone, so the delete then does nothing.
SiteListMenu::~SiteListMenu()
{
    // The owner window may have deleted the menu already.
    delete m_cMenu.data();
}

void SiteListMenu::appendItems(const QString& installType)
{
    // Case-sensitive, exact match: "admin" counts as a non-Admin installation and keeps the login
    // rows.
    const bool admin = installType == QLatin1String("Admin");
    for (const Row& row : rows) {
        if (admin && row.perSiteLogin)
            continue;
        const int index =
            m_cMenu->AppendItem(QString::fromUtf8(row.caption), QString(), 0, 0, row.icon, false,
                                row.enabled, QString::fromLatin1(row.key));
        // Every item is owner-drawn, headers included, so each one gets its slice of the sidebar.
        m_cMenu->setDrawnByOwner(index, true);
    }
    // The spaces push the address towards the top of the band, which is taller for the
    // longer menu of the User installation.
    m_caption =
        QStringLiteral("Tarvo Inc.") + QString(admin ? 22 : 33, QLatin1Char(' ')) + MakerHost;
}

void SiteListMenu::paintSideBar(cLogo::ImageProvider images)
{
    // Positions are 1-based here; item 1's parent counts as the top level, and only items sharing
    // that parent add to the height.
    const quintptr topLevel = m_cMenu->ItemParentMenu(1);
    int height = 0;
    for (int i = 1; i <= m_cMenu->ItemCount(); ++i) {
        if (m_cMenu->ItemParentMenu(i) == topLevel)
            height += m_cMenu->ItemPixelHeight(i);
    }
    // Filled black first, so any part the gradient does not cover stays black.
    m_picSideBar = QImage(SideBarWidth, height, QImage::Format_RGB32);
    m_picSideBar.fill(Qt::black);

    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);

    cLogo logo;
    logo.setDrawingObject(cLogo::Surface{&m_picSideBar, font, Qt::white});
    logo.setStartColor(0xFF8080);
    logo.setEndColor(0);
    logo.setCaption(m_caption);
    logo.sethImageList(std::move(images));
    logo.setIconIndex(26);
    logo.Draw();
}

void SiteListMenu::onMeasureItem(int lMenuIndex, int& lWidth, int&)
{
    // Top-level items grow by the sidebar width plus one pixel, the same offset onDrawItem adds to
    // lLeft; items under another parent keep their width.
    if (m_cMenu->ItemParentMenu(lMenuIndex) == m_cMenu->ItemParentMenu(1))
        lWidth += SideBarWidth + 1;
}

void SiteListMenu::onDrawItem(QPainter* hDC, int& lLeft, int lTop, int lBottom, bool& bDoDefault)
{
    // Each item shows the slice of the sidebar at its own height, so the slices stack up into
    // one band.
    const QRect slice(0, lTop, SideBarWidth, lBottom - lTop);
    // Source and target rectangles have the same size; only the target moves right by lLeft. An
    // item spanning lTop 40 to lBottom 60 copies sidebar rows 40 to 59.
    hDC->drawImage(slice.translated(lLeft, 0), m_picSideBar, slice);
    lLeft += SideBarWidth + 1;
    // The menu then draws the item itself from the shifted left edge.
    bDoDefault = true;
}

QString SiteListMenu::chooseAt(const QPoint& globalPoint)
{
    const int chosen = m_cMenu->ShowAtPoint(globalPoint.x(), globalPoint.y(), globalPoint.x(),
                                            globalPoint.y(), 0, 0, false);
    // Zero or less means the menu closed without a choice.
    if (chosen <= 0)
        return QString();
    return m_cMenu->KeyOfItem(chosen);
}

void SiteListMenu::onSiteClicked(bool hasIndiv, bool certificateFailed)
{
    // Rewrites the item with its table caption and icon, so only the enabled state changes.
    const auto update = [this](const char* key, bool enabled) {
        const Row& row = rowOf(key);
        m_cMenu->UpdateItem(QString::fromLatin1(row.key), QString::fromUtf8(row.caption), row.icon,
                            false, enabled);
    };
    update("Change Sitename", true);
    update("Change Site URL", true);
    update("Delete Site", true);
    update("Change Password", true);
    update("Change Login", true);
    update("Site History", true);
    // Disabled first, then enabled only for a site with hasIndiv; of these commands, only this one
    // and Trust Certificate are turned off again here.
    update("Load Admin Page", false);
    if (hasIndiv)
        update("Load Admin Page", true);
    update("Trust Certificate", certificateFailed);
}
