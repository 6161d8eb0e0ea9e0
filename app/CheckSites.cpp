// The check run of the main window: every checked site's statistics page fetched, read and
// recorded, its progress shown in its row.
#include "app/frmMain.h"

#include "app/NewSite.h"
#include "app/SiteListView.h"
#include "collect/DayRecord.h"
#include "collect/PageFile.h"
#include "collect/SetBytes.h"
#include "collect/StatsPage.h"
#include "net/ickHTTP.h"
#include "tray/clsSysTray.h"
#include "ui/ImageList.h"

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

void frmMain::LockControls(int lock)
{
    const bool enable = lock != 1;
    if (enable) {
        statusPanel1->setText(QLatin1String(Idle));
        statusPanel2->clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAbout, cmdApply, cmdCheck, cmdPass,
                                                      cmdExit, cmdCalendar, txtAMPM, txtTime,
                                                      txtTime2, cmdGraph, chkGrid, chkDial})
        w->setEnabled(enable);
}

void frmMain::CheckSites()
{
    if (m_checking || m_unloading)
        return;
    const int rows = ListView1->rowCount();
    if (rows == 0)
        return;
    m_checking = true;
    ProgressBar1->setMaximum(rows);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lblToday->setText(QStringLiteral("----"));
    m_sysTray->ChangeToolTip(QStringLiteral("Collecting Information ..."));
    LockControls(1);

    guarded([this]() {
        if (m_installType == QLatin1String("Admin") &&
            (AdminLogin.isEmpty() || AdminPassword.isEmpty())) {
            m_data.selectTable(QStringLiteral("System"));
            AdminLogin = m_data.field(QStringLiteral("Login")).toString();
            AdminPassword = m_data.field(QStringLiteral("Password")).toString();
        }
    });

    for (int row = 1; row <= rows && !m_unloading; ++row) {
        m_pageText.clear();
        ProgressBar1->setValue(row);
        if (SiteListView::isChecked(ListView1->row(row)))
            checkRow(row);
    }
    if (!m_unloading)
        endOfRun();
    m_checking = false;
}

void frmMain::checkRow(int row)
{
    QTreeWidgetItem* item = ListView1->row(row);
    const auto idle = [this, item]() {
        ListView1->setStatusIcon(item, ImageList::StatusIdle);
        item->setText(SiteListView::ColStatus, QLatin1String(Idle));
        ListView1->setBold(item, false);
    };
    try {
        m_http->setAddress(item->text(SiteListView::ColUrl));
        if (m_installType == QLatin1String("Admin")) {
            m_http->setUser(AdminLogin);
            m_http->setPassword(AdminPassword);
        } else {
            // Tables made while no installation type was set have no login of their own: such a
            // site is fetched without one rather than failing on the missing field.
            m_data.selectTable(SiteListView::tag(item));
            const bool ownLogin =
                m_data.hasField(QStringLiteral("Login")) && m_data.hasField(QStringLiteral("Pass"));
            m_http->setUser(ownLogin ? m_data.field(QStringLiteral("Login")).toString()
                                     : QString());
            m_http->setPassword(ownLogin ? m_data.field(QStringLiteral("Pass")).toString()
                                         : QString());
        }
        ListView1->setStatusIcon(item, ImageList::StatusFetching);
        item->setText(SiteListView::ColStatus, QStringLiteral("Gathering Data ..."));
        item->setText(SiteListView::ColTransferred, QStringLiteral("----"));
        ListView1->setBold(item, true);
        m_http->setAction(ickHTTP::Retrieve);
        item->setText(SiteListView::ColStatus, QStringLiteral("Parsing ..."));
        m_pageFile->write(m_pageText);
        ParseStatsPage(row);
        idle();
    } catch (const Failure& e) {
        // The download, the page file, the page and the database all fail this way.
        idle();
        item->setText(SiteListView::ColTransferred, QStringLiteral("Error: ") + e.description());
    }
}

void frmMain::ParseStatsPage(int row)
{
    QTreeWidgetItem* item = ListView1->row(row);
    const StatsPage::Result page = StatsPage::read(*m_pageFile);
    if (!page.hasBytes())
        return;
    item->setText(SiteListView::ColTransferred, SetBytes(page.byteText));
    const double bytes = StatsPage::byteValue(page.byteText);
    m_runTotal += bytes;
    if (DayRecord::store(m_data, SiteListView::tag(item), page.dayText, bytes))
        item->setText(SiteListView::ColTransferred,
                      item->text(SiteListView::ColTransferred) + QLatin1Char('*'));
    m_pageFile->remove();
}

void frmMain::endOfRun()
{
    lblToday->setText(SetBytes(m_runTotal));
    m_runTotal = 0;
    QApplication::restoreOverrideCursor();
    ProgressBar1->setValue(0);
    m_pageText.clear();
    LockControls(0);
    guarded([this]() {
        m_data.selectTable(QStringLiteral("System"));
        // "yes" asks to hang up a dialled connection after the run; this build does not dial
        // yet, so there is never a connection of its own to end.
        m_data.field(QStringLiteral("Discon"));
    });
    statusPanel1->setText(QLatin1String(Idle));
    m_sysTray->ChangeToolTip(QLatin1String(IdleTip));
    guarded([this]() { CalcMonthTotal(); });
}
