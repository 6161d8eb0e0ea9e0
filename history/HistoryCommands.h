#pragma once

#include "db/Database.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QWidget;
class frmCalendar;
class frmDate;
class frmGraph;

// What the history windows need of the site list when they open.
struct SiteSelection
{
    int rowCount = 0;
    // The tables of the checked rows, in list order.
    QStringList checkedTables;
};

// The main window's "History" buttons: the calendar with its day report, and the month
// graph. Each window lives while it is shown; the buttons never stay selected.
class HistoryCommands : public QObject
{
    Q_OBJECT

public:
    HistoryCommands(Database& db, std::function<SiteSelection()> sites, QWidget* mainWindow);

    // Hooks the two option buttons up; they set themselves back to unselected.
    void attach(QAbstractButton* calendarButton, QAbstractButton* graphButton);

    // Shows the calendar, made on its first showing, without blocking the main window.
    void cmdCalendar_Click();
    // Opens the graph, or only brings it forward when it is open.
    void cmdGraph_Click();

    frmCalendar* calendar() const;
    frmDate* dateWindow() const;
    frmGraph* graph() const;

private:
    void showReport(const QString& text);

    Database& m_db;
    std::function<SiteSelection()> m_sites;
    QWidget* m_main;
    QPointer<frmCalendar> m_calendar;
    QPointer<frmDate> m_date;
    QPointer<frmGraph> m_graph;
};
