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

QString DesktopNotifier::escaped(const QString& text)
{
    QString body = text;
    return body.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

bool DesktopNotifier::showInTray(const QString& title, const QString& text)
{
    // The balloon the icon draws itself shows plain text. Only without a notification service
    // does a message come here, so the icon has none to hand it on to as markup.
    return m_tray && m_tray->showMessage(title, text);
}

void DesktopNotifier::show(const QString& title, const QString& text, const Done& shown)
{
    const Done done = shown ? shown : [](bool) {};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(showInTray(title, text));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QLatin1String(SettingsKeys::Application) << 0u << QString() << title << escaped(text)
         << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QPointer<clsSysTray> tray = m_tray;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [title, text, tray, done](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         const QDBusMessage reply = answer->reply();
                         // A service that accepted the message answers with its number.
                         if (reply.type() == QDBusMessage::ReplyMessage &&
                             reply.signature() == QLatin1String("u")) {
                             done(true);
                             return;
                         }
                         qWarning("Desktop notification \"%s\" not shown: %s", qPrintable(title),
                                  qPrintable(reply.errorMessage().left(200)));
                         done(tray && tray->showMessage(title, text));
                     });
}
