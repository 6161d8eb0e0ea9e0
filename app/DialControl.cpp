/*
 * Drives the dial-up side of a check run. It keeps the dial checkbox, the schedule widgets and the
 * System table's ISPChecked, Discon and ISP fields in step, and it dials through ickNetDial.
 * DialAndCheck sets the waiting state and starts both the modem timer and a deadline. Then
 * ickNetDial1_Connected or deadlinePassed ends the wait through endWait, and only the first to
 * come acts, because each returns when nothing is awaited. The connected handler starts the check
 * through the Controls given at construction, and the handle it stores is kept until hangUp spends
 * it.
 */
#include "app/DialControl.h"

#include "app/frmPhoneBook.h"
#include "base/Failure.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "net/ickNetDial.h"
#include "net/modDUN.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

namespace {
constexpr int DefaultTimeoutSeconds = 180;
// A day: anything longer is surely a typing error in the setting.
constexpr int MaxTimeoutSeconds = 86400;
} // namespace

DialControl::DialControl(const Controls& controls, DataControl& data, ickNetDial& dial,
                         QObject* parent)
    : QObject(parent), m_c(controls), m_data(data), m_dial(dial), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, &DialControl::deadlinePassed);
}

int DialControl::timeoutSeconds()
{
    bool ok = false;
    const int seconds =
        AppSettings::value(QLatin1String(SettingsKeys::DialTimeoutSeconds), DefaultTimeoutSeconds)
            .toInt(&ok);
    // An unreadable, zero or negative setting falls back to 180 seconds, and a large one is
    // capped: 100000 becomes 86400.
    return ok && seconds > 0 ? qMin(seconds, MaxTimeoutSeconds) : DefaultTimeoutSeconds;
}

void DialControl::enableSchedule(bool on)
{
    for (QWidget* w : std::as_const(m_c.schedule))
        w->setEnabled(on);
}

// Selects System on every write, so a value never lands in whichever table was selected last.
void DialControl::store(const QString& field, const QString& value)
{
    m_data.selectTable(QStringLiteral("System"));
    m_data.edit();
    m_data.setField(field, value);
    m_data.update();
}

QString DialControl::tag() const
{
    return m_c.chkDial->property("tag").toString();
}

void DialControl::setTag(const QString& tag)
{
    m_c.chkDial->setProperty("tag", tag);
}

// A chosen entry sets the tag to False, which keeps chkDial_Click from asking for an entry and the
// disconnect question again. When the box is already checked, setChecked(true) would change
// nothing, so the click handler is called directly.
void DialControl::restore(StoredPreferences::Connection connection, bool entryChosen)
{
    switch (connection) {
    case StoredPreferences::Connection::Lan:
        enableSchedule(true);
        setTag(QStringLiteral("False"));
        break;
    case StoredPreferences::Connection::None:
        enableSchedule(false);
        break;
    case StoredPreferences::Connection::Dial:
        if (entryChosen)
            setTag(QStringLiteral("False"));
        if (m_c.chkDial->isChecked())
            chkDial_Click();
        else
            m_c.chkDial->setChecked(true);
        break;
    }
}

void DialControl::chkDial_Click()
{
    m_data.selectTable(QStringLiteral("System"));
    if (modDUN::ConnectionKind() == QLatin1String("LAN")) {
        // On a LAN there is nothing to dial: the box cannot stay checked.
        store(QStringLiteral("ISPChecked"), QStringLiteral("LAN"));
        enableSchedule(true);
        m_c.chkDial->setChecked(false);
        setTag(QString());
        return;
    }
    if (m_c.chkDial->isChecked()) {
        enableSchedule(true);
        store(QStringLiteral("ISPChecked"), QStringLiteral("yes"));
        // Only a tag other than False asks for an entry and the disconnect answer. The tag is then
        // cleared, so the next check of the box asks again.
        if (tag() != QLatin1String("False")) {
            chooseEntry();
            const auto answer = Dialogs::message(
                m_c.window,
                QStringLiteral("Automatically disconnect after retrieving information?"), QString(),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
            store(QStringLiteral("Discon"),
                  answer == QMessageBox::Yes ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        setTag(QString());
    } else {
        enableSchedule(false);
        store(QStringLiteral("ISPChecked"), QStringLiteral("no"));
    }
}

QString DialControl::chooseEntry()
{
    // The scope guard clears m_choosing on every way out of this method, an exception included.
    m_choosing = true;
    const auto done = qScopeGuard([this]() { m_choosing = false; });
    frmPhoneBook book(m_data, m_c.window);
    const QMetaObject::Connection entries =
        connect(&m_dial, &ickNetDial::Entry, &book, &frmPhoneBook::addEntry);
    // Listing the entries fills the book through the Entry signal. The connection is dropped right
    // after, so Entry reports arriving later do not reach the book.
    m_dial.setAction(ickNetDial::ListEntries);
    disconnect(entries);
    book.exec();
    return book.chosen();
}

void DialControl::DialAndCheck(bool lockedByScheduler)
{
    // One dial at a time: a request while the chooser is open or the program waits for a
    // connection is ignored.
    if (isWaiting())
        return;
    m_data.selectTable(QStringLiteral("System"));
    QString isp = m_data.field(QStringLiteral("ISP")).toString();
    if (isp.isEmpty()) {
        isp = chooseEntry();
        if (isp.isEmpty()) {
            // Nothing to dial.
            if (lockedByScheduler)
                m_c.releaseControls();
            return;
        }
    }
    m_waiting = true;
    m_locked = lockedByScheduler;
    m_c.Frame1->setEnabled(false);
    m_dial.setEntry(isp);
    // A failure to dial only shows its text. The modem timer and the deadline still start, and the
    // deadline then ends the wait.
    try {
        m_dial.setAction(ickNetDial::Dial);
    } catch (const Failure& e) {
        m_c.statusPanel1->setText(e.description());
    }
    m_c.tmrModem->start();
    // Seconds are turned into milliseconds: at most 86400 × 1000, which fits in an int.
    m_deadline->start(timeoutSeconds() * 1000);
}

void DialControl::ickNetDial1_DialStatus(const QString& a, const QString& b)
{
    const QString text = a + QStringLiteral(": ") + b;
    m_c.statusPanel1->setText(text);
    if (m_c.trayTip)
        m_c.trayTip(text);
}

void DialControl::ickNetDial1_Connected(qint32 handle)
{
    // A report that comes when nothing is awaited starts nothing.
    if (handle == 0 || !m_waiting)
        return;
    m_handle = handle;
    // Copied first because endWait clears m_locked.
    const bool locked = m_locked;
    // The poll stops before the run, so that no further report can start a second run.
    endWait();
    m_c.checkSites();
    m_c.Frame1->setEnabled(true);
    // A run releases the controls at its end; with no site in the list none took place.
    if (locked && !m_c.chkDial->isEnabled())
        m_c.releaseControls();
}

void DialControl::endWait()
{
    m_c.tmrModem->stop();
    m_deadline->stop();
    m_waiting = false;
    m_locked = false;
}

void DialControl::deadlinePassed()
{
    if (!m_waiting)
        return;
    const bool locked = m_locked;
    endWait();
    m_c.Frame1->setEnabled(true);
    if (locked)
        m_c.releaseControls();
    // timeoutSeconds is read again here, so a setting changed during the wait shows its new value
    // rather than the one the deadline used.
    const QString text = QStringLiteral("The dial-up connection did not come up within %1 seconds.")
                             .arg(timeoutSeconds());
    m_c.statusPanel1->setText(text);
    if (m_c.trayTip)
        m_c.trayTip(text);
}

QString DialControl::hangUp()
{
    // m_handle is still 0 when no connection was reported, and 0 is then passed to the dial as it
    // is.
    m_dial.setHandle(m_handle);
    // The handle is spent either way: a connection that could not be ended is not retried.
    m_handle = 0;
    try {
        m_dial.setAction(ickNetDial::HangUp);
    } catch (const Failure& e) {
        return e.description();
    }
    return QString();
}
