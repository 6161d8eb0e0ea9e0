/*
 * A dialog with a month calendar. When a date is chosen, the dialog hides itself and then either
 * tells the user that the day's data is not available yet or builds the day report for the ticked
 * tables and emits it through reportReady. The calendar starts on yesterday, which is the latest
 * day that can have data.
 */
#include "history/frmCalendar.h"

#include "base/Clock.h"
#include "history/DayReport.h"
#include "history/HistoryWindow.h"
#include "ui/Dialogs.h"
#include "ui/WindowSize.h"
#include "ui_frmCalendar.h"

frmCalendar::frmCalendar(Database& db, std::function<QStringList()> checkedTables, QWidget* parent)
    : QDialog(parent, HistoryWindow::flags()), ui(std::make_unique<Ui::frmCalendar>()), m_db(db),
      m_checkedTables(std::move(checkedTables))
{
    ui->setupUi(this);
    MonthView1 = ui->MonthView1;
    MonthView1->setSelectedDate(Clock::today().addDays(-1));
    WindowSize::fit(this, WindowSize::Kind::Fixed);
    WindowSize::centre(this);
    // A mouse click and Enter on the keyboard both choose the date; a double click gives both
    // signals, of which the first hides the window and the second is then ignored.
    const auto chosen = [this](QDate date) {
        // Because MonthView1_DateClick() hides the dialog first, this check drops the second
        // signal of a double click.
        if (isVisible())
            MonthView1_DateClick(date);
    };
    connect(MonthView1, &QCalendarWidget::clicked, this, chosen);
    connect(MonthView1, &QCalendarWidget::activated, this, chosen);
}

frmCalendar::~frmCalendar() = default;

void frmCalendar::MonthView1_DateClick(const QDate& date)
{
    hide();
    QWidget* owner = parentWidget();
    switch (DayReport::classify(date, Clock::today())) {
    case DayReport::DateKind::Today:
        Dialogs::message(owner, QStringLiteral("Today's Data won't be available until tomorrow."),
                         QString(), QMessageBox::Information);
        return;
    case DayReport::DateKind::Later:
        Dialogs::message(owner, QStringLiteral("Data for that date not yet collected."), QString(),
                         QMessageBox::Information);
        return;
    case DayReport::DateKind::Past:
        break;
    }
    QString report;
    try {
        // checkedTables is called at the moment of choosing, so the tables ticked at that time
        // count.
        report = DayReport::text(DayReport::collect(m_db, m_checkedTables(), date));
    } catch (const EngineError& e) {
        // On a database error the user sees the message and no report is emitted.
        Dialogs::message(
            owner, QStringLiteral("Database error %1: %2").arg(e.number()).arg(e.description()),
            QString(), QMessageBox::Critical);
        return;
    }
    emit reportReady(report);
}
