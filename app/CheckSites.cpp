// The window's side of the check run: it hands the site list to the run and paints what the
// run reports into the rows, the status panels, the totals line, the progress bar and the
// tray tip.
#include "app/frmMain.h"

#include "app/DialControl.h"
#include "app/RunMetrics.h"
#include "app/SiteListView.h"
#include "base/Failure.h"
#include "collect/CheckRun.h"
#include "collect/SetBytes.h"
#include "tray/clsSysTray.h"
#include "ui/ImageList.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {
const char* IdleTip = "Tarvo Cobalt Server Monitor";
const char* Idle = "Idle ...";
} // namespace

// Only a lock of 1 disables the controls. Any other value enables them and also resets both status
// panels to idle, so unlocking wipes whatever the run last showed there.
void frmMain::LockControls(int lock)
{
    const bool enable = lock != 1;
    if (enable) {
        statusPanel1->setText(QLatin1String(Idle));
        statusPanel2->clear();
        statusPanel2->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->cmdAbout, ui->cmdApply, ui->cmdCheck, ui->cmdPass, ui->cmdExit, ui->cmdCalendar,
             ui->txtAMPM, ui->txtTime, ui->txtTime2, ui->cmdGraph, ui->chkGrid, ui->chkDial})
        w->setEnabled(enable);
}

// Wires each run signal to the window. The run reports rows numbered from 1, which is how
// ListView1->row takes them, and the progress bar's value follows both rowReached and
// rowsFinished.
void frmMain::connectCheckRun()
{
    connect(m_run, &CheckRun::rowReached, ProgressBar1, &QProgressBar::setValue);
    connect(m_run, &CheckRun::rowsFinished, ProgressBar1, &QProgressBar::setValue);
    connect(m_run, &CheckRun::siteStarted, this, [this](int row) {
        QTreeWidgetItem* item = ui->ListView1->row(row);
        ui->ListView1->setStatusIcon(item, ImageList::StatusFetching);
        item->setText(SiteListView::ColStatus, QStringLiteral("Gathering Data ..."));
        item->setText(SiteListView::ColTransferred, QStringLiteral("----"));
        ui->ListView1->setBold(item, true);
    });
    connect(m_run, &CheckRun::statusText, statusPanel1, &QLabel::setText);
    connect(m_run, &CheckRun::bytesReceived, this, [this](qint32 count) {
        statusPanel2->setText(QStringLiteral("( %1 ) Bytes Transferred").arg(count));
        statusPanel2->show();
    });
    connect(m_run, &CheckRun::parsing, this, [this](int row) {
        ui->ListView1->row(row)->setText(SiteListView::ColStatus, QStringLiteral("Parsing ..."));
    });
    connect(m_run, &CheckRun::siteBytes, this, &frmMain::ParseStatsPage);
    connect(m_run, &CheckRun::siteDone, this, &frmMain::paintIdleRow);
    connect(m_run, &CheckRun::siteFailed, this, [this](int row, const QString& description) {
        paintIdleRow(row);
        ui->ListView1->row(row)->setText(SiteListView::ColTransferred,
                                         QStringLiteral("Error: ") + description);
    });
    connect(m_run, &CheckRun::runFailed, this, &frmMain::reportRunFailure);
    connect(m_run, &CheckRun::finished, this, &frmMain::endOfRun);
    // The run asks for the hang-up, but the dial control holds the connection handle. A failed
    // hang-up shows like any other run failure.
    connect(m_run, &CheckRun::hangUpRequested, this, [this]() {
        const QString failure = m_dialControl->hangUp();
        if (!failure.isEmpty())
            reportRunFailure(failure);
    });
}

void frmMain::CheckSites()
{
    // A missing run is ignored, as is a second start while one is running or a start while the
    // window unloads.
    if (!m_run || m_run->isRunning() || m_unloading)
        return;
    const int rows = ui->ListView1->rowCount();
    if (rows == 0)
        return;
    QList<CheckRun::Site> sites;
    sites.reserve(rows);
    // Rows are numbered from 1, so a site's index in the list is its row minus one. This matches
    // the rows the run reports back.
    for (int row = 1; row <= rows; ++row) {
        const QTreeWidgetItem* item = ui->ListView1->row(row);
        sites.append({SiteListView::tag(item), item->text(SiteListView::ColUrl),
                      SiteListView::isChecked(item)});
    }
    // Cleared before each run, so reportRunFailure keeps only the first failure of this run.
    m_runFailure.clear();
    ProgressBar1->setMaximum(rows);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->lblToday->setText(QStringLiteral("----"));
    m_sysTray->ChangeToolTip(QStringLiteral("Collecting Information ..."));
    LockControls(1);
    m_runMetrics->begin(sites);
    m_run->start(sites);
    // A run stopped by closing the window has no end; the pointer is all it leaves behind.
    if (m_run->wasStopped())
        QApplication::restoreOverrideCursor();
}

void frmMain::ParseStatsPage(int row, const QString& byteText)
{
    ui->ListView1->row(row)->setText(SiteListView::ColTransferred, byteText);
}

void frmMain::paintIdleRow(int row)
{
    QTreeWidgetItem* item = ui->ListView1->row(row);
    ui->ListView1->setStatusIcon(item, ImageList::StatusIdle);
    item->setText(SiteListView::ColStatus, QLatin1String(Idle));
    ui->ListView1->setBold(item, false);
}

void frmMain::endOfRun(double total)
{
    ui->lblToday->setText(SetBytes(total));
    QApplication::restoreOverrideCursor();
    ProgressBar1->setValue(0);
    // LockControls(0) resets statusPanel1 to idle. The run's kept failure is therefore written
    // back after it, and the two steps cannot swap places.
    LockControls(0);
    // A run that could not read the login says so until the next run.
    statusPanel1->setText(m_runFailure.isEmpty() ? QLatin1String(Idle) : m_runFailure);
    m_sysTray->ChangeToolTip(QLatin1String(IdleTip));
    // The run shows no message box, also not for this month's total.
    try {
        CalcMonthTotal();
    } catch (const Failure& e) {
        reportRunFailure(QStringLiteral("This month's total could not be computed: ") +
                         e.description());
    }
    // The metrics are written after the month total. Their failure shows only if no earlier
    // failure of this run is already kept.
    const QString metricsFailure = m_runMetrics->writeFile(m_db, m_store.path());
    if (!metricsFailure.isEmpty())
        reportRunFailure(metricsFailure);
}

void frmMain::reportRunFailure(const QString& description)
{
    // The first failure of a run stays in view; later ones mostly follow from it.
    if (m_runFailure.isEmpty())
        m_runFailure = QStringLiteral("Error: ") + description;
    // The panel is set even when the kept text has not changed, because a statusText report or
    // LockControls may have overwritten it since.
    statusPanel1->setText(m_runFailure);
}
