/*
 * PageLabel is a focusable bold label that emits clicked when a left-button release lands inside
 * it, or on Space, Return or Enter. frmGraph shows a month chart: its four page labels go to the
 * first, previous, next and last page, and Frame2 tracks the chart's page caption. Form_Load must
 * run before month stepping, because it stores the database, row count and tables that showMonth
 * reads; stepMonth does nothing until then. Zoom, image saving and printing come from the
 * ChartTools built in buildToolbar, which also holds the two month actions.
 */
#include "history/frmGraph.h"

#include "base/Clock.h"
#include "history/ChartTools.h"
#include "history/HistoryWindow.h"
#include "history/MonthChart.h"
#include "history/MonthGraph.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmGraph.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>

PageLabel::PageLabel(QWidget* parent) : QLabel(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(24);
    setFrameShape(QFrame::StyledPanel);
}

void PageLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the label counts, so a press that is dragged off the label and
    // released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void PageLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        // A handled key returns without calling QLabel's handler, so it is not passed on.
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

frmGraph::frmGraph(QWidget* parent)
    : QDialog(parent, HistoryWindow::resizableFlags()), ui(std::make_unique<Ui::frmGraph>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TChart1 = ui->TChart1;
    Frame1 = ui->Frame1;
    Frame2 = ui->Frame2;
    lbl1 = ui->lbl1;
    lbl2 = ui->lbl2;
    lbl3 = ui->lbl3;
    lbl4 = ui->lbl4;
    Label1 = ui->Label1;
    cmdPrint = ui->cmdPrint;
    cmdExit = ui->cmdExit;
    // buildToolbar sets TeeCommander1, so it has to run before the toolbar is inserted into the
    // row.
    buildToolbar();
    // The toolbar stands between the page labels and the hint.
    ui->bottomRow->insertWidget(1, TeeCommander1);
    // The chart takes every pixel the window gains.
    ui->layout->setStretchFactor(TChart1, 1);
    ui->bottomRow->setStretchFactor(Label1, 1);

    connect(lbl1, &PageLabel::clicked, TChart1, [this]() { TChart1->setPage(0); });
    connect(lbl2, &PageLabel::clicked, TChart1, &MonthChart::previousPage);
    connect(lbl3, &PageLabel::clicked, TChart1, &MonthChart::nextPage);
    connect(lbl4, &PageLabel::clicked, TChart1,
            [this]() { TChart1->setPage(TChart1->paging().pageCount()); });
    connect(TChart1, &MonthChart::pageChanged, this,
            [this]() { Frame2->setTitle(TChart1->paging().caption()); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmGraph::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    WindowSize::fit(this, WindowSize::Kind::Resizable);
    WindowSize::centre(this);
}

frmGraph::~frmGraph() = default;

void frmGraph::buildToolbar()
{
    m_tools = new ChartTools(TChart1, this, Frame1);
    TeeCommander1 = m_tools->toolbar();
    actZoomIn = m_tools->actZoomIn;
    actZoomOut = m_tools->actZoomOut;
    actZoomReset = m_tools->actZoomReset;
    actSaveImage = m_tools->actSaveImage;
    actPrintPreview = m_tools->actPrintPreview;
    actPreviousMonth = m_tools->add("actPreviousMonth", QStringLiteral("Previous month"),
                                    m_tools->icon("go-previous", QStringLiteral("\u25C0")),
                                    QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actNextMonth = m_tools->add("actNextMonth", QStringLiteral("Next month"),
                                m_tools->icon("go-next", QStringLiteral("\u25B6")),
                                QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(actSaveImage, &QAction::triggered, this,
            [this]() { m_tools->saveImageAs(QStringLiteral("Tarvo chart.png")); });
    connect(actPreviousMonth, &QAction::triggered, this, &frmGraph::previousMonth);
    connect(actNextMonth, &QAction::triggered, this, &frmGraph::nextMonth);
}

bool frmGraph::Form_Load(Database& db, int rowCount, const QStringList& checkedTables)
{
    m_db = &db;
    m_rowCount = rowCount;
    m_checkedTables = checkedTables;
    try {
        // Any std::exception from the load is caught here. The message goes to the parent, since a
        // false result means this window is to be unloaded.
        showMonth(Clock::today());
        return true;
    } catch (const std::exception&) {
        Dialogs::message(parentWidget(),
                         QStringLiteral("There was an error loading the graphical data. Please try "
                                        "clicking the button again to reload it."),
                         QString(), QMessageBox::Information);
        return false;
    }
}

void frmGraph::showMonth(const QDate& day)
{
    // The month is loaded before anything changes, so a throw leaves the chart, its title and
    // m_month as they were.
    const MonthGraph graph = MonthGraph::load(*m_db, m_rowCount, m_checkedTables, day);
    // m_month is kept as the month's first day; 2024-03-17 gives 2024-03-01, so later comparisons
    // with the current month's first day compare whole months.
    m_month = QDate(day.year(), day.month(), 1);
    TChart1->clearBars();
    TChart1->setPointsPerPage(12);
    TChart1->setTitleText(graph.title());
    for (const GraphBar& bar : graph.bars())
        TChart1->addBar(bar.value, bar.label);
    TChart1->updateAverage();
    Frame2->setTitle(QStringLiteral("Pages"));
    const QDate today = Clock::today();
    // Example: with today 2024-05-10, showing 2024-04-01 enables "next month" because it is before
    // 2024-05-01, while showing May disables it.
    actNextMonth->setEnabled(m_month < QDate(today.year(), today.month(), 1));
}

void frmGraph::previousMonth()
{
    stepMonth(-1);
}

void frmGraph::nextMonth()
{
    stepMonth(1);
}

void frmGraph::stepMonth(int months)
{
    const QDate today = Clock::today();
    // Stepping from a first day of month gives another first day, and -1 from 2024-01-01 gives
    // 2023-12-01.
    const QDate wanted = m_month.addMonths(months);
    // m_db is null until Form_Load. A step beyond the current month is ignored: with today in May,
    // May + 1 gives June 1, which is after May 1, so nothing happens.
    if (!m_db || wanted > QDate(today.year(), today.month(), 1))
        return;
    try {
        showMonth(wanted);
    } catch (const std::exception&) {
        // Here the window stays open on its earlier month, so the warning goes to this dialog.
        Dialogs::message(this,
                         QStringLiteral("The figures of %1 %2 could not be read.")
                             .arg(MonthGraph::monthName(wanted.month()))
                             .arg(wanted.year()),
                         QString(), QMessageBox::Warning);
    }
}

QPrinter& frmGraph::printer()
{
    return m_tools->printer();
}

void frmGraph::cmdPrint_Click()
{
    m_tools->print();
}

void frmGraph::printPreview()
{
    m_tools->printPreview();
}

bool frmGraph::saveImage(const QString& path)
{
    return m_tools->saveImage(path);
}
