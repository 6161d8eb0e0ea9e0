/*
 * One site's history dialog that switches between the days of a month and the months of a year,
 * with steps, copying, printing and image saving. Everything shown derives from m_period.
 * showPeriod reads a new SiteHistory::Period, stores it, gives it and the limit to the chart, and
 * then updateTexts rewrites the titles, figure labels, radio buttons, step texts and whether
 * "next" is enabled. load must be called after construction to show anything. View switches, steps
 * and reload all go through showPeriod, so a read failure leaves the previous period on screen.
 */
#include "history/frmSiteHistory.h"

#include "base/Clock.h"
#include "collect/SetBytes.h"
#include "history/ChartTools.h"
#include "history/HistoryWindow.h"
#include "history/MonthGraph.h"
#include "history/SiteHistoryChart.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmSiteHistory.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolBar>

frmSiteHistory::frmSiteHistory(Database& db, const QString& table, const QString& siteName,
                               std::optional<double> limit, QWidget* parent)
    : QDialog(parent, HistoryWindow::resizableFlags()), ui(std::make_unique<Ui::frmSiteHistory>()),
      m_db(db), m_table(table), m_siteName(siteName), m_limit(limit)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("History of ") + siteName);
    m_tools = new ChartTools(ui->chtHistory, this, ui->fraCommands);
    actPrevious = m_tools->add("actPrevious", QStringLiteral("Previous month"),
                               m_tools->icon("go-previous", QStringLiteral("\u25C0")),
                               QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actNext = m_tools->add("actNext", QStringLiteral("Next month"),
                           m_tools->icon("go-next", QStringLiteral("\u25B6")),
                           QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    actCopy = m_tools->add("actCopy", QStringLiteral("Copy figures"),
                           m_tools->icon("edit-copy", QStringLiteral("Cp")), QKeySequence::Copy);
    // The toolbar stands after the view's choice.
    ui->bottomRow->insertWidget(2, m_tools->toolbar());
    ui->layout->setStretchFactor(ui->chtHistory, 1);

    connect(actPrevious, &QAction::triggered, this, &frmSiteHistory::previous);
    connect(actNext, &QAction::triggered, this, &frmSiteHistory::next);
    connect(actCopy, &QAction::triggered, this, &frmSiteHistory::copyFigures);
    connect(m_tools->actSaveImage, &QAction::triggered, this, [this]() {
        m_tools->saveImageAs(QStringLiteral("Tarvo history of %1.png").arg(m_siteName));
    });
    connect(ui->optDays, &QRadioButton::clicked, this, &frmSiteHistory::showDays);
    connect(ui->optMonths, &QRadioButton::clicked, this, &frmSiteHistory::showMonths);
    connect(ui->cmdCopy, &QPushButton::clicked, this, &frmSiteHistory::copyFigures);
    // Print goes straight to ChartTools; no handler of this dialog is involved.
    connect(ui->cmdPrint, &QPushButton::clicked, m_tools, &ChartTools::print);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::close);
    WindowSize::fit(this, WindowSize::Kind::Resizable);
    WindowSize::centre(this);
}

frmSiteHistory::~frmSiteHistory() = default;

void frmSiteHistory::load()
{
    showPeriod(Clock::today(), false);
}

bool frmSiteHistory::showsMonths() const
{
    return m_period.kind() == SiteHistory::Period::Kind::Months;
}

void frmSiteHistory::showPeriod(const QDate& day, bool months)
{
    const SiteHistory::Period period = months ? SiteHistory::Period::year(m_db, m_table, day.year())
                                              : SiteHistory::Period::month(m_db, m_table, day);
    m_period = period;
    ui->chtHistory->setPeriod(m_period, m_limit);
    updateTexts();
}

void frmSiteHistory::updateTexts()
{
    const QDate today = Clock::today();
    const bool months = showsMonths();
    // The name is the year alone in the months view, or the month name, a space and the year in
    // the days view. It is used both in the chart title and in the figures' frame.
    const QString name = months ? QString::number(m_period.first().year())
                                : MonthGraph::monthName(m_period.first().month()) +
                                      QLatin1Char(' ') + QString::number(m_period.first().year());
    ui->chtHistory->chart()->setTitle(m_siteName + QStringLiteral(" - ") + name);
    ui->fraFigures->setTitle(QStringLiteral("Figures of ") + name);
    ui->lblTotal->setText(m_period.totalText());
    ui->lblDays->setText(m_period.daysText());
    ui->lblLargest->setText(m_period.largestText());
    const QString estimate = m_period.estimateText(today);
    ui->lblEstimate->setText(estimate);
    // An empty estimate hides its label, so no blank line is left.
    ui->lblEstimate->setVisible(!estimate.isEmpty());
    ui->optDays->setChecked(!months);
    ui->optMonths->setChecked(months);
    const QString unit = months ? QStringLiteral("year") : QStringLiteral("month");
    for (QAction* action : {actPrevious, actNext}) {
        const QString text =
            (action == actPrevious ? QStringLiteral("Previous ") : QStringLiteral("Next ")) + unit;
        action->setText(text);
        // The tooltip repeats the text and adds the shortcut in the platform's notation, for
        // example "Next month (" followed by the native form of Ctrl+PageDown and ")".
        action->setToolTip(QStringLiteral("%1 (%2)").arg(
            text, action->shortcut().toString(QKeySequence::NativeText)));
    }
    // Example with today 2024-05-10: in the months view, 2023 enables "next" and 2024 disables it;
    // in the days view, April 1 enables it because it is before May 1.
    actNext->setEnabled(months ? m_period.first().year() < today.year()
                               : m_period.first() < QDate(today.year(), today.month(), 1));
}

void frmSiteHistory::showDays()
{
    // clicked fires even on a button that is already checked; this return avoids reading the same
    // view again.
    if (!showsMonths())
        return;
    // The month of the year shown: the current one in this year, January in an earlier one.
    const QDate today = Clock::today();
    const QDate day =
        m_period.first().year() == today.year() ? today : QDate(m_period.first().year(), 1, 1);
    try {
        showPeriod(day, false);
    } catch (const std::exception&) {
        // The user's click already moved the radio buttons, and updateTexts did not run, so this
        // puts the check back on the view still shown.
        ui->optMonths->setChecked(true);
        Dialogs::message(this, QStringLiteral("The history of this site could not be read."),
                         QString(), QMessageBox::Warning);
    }
}

void frmSiteHistory::showMonths()
{
    if (showsMonths())
        return;
    try {
        // In the days view first() is the first day of the month shown, so that month's year is
        // read.
        showPeriod(m_period.first(), true);
    } catch (const std::exception&) {
        ui->optDays->setChecked(true);
        Dialogs::message(this, QStringLiteral("The history of this site could not be read."),
                         QString(), QMessageBox::Warning);
    }
}

void frmSiteHistory::previous()
{
    step(-1);
}

void frmSiteHistory::next()
{
    step(1);
}

void frmSiteHistory::step(int direction)
{
    const QDate today = Clock::today();
    const bool months = showsMonths();
    const QDate wanted =
        months ? m_period.first().addYears(direction) : m_period.first().addMonths(direction);
    // Example with today 2024-05-10: from the days view of May, +1 gives June 1, which is after
    // today, so nothing happens. From April, May 1 is allowed. From the months view of 2024,
    // 2025-01-01 is refused.
    if (wanted > today)
        return;
    try {
        showPeriod(wanted, months);
    } catch (const std::exception&) {
        Dialogs::message(this,
                         QStringLiteral("The figures of %1 could not be read.")
                             .arg(months ? QString::number(wanted.year())
                                         : MonthGraph::monthName(wanted.month()) +
                                               QLatin1Char(' ') + QString::number(wanted.year())),
                         QString(), QMessageBox::Warning);
    }
}

void frmSiteHistory::reload()
{
    try {
        // The view kind is kept, and only the same period is read again.
        showPeriod(m_period.first(), showsMonths());
    } catch (const std::exception&) {
        // The next step or reload tells of it; a check's end is no time for a message.
    }
}

void frmSiteHistory::copyFigures()
{
    // The text copied is whatever the period renders, in both views.
    QGuiApplication::clipboard()->setText(m_period.copyText());
}
