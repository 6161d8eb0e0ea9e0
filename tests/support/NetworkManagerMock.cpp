/*
 * Runs python3-dbusmock with the NetworkManager template as a child process on the private session
 * bus of dbus-run-session, which prepareBus makes the test's system bus. start waits for the
 * service name to appear, and stop waits for it to leave, so consecutive tests do not see a stale
 * owner. The setters call the mock's control interface at /org/freedesktop through mockCall. A
 * failed reply there records a test failure. The getters read NetworkManager's manager properties
 * through the standard Properties.Get call. The process-wide prepared flag gates start.
 */
#include "NetworkManagerMock.h"

#include "net/NmBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>

namespace {
// A function-local static gives one flag for the whole process, shared by every mock instance.
bool& prepared()
{
    static bool value = false;
    return value;
}

const char* MockPath = "/org/freedesktop";
const char* MockInterface = "org.freedesktop.DBus.Mock";
} // namespace

bool NetworkManagerMock::prepareBus()
{
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (session.isEmpty())
        return false;
    // Qt's systemBus() connects to DBUS_SYSTEM_BUS_ADDRESS when set. This only takes effect if no
    // system bus connection has been made yet.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", session);
    prepared() = true;
    return true;
}

bool NetworkManagerMock::busPrepared()
{
    return prepared();
}

NetworkManagerMock::~NetworkManagerMock()
{
    stop();
}

bool NetworkManagerMock::start()
{
    if (!prepared()) {
        m_error = QStringLiteral("no private bus: run the test under dbus-run-session");
        return false;
    }
    const QString source = qEnvironmentVariable("TARVO_SOURCE_DIR");
    const QString tmpl = QDir(source).filePath(QStringLiteral("tests/net/networkmanager_mock.py"));
    // The mock's stderr reaches the test log directly. Its stdout is kept, so an early exit can
    // report it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), tmpl});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("python3 does not start: ") + m_process.errorString();
        return false;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    // Polls every 20 ms for up to 15 s. qWait keeps the event loop running while waiting.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (bus.interface()->isServiceRegistered(QLatin1String(NmBus::Service)))
            return true;
        // A process that ended means the name will never appear, so this fails at once instead of
        // waiting out the deadline.
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the mock ended at once (is python3-dbusmock installed?): ") +
                      QString::fromLocal8Bit(m_process.readAllStandardOutput());
            return false;
        }
        QTest::qWait(20);
    }
    m_error = QStringLiteral("the mock did not appear on the bus");
    return false;
}

void NetworkManagerMock::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first, then kills after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    // The name leaves the bus a moment after the process.
    QDBusConnection bus = QDBusConnection::systemBus();
    const QDeadlineTimer deadline(5000);
    // Waits up to 5 s for the name to be released, so a following start does not mistake the old
    // owner for the new mock.
    while (!deadline.hasExpired() &&
           bus.interface()->isServiceRegistered(QLatin1String(NmBus::Service)))
        QTest::qWait(20);
}

QVariant NetworkManagerMock::mockCall(const QString& method, const QVariantList& args, bool wait)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QLatin1String(NmBus::Service), QLatin1String(MockPath),
                                       QLatin1String(MockInterface), method);
    message.setArguments(args);
    QDBusConnection bus = QDBusConnection::systemBus();
    // Used by freeze. The call returns at once without waiting for any reply, and the result is an
    // empty QVariant.
    if (!wait) {
        bus.send(message);
        return {};
    }
    const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // qFail records the failure but does not leave the caller. The empty QVariant returned
        // makes addProfile and addOddProfile return an empty path.
        QTest::qFail(
            qPrintable(QStringLiteral("mock call %1 failed: %2").arg(method, reply.errorMessage())),
            __FILE__, __LINE__);
        return {};
    }
    // The first reply argument, or an empty QVariant for methods that return nothing.
    return reply.arguments().value(0);
}

QString NetworkManagerMock::addProfile(const QString& id, const QString& type)
{
    return mockCall(QStringLiteral("AddProfile"), {id, type}).value<QDBusObjectPath>().path();
}

QString NetworkManagerMock::addOddProfile(const QString& id, const QString& form, double seconds)
{
    return mockCall(QStringLiteral("AddOddProfile"), {id, form, seconds})
        .value<QDBusObjectPath>()
        .path();
}

void NetworkManagerMock::setState(uint state)
{
    mockCall(QStringLiteral("SetState"), {state});
}

void NetworkManagerMock::setOnline(const QString& type)
{
    mockCall(QStringLiteral("SetOnline"), {type});
}

void NetworkManagerMock::setActivation(const QString& mode, uint delayMs)
{
    mockCall(QStringLiteral("SetActivation"), {mode, delayMs});
}

void NetworkManagerMock::freeze(double seconds)
{
    // Sent without waiting, so the test can go on while the mock is silent.
    mockCall(QStringLiteral("Freeze"), {seconds}, false);
}

QVariant NetworkManagerMock::managerProperty(const QString& name) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QLatin1String(NmBus::Service), QLatin1String(NmBus::ManagerPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({QLatin1String(NmBus::ManagerInterface), name});
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, 10000);
    // A failed or empty reply gives an invalid QVariant, so state() then returns 0 and
    // primaryConnectionType() returns "".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a D-Bus variant, which is unwrapped here.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QStringList NetworkManagerMock::activeConnections() const
{
    return NmBus::objectPaths(managerProperty(QStringLiteral("ActiveConnections")));
}

uint NetworkManagerMock::state() const
{
    return managerProperty(QStringLiteral("State")).toUInt();
}

QString NetworkManagerMock::primaryConnectionType() const
{
    return managerProperty(QStringLiteral("PrimaryConnectionType")).toString();
}
