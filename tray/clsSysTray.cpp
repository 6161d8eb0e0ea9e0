/*
 * Wraps a QSystemTrayIcon for the main window: keeps the tip and icon, shows or hides the icon,
 * and turns activation reports into mouse codes that notify emits as signals. Each activation is
 * queued to the event loop before notify runs, and notify drops codes while one is being handled
 * or while a menu opened by popupMenu is up. A left double-click, with DefaultDblClk on and a
 * source window set, restores the window and removes the icon before LButtonDblClk is emitted.
 */
#include "tray/clsSysTray.h"

#include <QMenu>
#include <QPoint>
#include <QWidget>

namespace {
// A function-local static that tests set: -1 leaves the answer to Qt, 0 reports no tray and any
// positive value reports one.
int& availabilityOverride()
{
    static int value = -1;
    return value;
}
} // namespace

clsSysTray::clsSysTray(QObject* parent) : QObject(parent)
{
    connect(&m_tray, &QSystemTrayIcon::activated, this, &clsSysTray::onActivated);
}

bool clsSysTray::available()
{
    if (availabilityOverride() >= 0)
        return availabilityOverride() > 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void clsSysTray::setAvailableForTests(int value)
{
    availabilityOverride() = value;
}

void clsSysTray::setSourceWindow(QWidget* vData)
{
    m_source = vData;
}

void clsSysTray::ChangeToolTip(const QString& cNewTip)
{
    m_toolTip = cNewTip;
    // Only the shown tip is cut to TipLength characters; ToolTip still returns the full text.
    m_tray.setToolTip(cNewTip.left(TipLength));
    // While the window sits minimised in the tray its caption follows the tip.
    if (m_source && (m_source->windowState() & Qt::WindowMinimized))
        m_source->setWindowTitle(cNewTip);
}

void clsSysTray::ChangeIcon(const QIcon& toNewIcon)
{
    m_icon = toNewIcon;
    m_tray.setIcon(toNewIcon);
}

void clsSysTray::IconInSysTray()
{
    // The flag is set even without a tray, but the icon is shown only when one exists.
    m_present = true;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray.show();
}

bool clsSysTray::showMessage(const QString& title, const QString& text)
{
    // All three must hold: the icon was added, a tray exists and the icon is actually visible.
    if (!m_present || !QSystemTrayIcon::isSystemTrayAvailable() || !m_tray.isVisible())
        return false;
    m_tray.showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}

void clsSysTray::RemoveFromSysTray()
{
    m_present = false;
    m_tray.hide();
}

void clsSysTray::MinToSysTray()
{
    IconInSysTray();
    if (m_source)
        m_source->hide();
}

void clsSysTray::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Reasons other than the three below, such as a middle click, become MouseMove, which notify
    // ignores. LeftDown, RightDown and RightDoubleClick never come from here, only from direct
    // notify calls.
    int code = MouseMove;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        code = LeftUp;
        break;
    case QSystemTrayIcon::DoubleClick:
        code = LeftDoubleClick;
        break;
    case QSystemTrayIcon::Context:
        code = RightUp;
        break;
    default:
        break;
    }
    QMetaObject::invokeMethod(
        this, [this, code]() { notify(code); }, Qt::QueuedConnection);
}

void clsSysTray::popupMenu(QMenu* menu, const QPoint& pos)
{
    m_menuOpen = true;
    // The click that closes the menu may still be on its way to the icon: let it arrive and
    // be dropped before the icon listens again.
    connect(
        menu, &QMenu::aboutToHide, this,
        [this]() {
            // The reset is queued as well, so events posted before the menu hid still find
            // m_menuOpen true and are dropped. The single-shot connection keeps repeated popups of
            // one menu from stacking resets.
            QMetaObject::invokeMethod(
                this, [this]() { m_menuOpen = false; }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
    menu->popup(pos);
}

void clsSysTray::notify(int code)
{
    // m_busy drops a code arriving from inside a handler, for instance one that calls notify
    // again.
    if (m_busy || m_menuOpen)
        return;
    m_busy = true;
    switch (code) {
    case LeftDown:
        emit LButtonDown();
        break;
    case LeftUp:
        emit LButtonUp();
        break;
    case LeftDoubleClick:
        if (m_defaultDblClk && m_source) {
            // Clears only the minimised bit, so a maximised window comes back maximised.
            m_source->setWindowState(m_source->windowState() & ~Qt::WindowMinimized);
            RemoveFromSysTray();
            m_source->show();
        }
        emit LButtonDblClk();
        break;
    case RightDown:
        emit RButtonDown();
        break;
    case RightUp:
        emit RButtonUp();
        break;
    case RightDoubleClick:
        emit RButtonDblClk();
        break;
    default:
        break;
    }
    m_busy = false;
}
