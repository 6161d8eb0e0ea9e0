#pragma once

#include "db/DataControl.h"
#include "db/Database.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QTreeWidgetItem;
class SiteListView;
class clsSysTray;
class frmPopulate;

// The main window: start-up, the site list, the totals line, the scheduler boxes, the
// buttons, the status bar, and the tray icon with its menu.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // folder: where "Tarvo.mdb" lives, the program's own folder unless a test says otherwise.
    explicit frmMain(const QString& folder = QString(), QWidget* parent = nullptr);
    ~frmMain() override;

    // The creation step: tray object, load step, database, site list, totals, preferences,
    // login prompt and title. False, after telling the user, when the database cannot be
    // opened; the window is then not to be shown.
    bool startUp();
    // Shows the window unless start-up sent it to the tray.
    void showAfterStartUp();

    // Byte totals over the checked sites.
    void CalcMonthTotal();
    void CalcYesterdayTotal();
    // Sends the window to the tray.
    void Tray_Icon();

    QString programFolder() const { return m_folder; }
    QString databasePath() const;
    Database& database() { return m_db; }
    DataControl& Data1() { return m_data; }
    QString InstallType() const { return m_installType; }
    QString TempDir() const { return m_tempDir; }
    clsSysTray* gSysTray() const { return m_sysTray; }
    bool wasSentToTray() const { return m_sentToTray; }
    bool populateWindowShown() const { return m_populateShown; }

    // Controls, by their names.
    QGroupBox* Frame1;
    SiteListView* ListView1;
    QCheckBox* chkGrid;
    QLabel* lblSites;
    QLabel* lblToday;
    QLabel* Label4;
    QLabel* lblTotal;
    QLabel* lbltot;
    QGroupBox* Frame4;
    QRadioButton* cmdCalendar;
    QRadioButton* cmdGraph;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QLabel* Label1;
    QCheckBox* chkDial;
    QLineEdit* txtTime;
    QLabel* Label2;
    QLineEdit* txtTime2;
    QLineEdit* txtAMPM;
    QToolButton* cmdApply;
    QToolButton* cmdPass;
    QToolButton* cmdAbout;
    QToolButton* cmdCheck;
    QToolButton* cmdExit;
    QStatusBar* StatusBar1;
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

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void Form_Load();
    bool openDatabase();
    void populateSites();
    void restorePreferences();
    void promptForAdminLogin();
    QStringList checkedTables() const;
    void setSitesLabel(int count);

    void ListView1_ItemCheck(QTreeWidgetItem* item);
    void ListView1_ItemClick(QTreeWidgetItem* item);
    void chkGrid_Click();
    void mnuStartMinimized_Click();
    void mnuOpen_Click();
    void mnuWebsite_Click();
    void gSysTray_RButtonUp();
    void Form_Unload();
    // Runs a handler; an engine error ends it with a message instead of ending the program.
    template <typename F> void guarded(F&& handler);

    QString m_folder;
    Database m_db;
    DataControl m_data;
    clsSysTray* m_sysTray = nullptr;
    frmPopulate* m_populate = nullptr;
    QString m_installType;
    QString m_tempDir;
    QString m_adminLogin;
    QString m_adminPassword;
    bool m_sentToTray = false;
    bool m_populateShown = false;
    bool m_unloading = false;
};
