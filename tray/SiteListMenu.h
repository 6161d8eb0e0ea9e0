#pragma once

#include "tray/PopupMenu.h"
#include "tray/cLogo.h"

#include <QImage>
#include <QPointer>
#include <QString>

class QPoint;
class QWidget;

// The site list's popup menu: its items for the installation type, the painted sidebar down
// its left edge, and the enabling that a click on a site brings. The owner carries out the
// chosen item by its key.
class SiteListMenu
{
public:
    // 255 twips at 15 twips a pixel.
    static constexpr int SideBarWidth = 17;
    static inline const QString MakerHost = QStringLiteral("www.tarvo.example");

    // installType "Admin" leaves out the per-site login items; any other value keeps them.
    // sideBarImages supplies the sidebar's icon (image 26 counted from 0).
    explicit SiteListMenu(const QString& installType, QWidget* owner = nullptr,
                          cLogo::ImageProvider sideBarImages = cLogo::imageList1());
    ~SiteListMenu();
    SiteListMenu(const SiteListMenu&) = delete;
    SiteListMenu& operator=(const SiteListMenu&) = delete;

    PopupMenu& menu() { return *m_cMenu; }
    // The painted sidebar: SideBarWidth pixels wide, as high as the menu's items together.
    const QImage& picSideBar() const { return m_picSideBar; }
    QString sideBarCaption() const { return m_caption; }

    // Opens the menu at a point in global screen pixels; the chosen item's key, or the empty
    // text when the menu closed without a choice.
    QString chooseAt(const QPoint& globalPoint);

    // A click on a site: the commands on a site become available, and "Load Admin Page" only
    // for a site with its own admin-page address; "Trust Site Certificate…" only for a site
    // whose last check failed on its server's certificate.
    void onSiteClicked(bool hasIndiv, bool certificateFailed = false);

private:
    void appendItems(const QString& installType);
    void paintSideBar(cLogo::ImageProvider images);
    void onMeasureItem(int lMenuIndex, int& lWidth, int& lHeight);
    void onDrawItem(QPainter* hDC, int& lLeft, int lTop, int lBottom, bool& bDoDefault);

    QPointer<PopupMenu> m_cMenu;
    QImage m_picSideBar;
    QString m_caption;
};
