/*
 * Runs python3-dbusmock on the session bus as the notification service, in one of two forms. The
 * first uses the notification_daemon template and logs every call to m_log. The second is a bare
 * object whose Notify raises a Refused error. forgetSeen records the log's current size, and
 * notifications reads only what came after it, keeping the message text of each Notify sent under
 * the monitor's app name. start waits for the name to be owned, and stop waits for it to be
 * released, so tests can switch forms one after another.
 */
#include "NotificationDaemon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
const char* Service = "org.freedesktop.Notifications";
const char* Path = "/org/freedesktop/Notifications";

bool registered()
{
    // Without a bus connection the interface is null, which counts as the name not being
    // registered.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QLatin1String(Service));
}

// Waits until the name is owned or free.
bool waitForName(bool owned)
{
    // Polls every 50 ms for up to 20 s.
    const QDeadlineTimer deadline(20000);
    while (registered() != owned) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
} // namespace

bool NotificationDaemon::start(bool refusing)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        m_error = QStringLiteral("no session bus: run the test under dbus-run-session");
        return false;
    }
    const QString service = QLatin1String(Service);
    const QString path = QLatin1String(Path);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The refusing form gives dbusmock a name, path and interface, with no template and no log.
    m_process.start(
        QStringLiteral("/usr/bin/python3"),
        refusing ? QStringList{"-m", "dbusmock", service, path, service}
                 : QStringList{"-m", "dbusmock", "--template", "notification_daemon", "-l", m_log});
    if (!m_process.waitForStarted() || !waitForName(true)) {
        m_error =
            QStringLiteral("the notification daemon did not start: ") + m_process.errorString();
        return false;
    }
    // Marks the log's current end, so notifications ignores calls logged before this start.
    forgetSeen();
    if (!refusing)
        return true;
    QDBusMessage add = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
    // AddMethod takes the interface, the method name, the input and output signatures, and Python
    // code. That code makes every Notify call answer with the Refused error.
    add << service << QStringLiteral("Notify") << QStringLiteral("susssasa{sv}i")
        << QStringLiteral("u")
        << QStringLiteral("raise dbus.exceptions.DBusException('no', "
                          "name='org.freedesktop.Notifications.Error.Refused')");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(add);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QStringLiteral("the refusing daemon cannot be set up: ") + reply.errorMessage();
        return false;
    }
    return true;
}

void NotificationDaemon::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished();
    waitForName(false);
}

void NotificationDaemon::forgetSeen()
{
    // A missing log has size 0, so reading then starts at the beginning.
    m_logStart = QFileInfo(m_log).size();
}

QStringList NotificationDaemon::notifications() const
{
    // The service answers calls in order: once this is answered, every Notify before it is
    // in the log.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QLatin1String(Service), QLatin1String(Path), QLatin1String(Service),
        QStringLiteral("GetServerInformation")));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("no answer: ") + reply.errorMessage()};
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("no log")};
    log.seek(m_logStart);
    // Only Notify calls with this app name, replaces_id 0 and an empty icon are matched.
    const QLatin1String call(" Notify \"Tarvo Cobalt Monitor\" 0 \"\" ");
    const QLatin1String end(" [] {} -1");
    // A message of several lines is logged on as many lines.
    const QString text = QString::fromUtf8(log.readAll());
    QStringList seen;
    // Each match is followed by the summary and body, up to the fixed ending of empty actions,
    // empty hints and timeout -1.
    for (qsizetype at = text.indexOf(call); at >= 0; at = text.indexOf(call, at)) {
        at += call.size();
        // Without a matching ending, the negative length makes mid take the rest of the log.
        seen << text.mid(at, text.indexOf(end, at) - at);
    }
    return seen;
}
