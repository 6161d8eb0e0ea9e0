/*
 * Drives NetworkManager over the system bus to list, dial, poll and hang up dial-up profiles,
 * chosen through setAction's action number. dial finds the profile whose id equals the entry,
 * activates it and keeps the awaited dial in the m_dial* fields. poll then reads that active
 * connection's State until it is up, ended or gone, or, once it has failed, looks for the same
 * profile brought up some other way. Each connection dialled or adopted gets a handle from an
 * increasing counter, kept in m_connections for hangUp. poll does nothing until a dial has set
 * m_dialEntry.
 */
#include "net/ickNetDial.h"

#include "base/Failure.h"
#include "net/NmBus.h"

#include <QDBusObjectPath>

namespace {
// Shared by dial and pollActive, so report sees identical text and sends it only once while the
// connection is still activating.
const char* Connecting = "Connecting ...";
const char* ConnectedText = "Connected";

// Activation answers after the manager has checked the profile, which can take a moment
// longer than a property read.
constexpr int ActivateLimitMs = 5000;
} // namespace

ickNetDial::ickNetDial(QObject* parent) : QObject(parent) {}

void ickNetDial::setAction(int action)
{
    // Any other action number is ignored without an error.
    switch (action) {
    case Dial:
        dial();
        break;
    case HangUp:
        hangUp();
        break;
    case ListEntries:
        listEntries();
        break;
    case Poll:
        poll();
        break;
    default:
        break;
    }
}

void ickNetDial::listEntries()
{
    const auto profiles = NmBus::dialUpProfiles();
    // A manager that does not answer makes the listing report nothing, where dial throws instead.
    if (!profiles)
        return;
    for (const NmBus::Profile& p : *profiles)
        if (!p.id.isEmpty())
            emit Entry(p.id);
}

void ickNetDial::dial()
{
    const QString name = m_entry;
    const auto profiles = NmBus::dialUpProfiles();
    if (!profiles)
        throw Failure(QStringLiteral("NetworkManager does not answer, so \"%1\" cannot be dialled.")
                          .arg(NmBus::quoted(name)));
    QString profile;
    // The first profile whose id matches wins; later profiles with the same id are never dialled.
    for (const NmBus::Profile& p : *profiles)
        if (p.id == name) {
            profile = p.path;
            break;
        }
    if (profile.isEmpty())
        throw Failure(
            QStringLiteral("No dial-up connection named \"%1\" is set up on this computer.")
                .arg(NmBus::quoted(name)));

    // The two "/" paths leave the choice of device and specific object to the manager; the wait is
    // raised to ActivateLimitMs.
    const QDBusMessage reply =
        NmBus::call(QLatin1String(NmBus::ManagerPath), QLatin1String(NmBus::ManagerInterface),
                    QStringLiteral("ActivateConnection"),
                    {QVariant::fromValue(QDBusObjectPath(profile)),
                     QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))),
                     QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
                    ActivateLimitMs);
    // Success needs a reply carrying one object path; a reply of another shape and an error reply
    // give different failure texts.
    if (!NmBus::answeredAs(reply, "o"))
        throw Failure(QStringLiteral("Dialling \"%1\" failed: %2")
                          .arg(NmBus::quoted(name),
                               NmBus::answered(reply)
                                   ? QStringLiteral("NetworkManager answered in an unknown form")
                                   : NmBus::quoted(reply.errorMessage(), 120)));
    // A new dial replaces the awaited one, but the earlier dial's handle stays in m_connections,
    // so it can still be hung up.
    m_dialEntry = name;
    m_dialProfile = profile;
    m_dialPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    m_dialHandle = remember(m_dialPath);
    // Cleared so "Connecting ..." is sent even when the previous dial's last report was the same
    // text.
    m_lastStatus.clear();
    report(QLatin1String(Connecting));
}

qint32 ickNetDial::remember(const QString& activePath)
{
    // Handles start at 1, so 0 never names a connection, which is what hangUp treats as nothing
    // dialled.
    const qint32 handle = m_nextHandle++;
    m_connections.insert(handle, activePath);
    return handle;
}

void ickNetDial::report(const QString& b)
{
    // Repeated polls with no change send nothing: three polls that see "Connecting ..." emit
    // DialStatus once.
    if (b == m_lastStatus)
        return;
    m_lastStatus = b;
    emit DialStatus(m_dialEntry, b);
}

void ickNetDial::poll()
{
    // Nothing is awaited before the first dial or after the awaited dial was hung up.
    if (m_dialEntry.isEmpty())
        return;
    // An empty path means the dial failed; then only an activation of the same profile by other
    // means can still count.
    if (m_dialPath.isEmpty())
        adoptActiveProfile();
    else
        pollActive();
}

void ickNetDial::pollActive()
{
    const QDBusMessage reply = NmBus::call(
        m_dialPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QLatin1String(NmBus::ActiveInterface), QStringLiteral("State")});
    // Only a reply naming the object as gone counts as a failure; other unanswered calls leave the
    // state as it was.
    if (!NmBus::answered(reply)) {
        // A slow answer says nothing; a vanished connection is a failed dial.
        if (!NmBus::isGone(reply))
            return;
        // The handle is dropped, so a later hangUp with it throws, and clearing the path switches
        // poll over to adoptActiveProfile.
        m_connections.remove(m_dialHandle);
        m_dialPath.clear();
        report(QStringLiteral("Dial failed: the connection did not come up"));
        return;
    }
    if (!NmBus::answeredAs(reply, "v"))
        return;
    const uint state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    // Connected is emitted on every poll that finds the connection up, while DialStatus stays
    // quiet after the first "Connected".
    if (state == NmBus::Activated) {
        report(QLatin1String(ConnectedText));
        emit Connected(m_dialHandle);
    } else if (state == NmBus::Deactivating || state == NmBus::Deactivated) {
        m_connections.remove(m_dialHandle);
        m_dialPath.clear();
        report(QStringLiteral("Dial failed: the connection was ended before it came up"));
    } else {
        report(QLatin1String(Connecting));
    }
}

void ickNetDial::adoptActiveProfile()
{
    // After a failed dial the entry may still come up, for example when the user connects it
    // by other means: that connection counts as the dial's.
    const auto active =
        NmBus::property(QLatin1String(NmBus::ManagerPath), QLatin1String(NmBus::ManagerInterface),
                        QStringLiteral("ActiveConnections"));
    if (!active)
        return;
    // The first active connection of the dialled profile that is Activated is adopted with a fresh
    // handle; its path makes the next poll use pollActive again.
    for (const QString& path : NmBus::objectPaths(*active)) {
        const auto props = NmBus::properties(path, QLatin1String(NmBus::ActiveInterface));
        if (!props)
            continue;
        const QString profile =
            props->value(QStringLiteral("Connection")).value<QDBusObjectPath>().path();
        if (profile != m_dialProfile ||
            props->value(QStringLiteral("State")).toUInt() != NmBus::Activated)
            continue;
        m_dialPath = path;
        m_dialHandle = remember(path);
        report(QLatin1String(ConnectedText));
        emit Connected(m_dialHandle);
        return;
    }
}

void ickNetDial::hangUp()
{
    // The handle given through setHandle, not the one of the awaited dial.
    const qint32 handle = m_handle;
    if (handle == 0)
        return;
    // A handle that was never given out, or that was removed after a failure or an earlier
    // hang-up, throws.
    const auto it = m_connections.constFind(handle);
    if (it == m_connections.constEnd())
        throw Failure(QStringLiteral("No dialled connection has the handle %1.").arg(handle));
    const QDBusMessage reply = NmBus::call(
        QLatin1String(NmBus::ManagerPath), QLatin1String(NmBus::ManagerInterface),
        QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(it.value()))});
    // A connection that has ended already needs no hanging up.
    if (!NmBus::answered(reply) &&
        reply.errorName() != QLatin1String("org.freedesktop.NetworkManager.ConnectionNotActive"))
        throw Failure(
            QStringLiteral("Hanging up failed: %1").arg(NmBus::quoted(reply.errorMessage(), 120)));
    // Reached both after a deactivation and when the manager said the connection was no longer
    // active.
    m_connections.remove(handle);
    // Hanging up the awaited dial also stops poll, which returns while m_dialEntry is empty.
    if (handle == m_dialHandle) {
        m_dialEntry.clear();
        m_dialProfile.clear();
        m_dialPath.clear();
        m_dialHandle = 0;
    }
}
