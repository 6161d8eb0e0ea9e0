#include "history/frmCalendar.h"

#include "base/Clock.h"
#include "history/DayReport.h"
#include "history/HistoryWindow.h"
#include "ui/Dialogs.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

frmCalendar::frmCalendar(Database& db, std::function<QStringList()> checkedTables, QWidget* parent)
    : QDialog(parent, HistoryWindow::flags()), m_db(db), m_checkedTables(std::move(checkedTables))
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Select a Date"));
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setAccessibleName(QStringLiteral("Date of the report"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthView1->setSelectedDate(Clock::today().addDays(-1));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MonthView1);
    HistoryWindow::fixSizeAndCentre(this, MonthView1->sizeHint().expandedTo(QSize(320, 220)));
    // A mouse click and Enter on the keyboard both choose the date; a double click gives both
    // signals, of which the first hides the window and the second is then ignored.
    const auto chosen = [this](QDate date) {
        if (isVisible())
            MonthView1_DateClick(date);
    };
    connect(MonthView1, &QCalendarWidget::clicked, this, chosen);
    connect(MonthView1, &QCalendarWidget::activated, this, chosen);
}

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
        report = DayReport::text(DayReport::collect(m_db, m_checkedTables(), date));
    } catch (const EngineError& e) {
        Dialogs::message(
            owner, QStringLiteral("Database error %1: %2").arg(e.number()).arg(e.description()),
            QString(), QMessageBox::Critical);
        return;
    }
    emit reportReady(report);
}
