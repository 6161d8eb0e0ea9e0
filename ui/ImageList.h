#pragma once

#include <QIcon>
#include <QPixmap>

// The main window's image list ImageList1, numbered from 1: site rows, column headers,
// status icons, menu icons and the sidebar icon. Images come from the desktop's icon theme,
// with the toolkit's standard icons where the theme has none.
namespace ImageList {

constexpr int Count = 27;
// Images the site list uses.
constexpr int SiteChecked = 1;
constexpr int SiteUnchecked = 2;
constexpr int HeaderSiteName = 3;
constexpr int HeaderUrl = 4;
constexpr int HeaderTransferred = 5;
constexpr int HeaderStatus = 6;
constexpr int StatusFetching = 7;
constexpr int StatusIdle = 8;
constexpr int StatusUnchecked = 9;

// An empty icon for a number outside 1 to Count.
QIcon icon(int number);
QPixmap pixmap(int number, int size = 16);

} // namespace ImageList
