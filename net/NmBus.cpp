/*
 * Wraps the few NetworkManager calls as blocking calls on the system bus that always come back
 * with a message: either the answer or one whose type is Error. property and properties read
 * through the standard Properties interface and give nullopt unless the answer has the expected
 * signature. dialUpProfiles lists the saved profiles, then asks for each profile's settings one
 * call at a time under one shared deadline, and keeps those that isDialUp accepts. Each call first
 * runs registerTypes, so that the nested settings map can be cast from any answer.
 */
#include "net/NmBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>

// Lets ProfileSettings be held in a QVariant, which qDBusRegisterMetaType needs before it can read
// a{sa{sv}} answers.
Q_DECLARE_METATYPE(NmBus::ProfileSettings)

namespace NmBus {
namespace {
// A manager with more profiles than this is not what a desktop has; the rest is not read.
constexpr int MaxProfiles = 500;

void registerTypes()
{
    // A function-local static is set up once, also across threads, so the type is registered only
    // on the first call.
    static const bool done = []() {
        qDBusRegisterMetaType<ProfileSettings>();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

bool isDialUpType(const QString& connectionType)
{
    return connectionType == QLatin1String("gsm") || connectionType == QLatin1String("cdma") ||
           connectionType == QLatin1String("pppoe") || connectionType == QLatin1String("bluetooth");
}

bool isDialUp(const ProfileSettings& settings)
{
    const QString type =
        settings.value(QStringLiteral("connection")).value(QStringLiteral("type")).toString();
    // A Bluetooth profile dials only when its bluetooth section's type is "dun"; any other
    // Bluetooth type counts as not dial-up.
    if (type == QLatin1String("bluetooth"))
        return settings.value(QStringLiteral("bluetooth"))
                   .value(QStringLiteral("type"))
                   .toString() == QLatin1String("dun");
    return isDialUpType(type);
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args, int timeoutMs)
{
    registerTypes();
    QDBusConnection bus = QDBusConnection::systemBus();
    QDBusMessage message =
        QDBusMessage::createMethodCall(QLatin1String(Service), path, interface, method);
    message.setArguments(args);
    // Without a bus, the error is made from the unsent message, so callers handle it exactly like
    // a failed call.
    if (!bus.isConnected())
        return message.createErrorReply(QDBusError::Disconnected,
                                        QStringLiteral("The system bus is not available."));
    return bus.call(message, QDBus::Block, timeoutMs);
}

bool answered(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool answeredAs(const QDBusMessage& reply, const char* signature)
{
    return answered(reply) && reply.signature() == QLatin1String(signature);
}

bool isGone(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
           name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name)
{
    const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (!answeredAs(reply, "v"))
        return std::nullopt;
    // The "v" signature was checked, so the only argument is a QDBusVariant.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> properties(const QString& path, const QString& interface)
{
    const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("GetAll"), {interface});
    if (!answeredAs(reply, "a{sv}"))
        return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

QStringList objectPaths(const QVariant& value)
{
    QStringList paths;
    QList<QDBusObjectPath> list;
    // An argument that has not yet been read must hold an object-path array; any other signature
    // gives an empty list, because casting it would be undefined.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("ao"))
            return paths;
        list = qdbus_cast<QList<QDBusObjectPath>>(argument);
    } else {
        list = value.value<QList<QDBusObjectPath>>();
    }
    for (const QDBusObjectPath& p : list)
        paths << p.path();
    return paths;
}

std::optional<QList<Profile>> dialUpProfiles()
{
    // The deadline starts before ListConnections, so that call also counts against the
    // ListingLimitMs total.
    const QDeadlineTimer deadline(ListingLimitMs);
    const QDBusMessage reply = call(QLatin1String(SettingsPath), QLatin1String(SettingsInterface),
                                    QStringLiteral("ListConnections"));
    if (!answeredAs(reply, "ao"))
        return std::nullopt;
    QList<Profile> profiles;
    // Only the first MaxProfiles paths are asked for their settings.
    const QStringList paths = objectPaths(reply.arguments().constFirst()).mid(0, MaxProfiles);
    for (const QString& path : paths) {
        // Once the shared time is spent, the whole listing fails rather than returning part of the
        // list.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return std::nullopt;
        // Each call waits for the smaller of the time left and AnswerLimitMs: with 400 ms left it
        // waits 400, with 2500 ms left it waits 1000.
        const QDBusMessage settingsReply =
            call(path, QLatin1String(ProfileInterface), QStringLiteral("GetSettings"), {},
                 int(qMin<qint64>(left, AnswerLimitMs)));
        // A profile that does not answer, or answers in another form, is skipped and the listing
        // goes on.
        if (!answeredAs(settingsReply, "a{sa{sv}}"))
            continue;
        const auto settings = qdbus_cast<ProfileSettings>(settingsReply.arguments().constFirst());
        if (!isDialUp(settings))
            continue;
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        profiles.append({path, connection.value(QStringLiteral("id")).toString(),
                         connection.value(QStringLiteral("type")).toString()});
    }
    return profiles;
}

QString quoted(const QString& text, int maxLength)
{
    const QString line = text.simplified();
    // The text is folded to one line first: "  a\n b " becomes "a b". With maxLength 3, "abcdef"
    // becomes "abc...", so the result can be up to maxLength + 3 characters long.
    return line.size() > maxLength ? line.left(maxLength) + QStringLiteral("...") : line;
}

} // namespace NmBus
