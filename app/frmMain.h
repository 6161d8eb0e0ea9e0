#pragma once

#include "app/MaintenanceCommands.h"
#include "app/SiteStore.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QTreeWidgetItem;
class CheckRun;
class RunMetrics;
class PageFile;
class SiteListCommands;
class SiteListMenu;
class SiteHistoryWindows;
class SiteListView;
class clsSysTray;
class frmPopulate;
class ickHTTP;
class ickNetDial;
class DialControl;
class ScheduleControl;

namespace Ui {
class frmMain;
}

// The main window: start-up, the site list and its menu, the totals line, the scheduler
// boxes, the buttons, the status bar, the check run, and the tray icon with its menu.
class frmMain : public QMainWindow, public MaintenanceHost
{
    Q_OBJECT

public:
    // folder: the program's own folder unless a test says otherwise. A test's folder holds
    // "Tarvo.mdb"; otherwise the database is where DatabaseLocation finds it.
    explicit frmMain(const QString& folder = QString(), QWidget* parent = nullptr);
    ~frmMain() override;

    // The creation step: tray object, load step, database, site list, totals, preferences,
    // login prompt and title. False, after telling the user, when the database cannot be
    // opened or read; the window is then not to be shown.
    bool startUp();
    // Shows the window unless start-up sent it to the tray or ended the program.
    void showAfterStartUp();
    // Shows the window as "Open" in the tray menu does: restored, raised and activated.
    void bringForward() { mnuOpen_Click(); }
    // " Tarvo Cobalt RaQ Server Data Transfer Monitor v" and the version.
    static QString applicationTitle();
    // True once the window has been unloaded, for example after a new login was stored.
    bool isUnloaded() const { return m_unloading; }

    // Byte totals over the checked sites; start-up passes the sums it read with the list.
    void CalcMonthTotal(std::optional<double> known = std::nullopt);
    void CalcYesterdayTotal(std::optional<double> known = std::nullopt);
    // Sends the window to the tray.
    void Tray_Icon();
    // The check run over every checked site; a run asked for while one runs is ignored.
    void CheckSites();
    bool isChecking() const;
    // 1 locks the window's controls for a run, any other value releases them.
    void LockControls(int lock);
    // Opens the site-list menu at a point of the list's viewport and carries out the choice.
    void ListviewPopup(const QPoint& point);
    // Carries out the site-list menu's item with that key; the empty key does nothing.
    void ListviewCommand(const QString& key);

    QString databasePath() const;
    Database& database() { return m_db; }
    DataControl& Data1() { return m_data; }
    QString InstallType() const { return m_installType; }
    QString TempDir() const { return m_tempDir; }
    clsSysTray* gSysTray() const { return m_sysTray; }
    SiteListMenu* listMenu() const { return m_cMenu.get(); }
    ickHTTP* ickHTTP1() const { return m_http; }
    ickNetDial* ickNetDial1() const { return m_netDial; }
    DialControl* dialControl() const { return m_dialControl.get(); }
    ScheduleControl* scheduleControl() const { return m_scheduleControl.get(); }
    // "Modem", "LAN", or the empty text when the computer is off line.
    static QString ConnectionKind();
    double RunTotal() const;
    bool wasSentToTray() const { return m_sentToTray; }
    bool populateWindowShown() const { return m_populateShown; }

    // MaintenanceHost
    void closeDatabase() override;
    void reopenDatabase() override;
    void setFrameEnabled(bool enabled) override;
    QString databaseFile() const override { return m_store.path(); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The form's controls by their names; tests and other classes find them by their object
    // names. The status bar's panels, the timers and the menus are made in code.
    std::unique_ptr<Ui::frmMain> ui;
    QLabel* statusPanel1;
    QLabel* statusPanel2;
    QProgressBar* ProgressBar1;
    QTimer* tmrSchedule;
    QTimer* tmrModem;
    QMenu* mnuPopup;
    QAction* mnuOpen;
    QAction* mnuCheck;
    QAction* mnuChangeLogin;
    QAction* mnuStartMinimized;
    QAction* mnuStartWithSession;
    QAction* mnuWebsite;
    QAction* mnuExit;
    QMenu* mnuListview;
    QAction* mnuChangeName;
    QAction* mnuChangeURL;
    QAction* mnuDelete;
    QAction* mnuEnterSite;
    QAction* mnuSelectAll;
    QAction* mnuDeselect;
    QAction* mnuCompact;
    QAction* mnuRepair;

    void buildControls();
    // The design size is the smallest, unless the desktop's font needs more for whole captions.
    void keepCaptionsWhole();
    // The hour, minute and AM/PM boxes as wide as two characters of the window's font.
    void fitTimeBoxes();
    // The size, place and column widths the user left, or the defaults on the first start.
    void restorePlacement();
    // At a first start: as wide as the site list needs to show every column, as far as the
    // screen allows.
    void widenForColumns();
    void storePlacement() const;
    void buildMenus();
    void buildDialling();
    void connectHandlers();
    void Form_Load();
    void BuildListMenu();
    bool openDatabase();
    // The sums of yesterday and of this month over the sites that start checked.
    std::pair<double, double> populateSites();
    void restorePreferences();
    void promptForAdminLogin();
    void setSitesLabel(int count);

    void ListView1_ItemCheck(QTreeWidgetItem* item);
    void ListView1_ItemClick(QTreeWidgetItem* item);
    void ListView1_MouseUp(Qt::MouseButton button, float x, float y);
    void chkGrid_Click();
    void mnuStartMinimized_Click();
    void mnuStartWithSession_Click();
    void mnuOpen_Click();
    void mnuCheck_Click();
    void mnuWebsite_Click();
    void cmdCheck_Click();
    void cmdAbout_Click();
    void cmdPass_Click();
    void mnuChangeLogin_Click();
    void gSysTray_RButtonUp();
    void loadAdminPage();
    void openSiteHistory(QTreeWidgetItem* row);
    // Shows the certificate of the clicked site's server and trusts it when the user agrees.
    void trustSiteCertificate();
    void openHelp();
    // The login dialog for the installation; false when it cannot be opened.
    void showLoginDialog(bool modal);
    void connectCheckRun();
    // Paints a row's byte text as the run reads it.
    void ParseStatsPage(int row, const QString& byteText);
    void paintIdleRow(int row);
    void endOfRun(double total);
    void reportRunFailure(const QString& description);
    void Form_Unload();
    // Runs a handler; an engine error ends it with a message instead of ending the program.
    void guarded(const std::function<void()>& handler);

    QSize m_designSize;
    QString m_folder;
    SiteStore m_store;
    Database& m_db;
    DataControl& m_data;
    clsSysTray* m_sysTray = nullptr;
    // Cleared by Qt when the window closes itself, also while this window is being destroyed.
    QPointer<frmPopulate> m_populate;
    std::unique_ptr<SiteListMenu> m_cMenu;
    std::unique_ptr<SiteListCommands> m_commands;
    ickHTTP* m_http = nullptr;
    ickNetDial* m_netDial = nullptr;
    std::unique_ptr<DialControl> m_dialControl;
    std::unique_ptr<ScheduleControl> m_scheduleControl;
    std::unique_ptr<PageFile> m_pageFile;
    QString m_installType;
    QString m_tempDir;
    CheckRun* m_run = nullptr;
    RunMetrics* m_runMetrics = nullptr;
    SiteHistoryWindows* m_siteHistory = nullptr;
    // The failure of the last run as a whole, shown in status panel 1 after it.
    QString m_runFailure;
    // The table of the site last clicked in the list.
    QString m_clickedTable;
    bool m_sentToTray = false;
    bool m_populateShown = false;
    bool m_unloading = false;
};
