/*
 * Keeps one history window per site table, keyed by table name, and opens, reuses or replaces
 * those windows. open() first drops a window whose site name no longer matches its table, then
 * brings an existing window forward, and only otherwise builds a new one, loads it and registers
 * it. A failed load deletes the new window and shows a warning. The map holds guarded pointers, so
 * a window destroyed elsewhere reads as null in it.
 */
#include "history/SiteHistoryWindows.h"

#include "base/OutsideText.h"
#include "db/EngineError.h"
#include "history/frmSiteHistory.h"
#include "ui/Dialogs.h"

SiteHistoryWindows::SiteHistoryWindows(Database& db,
                                       std::function<std::optional<double>(const QString&)> limitOf,
                                       QWidget* mainWindow)
    : QObject(mainWindow), m_db(db), m_limitOf(std::move(limitOf)), m_main(mainWindow)
{
}

frmSiteHistory* SiteHistoryWindows::window(const QString& table) const
{
    // A table never opened, or one whose window was destroyed, gives null.
    return m_windows.value(table);
}

void SiteHistoryWindows::reload()
{
    for (const QPointer<frmSiteHistory>& window : std::as_const(m_windows)) {
        // Entries whose window was destroyed stay in the map as null and are skipped here.
        if (window)
            window->reload();
    }
}

frmSiteHistory* SiteHistoryWindows::open(const QString& table, const QString& siteName)
{
    // A table number is used again after its site was deleted: another name is another site.
    if (frmSiteHistory* stale = m_windows.value(table); stale && stale->siteName() != siteName) {
        m_windows.remove(table);
        stale->close();
    }
    if (frmSiteHistory* shown = m_windows.value(table)) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    auto* window = new frmSiteHistory(m_db, table, siteName,
                                      m_limitOf ? m_limitOf(siteName) : std::nullopt, m_main);
    try {
        window->load();
    } catch (const EngineError& e) {
        // The window was never inserted into the map, so deleting it leaves no entry behind.
        delete window;
        Dialogs::message(m_main,
                         QStringLiteral("The history of \"%1\" cannot be read: %2")
                             .arg(OutsideText::prefix(siteName), e.description()),
                         QString(), QMessageBox::Warning);
        return nullptr;
    }
    m_windows.insert(table, window);
    window->show();
    return window;
}
