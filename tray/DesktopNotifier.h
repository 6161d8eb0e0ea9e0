#pragma once

#include <QPointer>
#include <QString>

class clsSysTray;

// Tells the user something without stopping them: the tray icon's message while the icon is
// in a notification area, the desktop's notification service otherwise.
class DesktopNotifier
{
public:
    explicit DesktopNotifier(clsSysTray* tray = nullptr);

    // False when neither the icon nor a notification service took the message.
    bool show(const QString& title, const QString& text);

    // Sends the message to org.freedesktop.Notifications on the session bus without waiting
    // for the answer; false when there is no session bus.
    static bool notifyOverDBus(const QString& title, const QString& text);

private:
    QPointer<clsSysTray> m_tray;
};
