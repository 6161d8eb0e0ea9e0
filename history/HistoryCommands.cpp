/*
 * Opens the history windows from the main window's two buttons and holds them through QPointer,
 * which empties when a window is destroyed. The calendar is made on first use and emits a report,
 * which showReport puts in the date window. The graph is kept only when its Form_Load succeeds.
 * The site selection is fetched through the callback when a window needs it, so it matches the
 * list at that moment.
 */
#include "history/HistoryCommands.h"

#include "history/frmCalendar.h"
#include "history/frmDate.h"
#include "history/frmGraph.h"

#include <QAbstractButton>

// With the main window as its parent, this object is destroyed along with it.
HistoryCommands::HistoryCommands(Database& db, std::function<SiteSelection()> sites,
                                 QWidget* mainWindow)
    : QObject(mainWindow), m_db(db), m_sites(std::move(sites)), m_main(mainWindow)
{
}

frmCalendar* HistoryCommands::calendar() const
{
    return m_calendar;
}

frmDate* HistoryCommands::dateWindow() const
{
    return m_date;
}

frmGraph* HistoryCommands::graph() const
{
    return m_graph;
}

void HistoryCommands::attach(QAbstractButton* calendarButton, QAbstractButton* graphButton)
{
    for (QAbstractButton* button : {calendarButton, graphButton}) {
        const bool isCalendar = button == calendarButton;
        connect(button, &QAbstractButton::clicked, this, [this, button, isCalendar]() {
            if (isCalendar)
                cmdCalendar_Click();
            else
                cmdGraph_Click();
            // The checked one of two option buttons cannot be unchecked while they exclude each
            // other; they stay exclusive otherwise, so that screen readers call them radio
            // buttons.
            const bool exclusive = button->autoExclusive();
            // Exclusivity is turned off for a moment so that setChecked(false) takes effect.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(exclusive);
        });
    }
}

void HistoryCommands::cmdCalendar_Click()
{
    if (!m_calendar) {
        m_calendar = new frmCalendar(
            m_db, [this]() { return m_sites().checkedTables; }, m_main);
        connect(m_calendar, &frmCalendar::reportReady, this, &HistoryCommands::showReport);
    }
    m_calendar->show();
    m_calendar->raise();
    m_calendar->activateWindow();
}

void HistoryCommands::showReport(const QString& text)
{
    // One date window is reused for every report while it exists.
    if (!m_date)
        m_date = new frmDate(m_main);
    m_date->setReport(text);
    m_date->show();
    m_date->raise();
    m_date->activateWindow();
    // The next opening starts again at yesterday.
    if (m_calendar)
        m_calendar->deleteLater();
}

void HistoryCommands::cmdGraph_Click()
{
    if (m_graph) {
        m_graph->raise();
        m_graph->activateWindow();
        return;
    }
    auto* graph = new frmGraph(m_main);
    const SiteSelection sites = m_sites();
    // When loading fails, the window is deleted without being shown and m_graph stays empty, so
    // the next click tries again.
    if (!graph->Form_Load(m_db, sites.rowCount, sites.checkedTables)) {
        delete graph;
        return;
    }
    m_graph = graph;
    graph->show();
}
