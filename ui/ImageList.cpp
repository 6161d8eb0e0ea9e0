/*
 * Maps image numbers 1 to Count to icons, each looked up by an icon theme name with the current
 * style's standard pixmap as the fallback. icon rejects numbers out of range, returns an icon
 * already built for that number, and otherwise chooses an icon theme once, builds the icon and
 * caches it. pixmap renders that same cached icon as a square.
 */
#include "ui/ImageList.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>

namespace ImageList {
namespace {
// One image: the theme name to look up, and the style pixmap used when the theme lacks that name.
struct Entry
{
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// Position n - 1 holds image n.
const Entry entries[Count] = {
    {"network-server", QStyle::SP_DriveNetIcon},              // 1 checked site
    {"network-offline", QStyle::SP_DriveCDIcon},              // 2 unchecked site
    {"text-x-generic", QStyle::SP_FileIcon},                  // 3 header SiteName
    {"applications-internet", QStyle::SP_DirLinkIcon},        // 4 header URL
    {"network-transmit-receive", QStyle::SP_ArrowDown},       // 5 header Transferred
    {"dialog-information", QStyle::SP_MessageBoxInformation}, // 6 header Status
    {"view-refresh", QStyle::SP_BrowserReload},               // 7 fetching
    {"emblem-default", QStyle::SP_DialogApplyButton},         // 8 idle
    {"media-playback-stop", QStyle::SP_MediaStop},            // 9 unchecked, rename
    {"insert-link", QStyle::SP_FileLinkIcon},                 // 10 change address
    {"edit-delete", QStyle::SP_TrashIcon},                    // 11 delete
    {"list-add", QStyle::SP_FileDialogNewFolder},             // 12 add site
    {"edit-select-all", QStyle::SP_DialogYesButton},          // 13 select all
    {"edit-clear", QStyle::SP_DialogNoButton},                // 14 deselect all
    {"drive-harddisk", QStyle::SP_DriveHDIcon},               // 15 compact
    {"system-run", QStyle::SP_BrowserReload},                 // 16 repair
    {"go-home", QStyle::SP_DirHomeIcon},                      // 17
    {"system-users", QStyle::SP_DirHomeIcon},                 // 18 login
    {"web-browser", QStyle::SP_DriveNetIcon},                 // 19 web
    {"mail-send", QStyle::SP_ArrowForward},                   // 20
    {"printer", QStyle::SP_DesktopIcon},                      // 21
    {"help-browser", QStyle::SP_DialogHelpButton},            // 22 help
    {"go-jump", QStyle::SP_ArrowRight},                       // 23 admin page
    {"x-office-calendar", QStyle::SP_FileDialogDetailedView}, // 24
    {"x-office-spreadsheet", QStyle::SP_FileDialogListView},  // 25
    {"preferences-system", QStyle::SP_ComputerIcon},          // 26
    {"dialog-password", QStyle::SP_DialogResetButton},        // 27 password, sidebar
};

// Runs its search at most once per process, on the first icon built.
void chooseTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A theme already chosen is kept unless it is empty or hicolor, the base fallback theme that
    // holds few icons.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    // Themes are tried in this order; the first whose directory exists in any search path is
    // chosen. If none is found the theme stays as it was and fromTheme falls back to the style
    // icons.
    for (const char* theme : {"Adwaita", "gnome", "breeze"}) {
        for (const QString& path : QIcon::themeSearchPaths()) {
            if (QDir(path + QLatin1Char('/') + QLatin1String(theme)).exists()) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
        }
    }
}
} // namespace

QIcon icon(int number)
{
    // For example 0 or 28 gives a null icon and leaves the cache untouched.
    if (number < 1 || number > Count)
        return QIcon();
    // Shared by all calls, so the theme and style in force at an image's first lookup decide it
    // for the rest of the run.
    static QHash<int, QIcon> cache;
    const auto it = cache.constFind(number);
    if (it != cache.constEnd())
        return *it;
    chooseTheme();
    const Entry& e = entries[number - 1];
    // Without an application object there is no style to ask, so the fallback is empty, and that
    // result is cached too.
    QIcon fallback = qApp ? QApplication::style()->standardIcon(e.fallback) : QIcon();
    QIcon result = QIcon::fromTheme(QLatin1String(e.themeName), fallback);
    cache.insert(number, result);
    return result;
}

QPixmap pixmap(int number, int size)
{
    return icon(number).pixmap(size, size);
}

} // namespace ImageList
