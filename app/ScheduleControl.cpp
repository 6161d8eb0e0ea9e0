/*
 * Restricts the three schedule time boxes to the keys they accept, stores an applied time in the
 * System table's Schedule field, and on each timer tick decides whether to start a check run. The
 * constructor installs this object as event filter on the boxes, so eventFilter sees their keys
 * and clicks before the boxes do. cmdApply_Click hands the three texts to ScheduleEntry::apply and
 * acts on which box, if any, it refused. tmrSchedule_Timer reads the stored schedule back and lets
 * the Scheduler decide whether this tick is due.
 */
#include "app/ScheduleControl.h"

#include "app/DialControl.h"
#include "base/Clock.h"
#include "db/DataControl.h"
#include "net/modDUN.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

ScheduleControl::ScheduleControl(const Controls& controls, DataControl& data, DialControl& dial,
                                 QObject* parent)
    : QObject(parent), m_c(controls), m_data(data), m_dial(dial)
{
    for (QLineEdit* box : {m_c.txtTime, m_c.txtTime2, m_c.txtAMPM})
        box->installEventFilter(this);
}

bool ScheduleControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that move the focus, press a button or edit without typing are not characters.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return false;
        default:
            break;
        }
        // Keys that produce no text, such as arrows or modifier combinations, pass through to the
        // box.
        if (key->text().isEmpty())
            return false;
        const QChar c = key->text().at(0);
        const bool accepted = watched == m_c.txtAMPM ? ScheduleEntry::acceptsHalfKey(c)
                                                     : ScheduleEntry::acceptsTimeKey(c);
        // Returning true swallows the event, so a refused character never reaches the box.
        return !accepted;
    }
    if (watched == m_c.txtAMPM && event->type() == QEvent::MouseButtonRelease) {
        // The next key replaces the half; selected once the box has handled the click itself.
        QTimer::singleShot(0, m_c.txtAMPM, &QLineEdit::selectAll);
        return false;
    }
    return QObject::eventFilter(watched, event);
}

void ScheduleControl::cmdApply_Click()
{
    m_c.txtTime->setFocus();
    m_c.txtTime->selectAll();
    const ScheduleEntry::ApplyResult r =
        ScheduleEntry::apply(m_c.txtTime->text(), m_c.txtTime2->text(), m_c.txtAMPM->text());
    m_c.txtTime->setText(r.hour);
    // A refused minute clears the minute box and moves the focus there. Only when no box was
    // refused is the schedule written, through the edit, setField, update sequence on the System
    // table.
    if (r.refused == ScheduleEntry::ApplyResult::MinuteBox) {
        m_c.txtTime->setCursorPosition(0);
        m_c.txtTime2->clear();
        m_c.txtTime2->setFocus();
    } else if (r.refused == ScheduleEntry::ApplyResult::NoBox) {
        m_c.txtTime->setCursorPosition(0);
        m_data.selectTable(QStringLiteral("System"));
        m_data.edit();
        m_data.setField(QStringLiteral("Schedule"), r.schedule);
        m_data.update();
    }
    Dialogs::message(m_c.window, r.message, QString(), QMessageBox::Information);
}

void ScheduleControl::tmrSchedule_Timer()
{
    m_data.selectTable(QStringLiteral("System"));
    const QString schedule = m_data.field(QStringLiteral("Schedule")).toString();
    // Nothing happens unless the Scheduler reports this tick as due for the stored schedule.
    if (!m_scheduler.tick(schedule, Clock::now()))
        return;
    // A run or a dial under way is this day's run already.
    if (m_c.checking() || m_dial.isWaiting())
        return;
    const bool autoDial = m_c.chkDial->isChecked();
    if (autoDial) {
        // Controls are locked before dialling or checking. When ConnectionKind is empty,
        // DialAndCheck takes over and this tick returns without calling checkSites.
        m_c.lockControls(1);
        if (modDUN::ConnectionKind().isEmpty()) {
            m_dial.DialAndCheck(true);
            return;
        }
    }
    m_c.checkSites();
    // A run that did not take place (no site in the list) leaves the controls locked.
    if (autoDial && !m_c.cmdApply->isEnabled())
        m_c.lockControls(0);
}
