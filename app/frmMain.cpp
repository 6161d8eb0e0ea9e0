/*
 * Builds and runs the program's main window. The constructor chooses the database file, lays out
 * the controls and menus, and creates the dialling and schedule helpers before connecting the
 * signals that use them. startUp must come next: it makes the tray icon, runs Form_Load to create
 * the check run and site commands, opens the database, fills the site list with its totals, and
 * restores the stored preferences and window placement. Most handlers run inside guarded, so a
 * database error becomes a message. Every close goes through Form_Unload, which stores the
 * placement, stops the run, closes the database and ends the event loop.
 */
#include "app/frmMain.h"

#include "app/DialControl.h"
#include "app/LimitWatch.h"
#include "app/RunMetrics.h"
#include "app/ScheduleControl.h"
#include "app/SessionAutostart.h"
#include "app/SiteListCommands.h"
#include "app/SiteListView.h"
#include "app/StoredPreferences.h"
#include "app/TempFolder.h"
#include "app/WindowPlacement.h"
#include "app/frmHelp.h"
#include "app/frmPopulate.h"
#include "app/frmTrustCertificate.h"
#include "app/modTarvo.h"
#include "base/Clock.h"
#include "base/SettingsKeys.h"
#include "collect/CheckRun.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "collect/SiteScan.h"
#include "collect/Totals.h"
#include "collect/frmPass.h"
#include "db/AppSettings.h"
#include "db/DatabaseLocation.h"
#include "db/SiteDatabase.h"
#include "history/HistoryCommands.h"
#include "history/SiteHistory.h"
#include "history/SiteHistoryWindows.h"
#include "net/CertificatePins.h"
#include "net/ickHTTP.h"
#include "net/ickNetDial.h"
#include "net/modDUN.h"
#include "tray/SiteListMenu.h"
#include "tray/clsSysTray.h"
#include "tray/frmAbout.h"
#include "ui/Dialogs.h"
#include "ui/ImageList.h"
#include "ui/UrlOpener.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {
// Tooltip the tray icon gets each time Tray_Icon sends the window to the tray. It replaces
// whatever tip the dialling code set through its trayTip callback.
const char* TrayTip = "Tarvo Cobalt Server Monitor";
// Opened by the tray menu's Visit Website item and by the list menu's "Web" command.
const char* MakerWebsite = "http://www.tarvo.example/";
// Pixels kept free for a window manager's frame on each side of a window sized to its screen.
constexpr int FrameAllowance = 8;
} // namespace

// Used as the window title and handed to the database maintenance commands. The leading space is
// part of the text, and the three numbers come from the TARVO_VERSION_* values.
QString frmMain::applicationTitle()
{
    return QStringLiteral(" Tarvo Cobalt RaQ Server Data Transfer Monitor v%1.%2.%3")
        .arg(TARVO_VERSION_MAJOR)
        .arg(TARVO_VERSION_MINOR)
        .arg(TARVO_VERSION_PATCH);
}

// An empty folder means the program's own folder, and DatabaseLocation::find then picks the
// database. A given folder holds the database directly under its fixed file name. m_store reads
// m_folder and m_db and m_data read m_store, so members are initialised in that declaration order.
frmMain::frmMain(const QString& folder, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()),
      m_folder(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder),
      m_store(folder.isEmpty() ? DatabaseLocation::find(m_folder).path()
                               : QDir(folder).filePath(QLatin1String(DatabaseLocation::FileName))),
      m_db(m_store.db()), m_data(m_store.data())
{
    ui->setupUi(this);
    setWindowIcon(ImageList::icon(ImageList::SiteChecked));
    buildControls();
    buildMenus();
    // The designed minimum is kept so that keepCaptionsWhole never lets the window go below it,
    // even when the layout would allow a smaller size.
    m_designSize = minimumSize();
    keepCaptionsWhole();
    // Centres the window on the primary screen's free area. restorePlacement, run later by
    // startUp, may move it to the stored place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Created before buildDialling, and handed to CheckRun in Form_Load.
    m_http = new ickHTTP(this);
    m_http->setObjectName(QStringLiteral("ickHTTP1"));
    buildDialling();
    // Runs last because its handlers use m_netDial, m_dialControl and m_scheduleControl, which
    // buildDialling has just made.
    connectHandlers();
}

frmMain::~frmMain()
{
    // The tray icon exists only once startUp has run.
    if (m_sysTray)
        m_sysTray->RemoveFromSysTray();
}

QString frmMain::databasePath() const
{
    return m_store.path();
}

void frmMain::buildControls()
{
    ui->cmdApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->cmdPass->setIcon(ImageList::icon(27));
    ui->cmdAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->cmdCheck->setIcon(ImageList::icon(7));
    ui->cmdExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // eventFilter then treats clicks and Space, Return or Enter on this label as a request to
    // recompute the month total.
    ui->lbltot->installEventFilter(this);
    fitTimeBoxes();

    statusPanel1 = new QLabel(QStringLiteral("Idle ..."));
    statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    statusPanel2 = new QLabel;
    statusPanel2->setObjectName(QStringLiteral("statusPanel2"));
    // Shown while a run counts bytes: an empty panel would be an empty name to screen readers.
    statusPanel2->hide();
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Check progress"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    // The first panel takes all spare width (stretch 1). The second keeps only its own width, and
    // the progress bar stays at the right as a permanent widget.
    ui->StatusBar1->addWidget(statusPanel1, 1);
    ui->StatusBar1->addWidget(statusPanel2, 0);
    ui->StatusBar1->addPermanentWidget(ProgressBar1);
    if (auto* grip = ui->StatusBar1->findChild<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("Resize the window"));

    // Fires every 50 seconds and runs ScheduleControl's tmrSchedule_Timer. It is started only at
    // the end of a successful startUp.
    tmrSchedule = new QTimer(this);
    tmrSchedule->setObjectName(QStringLiteral("tmrSchedule"));
    tmrSchedule->setInterval(50000);
    // Each timeout asks the dialler to poll. The timer itself is handed to DialControl in
    // buildDialling.
    tmrModem = new QTimer(this);
    tmrModem->setObjectName(QStringLiteral("tmrModem"));
    tmrModem->setInterval(500);
}

void frmMain::keepCaptionsWhole()
{
    // Takes the larger of each dimension. For example, a design of 600x400 and a layout needing
    // 640x380 give 640x400.
    const QSize needed = m_designSize.expandedTo(layout()->totalMinimumSize());
    // Growing the smallest size grows a window that is smaller.
    if (needed != minimumSize())
        setMinimumSize(needed);
}

bool frmMain::event(QEvent* event)
{
    // The base handler runs first, so a layout request has been processed before the layout's
    // minimum size is read.
    const bool handled = QMainWindow::event(event);
    // A caption or total that changed may need more room than the window has.
    if (event->type() == QEvent::LayoutRequest)
        keepCaptionsWhole();
    return handled;
}

void frmMain::fitTimeBoxes()
{
    for (QLineEdit* box : {ui->txtTime, ui->txtTime2, ui->txtAMPM}) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QFontMetrics metrics(box->font());
        // Room for two characters, whichever of "MM" or "00" is wider in the box's font. If "MM"
        // is 20 px and "00" is 14 px, the contents are 20 + 4 + 2 = 26 px wide before the style
        // adds the frame.
        const int text = std::max(metrics.horizontalAdvance(QStringLiteral("MM")),
                                  metrics.horizontalAdvance(QStringLiteral("00")));
        // The 2 pixels the line edit keeps on each side of its text, and room for the cursor.
        const QSize contents(text + 2 * 2 + 2, metrics.height());
        // A fixed width, so the boxes do not stretch with the window. changeEvent calls this again
        // when the font changes.
        box->setFixedWidth(
            style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width());
    }
}

// Called near the end of startUp, before the window is shown. Stored column widths are used if the
// list accepts them. A window with no stored size is widened to show its columns. A stored place
// is applied only when both position and size were stored.
void frmMain::restorePlacement()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QLatin1String(SettingsKeys::Organisation),
                             QLatin1String(SettingsKeys::Application));
    const WindowPlacement placement = WindowPlacement::read(settings);
    // Measured with the fonts and style the window is shown with.
    ensurePolished();
    // When the stored widths are missing or rejected, the columns are sized to their contents
    // instead.
    if (!ui->ListView1->setColumnWidths(placement.columnWidths))
        ui->ListView1->fitColumnsToContents();
    if (!placement.size)
        widenForColumns();
    if (placement.position && placement.size) {
        // The primary screen comes first.
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        // The stored rectangle is fitted to the screens now present and kept no smaller than the
        // window's minimum size.
        const QRect place = WindowPlacement::fitToScreens(
            QRect(*placement.position, *placement.size), screens, minimumSize());
        // The window's own place on the desktop, its client area as stored: window managers
        // honour that whatever the size of their frames.
        setGeometry(place);
    }
    // Maximising comes last, so the geometry just set remains the normal geometry the window goes
    // back to.
    if (placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Never narrows the window: it grows it only as far as the free screen width, less a frame
// allowance, allows. Example: window 800 px, list 700 px, columns needing 900 px give 1000 px
// wanted. A 1920 px screen has 1904 px of room, so the result is 1000 px; a 900 px screen has 884
// px, so the result is 884 px.
void frmMain::widenForColumns()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The list's width as the layouts give it at the window's present size. Before the
    // window is first shown they have not placed anything yet: each one, from the window's
    // down to the list's frame, lays out its widget now.
    QList<QWidget*> outer;
    // Walks up from the list's parent to the window itself, including it, then stops. Prepending
    // puts the outermost widget first, so each layout is placed inside a parent that is already
    // placed.
    for (QWidget* w = ui->ListView1->parentWidget(); w; w = w == this ? nullptr : w->parentWidget())
        outer.prepend(w);
    for (QWidget* w : outer) {
        if (QLayout* layout = w->layout()) {
            layout->activate();
            layout->setGeometry(w->contentsRect());
        }
    }
    const QRect available = screen->availableGeometry();
    // The window's width plus whatever the columns need beyond the list's present width.
    const int wanted = width() + ui->ListView1->widthForAllColumns() - ui->ListView1->width();
    // The window manager's frame is not known before the window is mapped: leave room for a
    // usual one.
    const int room = available.width() - 2 * FrameAllowance;
    const int width = std::max(this->width(), std::min(wanted, room));
    if (width == this->width())
        return;
    resize(width, height());
    move(available.center() - rect().center());
}

// Called from Form_Unload while the window still has its geometry. Column widths are always
// stored. Position and size are stored only when the geometry is valid.
void frmMain::storePlacement() const
{
    WindowPlacement placement;
    placement.maximized = isMaximized();
    // A maximised window keeps the place and size it goes back to.
    const QRect normal = placement.maximized ? normalGeometry() : geometry();
    if (normal.isValid()) {
        placement.position = normal.topLeft();
        placement.size = normal.size();
    }
    placement.columnWidths = ui->ListView1->columnWidths();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QLatin1String(SettingsKeys::Organisation),
                       QLatin1String(SettingsKeys::Application));
    placement.write(settings);
}

void frmMain::buildMenus()
{
    // The tray icon's menu, popped up by gSysTray_RButtonUp.
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuOpen = mnuPopup->addAction(QStringLiteral("O&pen"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuCheck = mnuPopup->addAction(QStringLiteral("C&heck Now"));
    mnuCheck->setObjectName(QStringLiteral("mnuCheck"));
    mnuChangeLogin = mnuPopup->addAction(QStringLiteral("&Change Login"));
    mnuChangeLogin->setObjectName(QStringLiteral("mnuChangeLogin"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("sepbar5"));
    mnuStartMinimized = mnuPopup->addAction(QStringLiteral("Start Mi&nimized"));
    mnuStartMinimized->setObjectName(QStringLiteral("mnuStartMinimized"));
    mnuStartMinimized->setCheckable(true);
    mnuStartWithSession = mnuPopup->addAction(QStringLiteral("Start with the &session"));
    mnuStartWithSession->setObjectName(QStringLiteral("mnuStartWithSession"));
    mnuStartWithSession->setCheckable(true);
    // Starts from the session's actual autostart state, not from the database. Start Minimized is
    // set later, by restorePreferences.
    mnuStartWithSession->setChecked(SessionAutostart::isEnabled());
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("Sepbar3"));
    mnuWebsite = mnuPopup->addAction(QStringLiteral("&Visit Website"));
    mnuWebsite->setObjectName(QStringLiteral("mnuWebsite"));
    mnuExit = mnuPopup->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    mnuListview = new QMenu(this);
    mnuListview->setObjectName(QStringLiteral("mnuListview"));
    // Adds a captioned action to the list menu and gives it an object name.
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = mnuListview->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuChangeName = item("mnuChangeName", QStringLiteral("Change &Name"));
    mnuChangeURL = item("mnuChangeURL", QStringLiteral("&Change URL"));
    mnuDelete = item("mnuDelete", QStringLiteral("&Delete Site"));
    mnuListview->addSeparator();
    mnuEnterSite = item("mnuEnterSite", QStringLiteral("Add &New Site"));
    mnuListview->addSeparator();
    mnuSelectAll = item("mnuSelectAll", QStringLiteral("Select all &Sites"));
    mnuDeselect = item("mnuDeselect", QStringLiteral("Deselect &all Sites"));
    mnuListview->addSeparator();
    mnuCompact = item("mnuCompact", QStringLiteral("C&ompact Database"));
    mnuRepair = item("mnuRepair", QStringLiteral("&Repair Database"));
}

// DialControl and ScheduleControl get the window's widgets plus callbacks into this window.
// ScheduleControl is given the DialControl, so it is made second.
void frmMain::buildDialling()
{
    m_netDial = new ickNetDial(this);
    m_netDial->setObjectName(QStringLiteral("ickNetDial1"));
    DialControl::Controls dial;
    dial.window = this;
    dial.chkDial = ui->chkDial;
    dial.schedule = {ui->txtTime, ui->txtTime2, ui->txtAMPM, ui->cmdApply};
    dial.Frame1 = ui->Frame1;
    dial.statusPanel1 = statusPanel1;
    dial.tmrModem = tmrModem;
    // The tray is made only in startUp, after this constructor-time setup, so the callback checks
    // for it on every call.
    dial.trayTip = [this](const QString& tip) {
        if (m_sysTray)
            m_sysTray->ChangeToolTip(tip);
    };
    dial.checkSites = [this]() { CheckSites(); };
    dial.releaseControls = [this]() { LockControls(0); };
    m_dialControl = std::make_unique<DialControl>(dial, m_data, *m_netDial);

    ScheduleControl::Controls schedule;
    schedule.window = this;
    schedule.txtTime = ui->txtTime;
    schedule.txtTime2 = ui->txtTime2;
    schedule.txtAMPM = ui->txtAMPM;
    schedule.cmdApply = ui->cmdApply;
    schedule.chkDial = ui->chkDial;
    schedule.lockControls = [this](int lock) { LockControls(lock); };
    schedule.checkSites = [this]() { CheckSites(); };
    schedule.checking = [this]() { return isChecking(); };
    m_scheduleControl = std::make_unique<ScheduleControl>(schedule, m_data, *m_dialControl);
}

// An empty kind means no connection; cmdCheck_Click dials in that case.
QString frmMain::ConnectionKind()
{
    return modDUN::ConnectionKind();
}

void frmMain::connectHandlers()
{
    // Turns a handler into a slot that runs it through guarded, so an EngineError becomes a
    // message box instead of escaping the slot.
    const auto handle = [this](auto handler) { return [this, handler]() { guarded(handler); }; };
    connect(ui->cmdExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ui->cmdCheck, &QToolButton::clicked, this, handle([this]() { cmdCheck_Click(); }));
    connect(ui->cmdAbout, &QToolButton::clicked, this, &frmMain::cmdAbout_Click);
    connect(ui->cmdPass, &QToolButton::clicked, this, handle([this]() { cmdPass_Click(); }));
    connect(ui->chkGrid, &QCheckBox::toggled, this, handle([this]() { chkGrid_Click(); }));
    connect(ui->chkDial, &QCheckBox::toggled, this,
            handle([this]() { m_dialControl->chkDial_Click(); }));
    connect(ui->cmdApply, &QToolButton::clicked, this,
            handle([this]() { m_scheduleControl->cmdApply_Click(); }));
    connect(tmrSchedule, &QTimer::timeout, this,
            handle([this]() { m_scheduleControl->tmrSchedule_Timer(); }));
    connect(tmrModem, &QTimer::timeout, this, [this]() { m_netDial->setAction(ickNetDial::Poll); });
    connect(m_netDial, &ickNetDial::DialStatus, m_dialControl.get(),
            &DialControl::ickNetDial1_DialStatus);
    connect(m_netDial, &ickNetDial::Connected, this, [this](qint32 handle) {
        guarded([this, handle]() { m_dialControl->ickNetDial1_Connected(handle); });
    });
    connect(ui->ListView1, &SiteListView::itemCheck, this, [this](QTreeWidgetItem* item) {
        guarded([this, item]() { ListView1_ItemCheck(item); });
    });
    connect(ui->ListView1, &SiteListView::itemClick, this, [this](QTreeWidgetItem* item) {
        guarded([this, item]() { ListView1_ItemClick(item); });
    });
    connect(ui->ListView1, &SiteListView::menuKey, this, &frmMain::ListviewPopup);
    connect(ui->ListView1, &SiteListView::historyKey, this,
            [this](QTreeWidgetItem* row) { guarded([this, row]() { openSiteHistory(row); }); });
    // The modifiers are ignored. The float position is rounded to a point in ListviewPopup.
    connect(ui->ListView1, &SiteListView::mouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, float x, float y) {
                ListView1_MouseUp(button, x, y);
            });

    // Parented to the window. Each call of the lambda reads the list's current row count and
    // checked tags.
    auto* history = new HistoryCommands(
        m_db,
        [this]() {
            return SiteSelection{ui->ListView1->rowCount(), ui->ListView1->checkedTags()};
        },
        this);
    history->attach(ui->cmdCalendar, ui->cmdGraph);

    // The tray menu's commands run once the menu has finished with the click that chose
    // them: they remove the icon and may start a whole check run.
    connect(mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click, Qt::QueuedConnection);
    connect(mnuCheck, &QAction::triggered, this, handle([this]() { mnuCheck_Click(); }),
            Qt::QueuedConnection);
    connect(mnuChangeLogin, &QAction::triggered, this, handle([this]() { mnuChangeLogin_Click(); }),
            Qt::QueuedConnection);
    connect(mnuStartMinimized, &QAction::triggered, this,
            handle([this]() { mnuStartMinimized_Click(); }), Qt::QueuedConnection);
    connect(mnuStartWithSession, &QAction::triggered, this, &frmMain::mnuStartWithSession_Click,
            Qt::QueuedConnection);
    connect(mnuWebsite, &QAction::triggered, this, &frmMain::mnuWebsite_Click,
            Qt::QueuedConnection);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close, Qt::QueuedConnection);

    // m_commands is made only in Form_Load, so these handlers rely on it having run before they
    // fire.
    connect(mnuChangeName, &QAction::triggered, this,
            handle([this]() { m_commands->mnuChangeName(); }));
    connect(mnuChangeURL, &QAction::triggered, this,
            handle([this]() { m_commands->mnuChangeURL(); }));
    connect(mnuDelete, &QAction::triggered, this, handle([this]() { m_commands->mnuDelete(); }));
    connect(mnuEnterSite, &QAction::triggered, this,
            handle([this]() { m_commands->mnuEnterSite(); }));
    connect(mnuSelectAll, &QAction::triggered, this,
            handle([this]() { m_commands->mnuSelectAll(); }));
    connect(mnuDeselect, &QAction::triggered, this,
            handle([this]() { m_commands->mnuDeselect(); }));
    connect(mnuCompact, &QAction::triggered, this,
            [this]() { MaintenanceCommands::CompactDb(*this, applicationTitle(), this); });
    connect(mnuRepair, &QAction::triggered, this,
            [this]() { MaintenanceCommands::RepairDb(*this, applicationTitle(), this); });
}

// Catches only EngineError; any other exception passes through.
void frmMain::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EngineError& e) {
        // Exit closes the database under a handler that was still running: nothing to tell.
        if (m_unloading)
            return;
        Dialogs::message(
            this, QStringLiteral("Database error %1: %2").arg(e.number()).arg(e.description()),
            QString(), QMessageBox::Critical);
    }
}

void frmMain::Form_Load()
{
    // The page file works inside the temporary folder made just before it.
    m_tempDir = TempFolder::create();
    m_pageFile = std::make_unique<PageFile>(m_tempDir);
    // Columns come before the rows populateSites adds.
    ui->ListView1->addColumns();
    // Read before CheckRun, the list menu and SiteListCommands, which all take the install type.
    m_installType = AppSettings::installType();
    m_run = new CheckRun(m_data, *m_pageFile, *m_http, this);
    m_run->setObjectName(QStringLiteral("CheckRun1"));
    m_run->setInstallType(m_installType);
    // The factory gives the run a new ickHTTP, owned by the returned pointer, each time it needs
    // another download.
    m_run->setParallelDownloads(AppSettings::parallelDownloads(),
                                []() { return std::make_unique<ickHTTP>(); });
    m_runMetrics = new RunMetrics(*m_run, this);
    // m_run must exist before RunMetrics and the check-run connections.
    connectCheckRun();
    BuildListMenu();
    m_commands = std::make_unique<SiteListCommands>(*ui->ListView1, m_data, m_db, *ui->lblSites,
                                                    m_installType, this);
}

// Depends on m_installType, so it is built only after Form_Load has read it.
void frmMain::BuildListMenu()
{
    m_cMenu = std::make_unique<SiteListMenu>(m_installType, this);
}

// Shows the failure with no parent window, since the main window is not yet shown; false tells
// startUp to stop.
bool frmMain::openDatabase()
{
    try {
        m_store.open();
        return true;
    } catch (const EngineError& e) {
        Dialogs::message(nullptr,
                         QStringLiteral("The site database could not be opened:\n%1\n\n%2")
                             .arg(QDir::toNativeSeparators(databasePath()), e.description()),
                         QStringLiteral("Tarvo"), QMessageBox::Critical);
        return false;
    }
}

// Returns false if the database cannot be opened or read, after saying why. The tray is made
// before Form_Load and restorePreferences so that a start-minimised window can be sent to it. The
// schedule timer, limit watch and history windows are set up only after a successful read.
bool frmMain::startUp()
{
    m_sysTray = new clsSysTray(this);
    m_sysTray->setSourceWindow(this);
    connect(m_sysTray, &clsSysTray::RButtonUp, this, &frmMain::gSysTray_RButtonUp);
    Form_Load();
    if (!openDatabase())
        return false;
    try {
        // The progress maximum is the site count plus three steps: month total, yesterday's total
        // and preferences. Ten sites give a maximum of 13. With no sites there is no progress
        // window, and step and advance do nothing while m_populate is null.
        const auto [yesterday, month] = populateSites();
        const auto step = [this](const QString& label) {
            if (m_populate)
                m_populate->Label1->setText(label);
        };
        const auto advance = [this]() {
            if (m_populate)
                m_populate->ProgressBar1->setValue(m_populate->ProgressBar1->value() + 1);
        };
        step(QStringLiteral("Calculating Total Month Data ..."));
        // The totals from the single scan in populateSites are passed in, so the tables are not
        // queried a second time.
        CalcMonthTotal(month);
        advance();
        step(QStringLiteral("Calculating Total Yesterday Data ..."));
        CalcYesterdayTotal(yesterday);
        advance();
        // restorePreferences reads its values from m_data, so the System table is selected first.
        m_data.selectTable(QStringLiteral("System"));
        step(QStringLiteral("Setting Saved Preferences ..."));
        modTarvo::Pause(0);
        restorePreferences();
        advance();
        restorePlacement();
    } catch (const EngineError& e) {
        if (m_populate)
            m_populate->close();
        Dialogs::message(
            nullptr,
            QStringLiteral("The site database could not be read:\n%1\n\n%2\n\nStart the program "
                           "with /REPAIR to repair it.")
                .arg(QDir::toNativeSeparators(databasePath()), e.description()),
            QStringLiteral("Tarvo"), QMessageBox::Critical);
        return false;
    }
    tmrSchedule->start();
    // Sites past their monthly limits are told at start-up and after every run.
    auto* limits = new LimitWatch(m_db, ui->ListView1, m_sysTray, this);
    connect(m_run, &CheckRun::finished, limits, &LimitWatch::check);
    limits->check();
    m_siteHistory = new SiteHistoryWindows(
        m_db, [limits](const QString& site) { return limits->alerts().limit(site); }, this);
    connect(m_run, &CheckRun::finished, m_siteHistory, &SiteHistoryWindows::reload);
    // For an Admin install this may show a modal login dialog before the title is set.
    guarded([this]() { promptForAdminLogin(); });
    setWindowTitle(applicationTitle());
    return true;
}

void frmMain::showAfterStartUp()
{
    // A window sent to the tray by the start-minimised preference stays hidden, as does one
    // already closing.
    if (m_sentToTray || m_unloading)
        return;
    show();
}

void frmMain::setSitesLabel(int count)
{
    ui->lblSites->setText(QStringLiteral("(%1 Sites)").arg(count));
}

// Returns the summed yesterday and month bytes of rows stored as checked. Rows with no valid
// Checked field get no look and add nothing. Example: 10 site numbers where 2 tables lack a site
// record give 8 rows, a label of "(8 Sites)", a maximum of 11 and a value of 8.
std::pair<double, double> frmMain::populateSites()
{
    const QList<int> numbers = SiteDatabase::siteNumbers(m_db);
    const int n = numbers.size();
    if (n == 0)
        return {0, 0};
    m_populate = new frmPopulate(this);
    m_populate->setAttribute(Qt::WA_DeleteOnClose);
    m_populate->ProgressBar1->setMaximum(n + 3);
    m_populate->show();
    m_populateShown = true;
    setSitesLabel(n);

    // Each table is read once, for its row and both totals together.
    SiteScan scan(m_db, Clock::today());
    double yesterday = 0;
    double month = 0;
    int loaded = 0;
    int empty = 0;
    for (const int number : numbers) {
        const QString table = SiteDatabase::siteTableName(number);
        const std::optional<SiteOverview> site = scan.read(table);
        // A table without its site record names no site; it must not keep the others out.
        if (!site) {
            ++empty;
            continue;
        }
        QTreeWidgetItem* row = ui->ListView1->addRow(site->name, site->url, table);
        if (site->checked.isValid()) {
            const bool checked = site->checked.toBool();
            ui->ListView1->applyLook(row, checked);
            ui->ListView1->setChecked(row, checked);
            if (checked) {
                yesterday += site->yesterday;
                month += site->month;
            }
        }
        ++loaded;
        m_populate->ProgressBar1->setValue(loaded);
        // Let the progress window repaint now and then without slowing a long list down.
        if (loaded % 50 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (empty > 0) {
        setSitesLabel(loaded);
        m_populate->ProgressBar1->setMaximum(loaded + 3);
        m_populate->ProgressBar1->setValue(loaded);
    }
    return {yesterday, month};
}

void frmMain::restorePreferences()
{
    const StoredPreferences p = StoredPreferences::read(m_data);
    // Schedule fields are filled only when a schedule was stored; otherwise they keep what the
    // form holds.
    if (p.hasSchedule) {
        ui->txtTime->setText(p.hour);
        ui->txtTime2->setText(p.minute);
        ui->txtAMPM->setText(p.ampm);
    }

    if (p.gridlines) {
        // setChecked(true) on a box already checked emits no toggled signal, so the grid handler
        // is called directly. Otherwise the toggle runs it through its connection. Either way,
        // Gridlines is written back to the database.
        if (ui->chkGrid->isChecked())
            chkGrid_Click();
        else
            ui->chkGrid->setChecked(true);
        m_data.selectTable(QStringLiteral("System"));
    } else {
        ui->ListView1->setGridLines(false);
    }

    m_dialControl->restore(p.connection, p.ispChosen);

    mnuStartMinimized->setChecked(p.startMinimized);
    if (p.startMinimized) {
        Tray_Icon();
        // showAfterStartUp reads this and leaves the window hidden.
        m_sentToTray = true;
    }
}

void frmMain::promptForAdminLogin()
{
    // Only the Admin install type needs a stored admin login.
    if (m_installType != QLatin1String("Admin"))
        return;
    m_data.selectTable(QStringLiteral("System"));
    const QString login = m_data.field(QStringLiteral("Login")).toString();
    const QString password = m_data.field(QStringLiteral("Password")).toString();
    // The run gets the stored values even when they are still the "Blank" placeholders.
    m_run->setAdminLogin(login, password);
    // If either value is still "Blank", the user is told, then shown the modal login dialog.
    if (login != QLatin1String("Blank") && password != QLatin1String("Blank"))
        return;
    Dialogs::message(
        nullptr,
        QStringLiteral("You need to enter your Admin page's Login and Password before you can use "
                       "this program."),
        QStringLiteral("No Login and Password Set"), QMessageBox::Critical);
    showLoginDialog(true);
}

void frmMain::showLoginDialog(bool modal)
{
    // With no row selected, the dialog gets an empty site name, and frmPass::canOpen decides
    // whether it opens at all.
    QTreeWidgetItem* selected = ui->ListView1->selectedRow();
    const QString table = SiteListView::tag(selected);
    if (!frmPass::canOpen(m_installType, table, this))
        return;
    auto* dialog =
        new frmPass(m_data, m_installType, table, selected ? selected->text(0) : QString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A login change that needs a restart closes the main window, which runs Form_Unload.
    connect(dialog, &frmPass::restartRequired, this, &QWidget::close);
    if (modal)
        dialog->exec();
    else
        dialog->show();
}

void frmMain::cmdPass_Click()
{
    // The button opens the dialog modally; the tray menu's Change Login opens it without blocking.
    showLoginDialog(true);
}

void frmMain::mnuChangeLogin_Click()
{
    showLoginDialog(false);
}

void frmMain::cmdAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

// A known total, as passed from startUp, skips the query; without one, the month is summed over
// the checked sites' tables for today. The estimate tooltip is always recomputed from the
// database.
void frmMain::CalcMonthTotal(std::optional<double> known)
{
    ui->lblTotal->setText(QStringLiteral("----"));
    modTarvo::Pause(0);
    ui->lblTotal->setText(SetBytes(
        known ? *known : Totals::month(m_db, ui->ListView1->checkedTags(), Clock::today())));
    ui->lblTotal->setToolTip(SiteHistory::estimateToolTip(
        SiteHistory::estimateOfSites(m_db, ui->ListView1->checkedTags(), Clock::today())));
}

void frmMain::CalcYesterdayTotal(std::optional<double> known)
{
    ui->lblToday->setText(QStringLiteral("----"));
    modTarvo::Pause(0);
    // Sums yesterday's bytes over the currently checked tags unless a value is passed in.
    ui->lblToday->setText(SetBytes(
        known ? *known : Totals::yesterday(m_db, ui->ListView1->checkedTags(), Clock::today())));
}

void frmMain::ListView1_ItemCheck(QTreeWidgetItem* item)
{
    const bool checked = SiteListView::isChecked(item);
    // The row's look follows the new state at once. It is put back below if storing fails.
    ui->ListView1->applyLook(item, checked);
    try {
        m_data.selectTable(SiteListView::tag(item));
        m_data.edit();
        m_data.setField(QStringLiteral("Checked"), checked);
        m_data.update();
    } catch (const EngineError&) {
        // The row keeps showing what is stored.
        m_data.cancelUpdate();
        ui->ListView1->setChecked(item, !checked);
        ui->ListView1->applyLook(item, !checked);
        // Rethrown so that guarded, the caller, shows the database error.
        throw;
    }
}

void frmMain::ListView1_ItemClick(QTreeWidgetItem* item)
{
    // Remembered for loadAdminPage and trustSiteCertificate, which act on the last clicked site.
    m_clickedTable = SiteListView::tag(item);
    m_data.selectTable(m_clickedTable);
    const QVariant indiv = m_data.field(QStringLiteral("Indiv"));
    // The menu learns whether the site has an admin page (a non-empty Indiv field) and whether its
    // Transferred column shows a certificate failure.
    m_cMenu->onSiteClicked(
        indiv.isValid() && !indiv.toString().isEmpty(),
        CertificatePins::isCertificateFailure(item->text(SiteListView::ColTransferred)));
}

void frmMain::ListView1_MouseUp(Qt::MouseButton button, float x, float y)
{
    if (button == Qt::RightButton)
        ListviewPopup(QPointF(x, y).toPoint());
}

void frmMain::ListviewPopup(const QPoint& point)
{
    // The site commands would change the list under a running check.
    if (isChecking())
        return;
    // The point comes in viewport coordinates and is mapped to the screen for the menu. A key
    // matching none of the branches in ListviewCommand does nothing.
    ListviewCommand(m_cMenu->chooseAt(ui->ListView1->viewport()->mapToGlobal(point)));
}

void frmMain::ListviewCommand(const QString& key)
{
    // The whole dispatch runs under guarded. Capturing key by reference holds because guarded runs
    // the lambda before returning.
    guarded([this, &key]() {
        if (key == QLatin1String("Change Sitename"))
            m_commands->mnuChangeName();
        else if (key == QLatin1String("Change Site URL"))
            m_commands->mnuChangeURL();
        else if (key == QLatin1String("Change Login") || key == QLatin1String("Change Password"))
            showLoginDialog(true);
        else if (key == QLatin1String("Load Admin Page"))
            loadAdminPage();
        else if (key == QLatin1String("Site History"))
            openSiteHistory(ui->ListView1->selectedRow());
        else if (key == QLatin1String("Trust Certificate"))
            trustSiteCertificate();
        else if (key == QLatin1String("Add New Site"))
            m_commands->mnuEnterSite();
        else if (key == QLatin1String("Import Sites"))
            m_commands->mnuImportSites();
        else if (key == QLatin1String("Delete Site"))
            m_commands->mnuDelete();
        else if (key == QLatin1String("Selection-All"))
            m_commands->mnuSelectAll();
        else if (key == QLatin1String("Selection-Deselect"))
            m_commands->mnuDeselect();
        else if (key == QLatin1String("Database-Compact"))
            MaintenanceCommands::CompactDb(*this, applicationTitle(), this);
        else if (key == QLatin1String("Database-Repair"))
            MaintenanceCommands::RepairDb(*this, applicationTitle(), this);
        else if (key == QLatin1String("Database-Key"))
            MaintenanceCommands::ChangeKeyDb(*this, applicationTitle(), this);
        else if (key == QLatin1String("Help"))
            openHelp();
        else if (key == QLatin1String("Web"))
            mnuWebsite_Click();
    });
}

void frmMain::trustSiteCertificate()
{
    // The last clicked site may have been deleted since, so its table's existence is checked
    // first.
    if (m_clickedTable.isEmpty() || !SiteDatabase::TableExists(m_db, m_clickedTable))
        return;
    m_data.selectTable(m_clickedTable);
    frmTrustCertificate::ask(this, m_data.field(QStringLiteral("URL")).toString());
}

void frmMain::openSiteHistory(QTreeWidgetItem* row)
{
    // m_siteHistory is null until startUp has made it, and a null row opens nothing.
    if (row && m_siteHistory)
        m_siteHistory->open(SiteListView::tag(row), row->text(SiteListView::ColName));
}

void frmMain::loadAdminPage()
{
    // The site last clicked, whatever other commands did with the cursor since; a site
    // deleted since has no page to open.
    if (m_clickedTable.isEmpty() || !SiteDatabase::TableExists(m_db, m_clickedTable))
        return;
    m_data.selectTable(m_clickedTable);
    const QString address = m_data.field(QStringLiteral("Indiv")).toString().trimmed();
    const QUrl url(address);
    // Lower-cased, so "HTTPS" passes the scheme test too.
    const QString scheme = url.scheme().toLower();
    // The address comes from the database: quote no more of it than fits a message.
    const QString shown = address.size() > 200 ? address.left(200) + QChar(0x2026) : address;
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !UrlOpener::isAllowed(url))
        Dialogs::message(
            this,
            QStringLiteral(
                "The admin page address \"%1\" is not a web address (http:// or https://).")
                .arg(shown),
            QString(), QMessageBox::Information);
    else if (!UrlOpener::open(url))
        Dialogs::message(this,
                         QStringLiteral("No program on this desktop could open the admin page "
                                        "address \"%1\".")
                             .arg(shown),
                         QString(), QMessageBox::Information);
}

void frmMain::openHelp()
{
    frmHelp::showGuide(m_folder, this);
}

void frmMain::chkGrid_Click()
{
    // Stored as the strings "True" and "False".
    m_data.selectTable(QStringLiteral("System"));
    const bool on = ui->chkGrid->isChecked();
    ui->ListView1->setGridLines(on);
    m_data.edit();
    m_data.setField(QStringLiteral("Gridlines"),
                    on ? QStringLiteral("True") : QStringLiteral("False"));
    m_data.update();
}

void frmMain::mnuStartMinimized_Click()
{
    m_data.selectTable(QStringLiteral("System"));
    m_data.edit();
    // Stored as the strings "yes" and "no".
    m_data.setField(QStringLiteral("Minimized"),
                    mnuStartMinimized->isChecked() ? QStringLiteral("yes") : QStringLiteral("no"));
    m_data.update();
}

void frmMain::mnuStartWithSession_Click()
{
    const bool on = mnuStartWithSession->isChecked();
    const QString problem = on ? SessionAutostart::enable(QCoreApplication::applicationFilePath())
                               : SessionAutostart::disable();
    if (problem.isEmpty())
        return;
    // On failure the check mark is reset to the session's actual state before the problem is
    // shown.
    mnuStartWithSession->setChecked(SessionAutostart::isEnabled());
    Dialogs::message(this, problem, QString(), QMessageBox::Critical);
}

void frmMain::Tray_Icon()
{
    // The tooltip and icon are set before hiding, so the tray shows this window's icon and the
    // fixed tip.
    m_sysTray->ChangeToolTip(QLatin1String(TrayTip));
    m_sysTray->ChangeIcon(windowIcon());
    if (!clsSysTray::available()) {
        // Without a notification area a hidden window could not be brought back: it stays
        // minimised on the task bar instead.
        if (!isMinimized())
            showMinimized();
        return;
    }
    // Taken only when a notification area is available.
    m_sysTray->MinToSysTray();
}

void frmMain::mnuOpen_Click()
{
    // Clears only the minimised flag, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    m_sysTray->RemoveFromSysTray();
    // Marks the window as no longer hidden in the tray.
    m_sentToTray = false;
    show();
    raise();
    activateWindow();
}

void frmMain::mnuCheck_Click()
{
    // The window is brought up first, so the run's progress is visible.
    mnuOpen_Click();
    cmdCheck_Click();
}

void frmMain::cmdCheck_Click()
{
    // "Check Now" dials when off line, whether or not automatic dialling is on.
    if (ConnectionKind().isEmpty())
        m_dialControl->DialAndCheck();
    else
        CheckSites();
}

void frmMain::mnuWebsite_Click()
{
    UrlOpener::open(QUrl(QLatin1String(MakerWebsite)));
}

void frmMain::gSysTray_RButtonUp()
{
    // The tray menu appears at the mouse pointer's current position.
    m_sysTray->popupMenu(mnuPopup, QCursor::pos());
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The time boxes' fixed widths depend on the font, so they are measured again.
    if (event->type() == QEvent::FontChange)
        fitTimeBoxes();
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        m_sysTray && clsSysTray::available())
        QTimer::singleShot(0, this, [this]() {
            if (windowState() & Qt::WindowMinimized)
                Tray_Icon();
        });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lbltot) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        // Enter on the keypad and Return both count, as does Space, as for a button.
        const auto* key =
            event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool keyed = key && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                                   key->key() == Qt::Key_Enter);
        if (click || keyed) {
            // No known value is passed, so the total is read afresh from the database.
            guarded([this]() { CalcMonthTotal(); });
            // The event is consumed, so the label does nothing else with it.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent* event)
{
    // "Check Now" is the window's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        ui->cmdCheck->isEnabled()) {
        ui->cmdCheck->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Every close, whether the Exit button, the tray's Exit or a login restart, goes through here.
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    // Closing again while unloading does nothing.
    if (m_unloading)
        return;
    m_unloading = true;
    // Stored first, while the window still has its geometry.
    storePlacement();
    if (m_sysTray)
        m_sysTray->RemoveFromSysTray();
    // The run is stopped before the store is closed, so it writes nothing after the close.
    if (m_run)
        m_run->stop();
    m_store.close();
    // Ends the application's event loop with status 0.
    QCoreApplication::exit(0);
}

bool frmMain::isChecking() const
{
    // False until Form_Load has created the run.
    return m_run && m_run->isRunning();
}

double frmMain::RunTotal() const
{
    // 0 when there is no run yet.
    return m_run ? m_run->runTotal() : 0;
}

void frmMain::closeDatabase()
{
    m_store.close();
}

void frmMain::reopenDatabase()
{
    m_store.reopen();
}

void frmMain::setFrameEnabled(bool enabled)
{
    ui->Frame1->setEnabled(enabled);
}
