#include "tray/DesktopNotifier.h"

#include "base/SettingsKeys.h"
#include "tray/clsSysTray.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QWidget>

DesktopNotifier::DesktopNotifier(clsSysTray* tray) : m_tray(tray) {}

bool DesktopNotifier::show(const QString& title, const QString& text)
{
    if (m_tray && m_tray->showMessage(title, text))
        return true;
    return notifyOverDBus(title, text);
}

bool DesktopNotifier::notifyOverDBus(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Servers may read the body as markup; site names are plain text.
    QString body = text;
    body.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    call << QLatin1String(SettingsKeys::Application) << 0u << QString() << title << body
         << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [title](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             qWarning("Desktop notification \"%s\" not shown: %s",
                                      qPrintable(title), qPrintable(done->error().message()));
                         done->deleteLater();
                     });
    return true;
}
