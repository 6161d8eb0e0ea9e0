#pragma once

#include "db/Database.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QCalendarWidget;

namespace Ui {
class frmCalendar;
}

// "Select a Date": one month calendar. A click on a past date builds the day report over the
// checked sites and hands it on; today and later dates only get a message.
class frmCalendar : public QDialog
{
    Q_OBJECT

public:
    // checkedTables: the tables of the site list's checked rows, in list order, when asked.
    frmCalendar(Database& db, std::function<QStringList()> checkedTables, QWidget* parent);
    ~frmCalendar() override;

    // The calendar's date click.
    void MonthView1_DateClick(const QDate& date);

    QCalendarWidget* MonthView1;

signals:
    // A report was built; the calendar is done with.
    void reportReady(const QString& text);

private:
    std::unique_ptr<Ui::frmCalendar> ui;
    Database& m_db;
    std::function<QStringList()> m_checkedTables;
};
