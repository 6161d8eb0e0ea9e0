/*
 * Shows a message through the freedesktop Notifications service on the session D-Bus, and falls
 * back to the tray balloon callback. The fallback is used when there is no bus connection or when
 * the service's reply is not a message number. The Notify call is asynchronous: a watcher's
 * finished handler reports the result through Done and deletes the watcher. Only the text sent to
 * the service is escaped; the balloon gets it unchanged.
 */
#include "tray/DesktopNotifier.h"

#include "base/SettingsKeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(Balloon balloon) : m_balloon(std::move(balloon)) {}

QString DesktopNotifier::escaped(const QString& text)
{
    // A copy is needed because replace works in place. '&' goes first so that the entities added
    // later are not escaped again: "a<b & c" becomes "a&lt;b &amp; c".
    QString body = text;
    return body.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

void DesktopNotifier::show(const QString& title, const QString& text, const Done& shown)
{
    const Done done = shown ? shown : [](bool) {};
    // The balloon the icon draws itself shows plain text. Only without a notification service
    // does a message go there, so the icon has none to hand it on to as markup.
    const Balloon balloon =
        m_balloon ? m_balloon : [](const QString&, const QString&) { return false; };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(balloon(title, text));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The Notify arguments are the application name, replaces_id 0 for a new notification, no
    // icon, summary, body, no actions, no hints, and expire timeout -1 for the server's default.
    call << QLatin1String(SettingsKeys::Application) << 0u << QString() << title << escaped(text)
         << QStringList() << QVariantMap() << -1;
    // The watcher has no parent; the finished handler deletes it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [title, text, balloon, done](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         const QDBusMessage reply = answer->reply();
                         // A service that accepted the message answers with its number.
                         if (reply.type() == QDBusMessage::ReplyMessage &&
                             reply.signature() == QLatin1String("u")) {
                             done(true);
                             return;
                         }
                         // The service's error text is cut to 200 characters for the log.
                         qWarning("Desktop notification \"%s\" not shown: %s", qPrintable(title),
                                  qPrintable(reply.errorMessage().left(200)));
                         done(balloon(title, text));
                     });
}
