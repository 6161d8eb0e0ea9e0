/*
 * Tells whether the computer is on line and how, as the Modem and Lan bit flags. NetworkManager's
 * State and PrimaryConnectionType are asked first; only when its properties cannot be read or lack
 * State is the kernel routing table parsed instead. The table's path is kept in a function-local
 * static that setRouteFile can replace, for example with a file holding sample routes.
 */
#include "net/modDUN.h"

#include "net/NmBus.h"

#include <QFile>
#include <optional>

namespace modDUN {
namespace {
constexpr const char* KernelRouteFile = "/proc/net/route";
// A routing table of thousands of routes still fits; anything beyond is not read.
constexpr qint64 MaxRouteFileBytes = 1024 * 1024;
constexpr unsigned RouteUp = 0x1;

QString& routeFilePath()
{
    // Initialised on first use; a path set through setRouteFile holds for the rest of the process.
    static QString path = QLatin1String(KernelRouteFile);
    return path;
}

std::optional<int> flagsFromNetworkManager()
{
    const auto props = NmBus::properties(QLatin1String(NmBus::ManagerPath),
                                         QLatin1String(NmBus::ManagerInterface));
    if (!props || !props->contains(QStringLiteral("State")))
        return std::nullopt;
    // Below ConnectedSite counts as off line; when on line exactly one flag is returned, chosen by
    // the primary connection's type.
    if (props->value(QStringLiteral("State")).toUInt() < NmBus::ConnectedSite)
        return 0;
    return NmBus::isDialUpType(props->value(QStringLiteral("PrimaryConnectionType")).toString())
               ? Modem
               : Lan;
}

int flagsFromRoutes()
{
    QFile file(routeFilePath());
    // An unreadable table counts as off line, never as a failure.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return flagsFromRouteTable(file.read(MaxRouteFileBytes));
}
} // namespace

int flagsFromRouteTable(const QByteArray& table)
{
    int flags = 0;
    const QList<QByteArray> lines = table.split('\n');
    // The first line names the columns.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // simplified collapses runs of tabs and spaces, so the columns split on single spaces.
        const QList<QByteArray> columns = lines.at(i).simplified().split(' ');
        if (columns.size() < 8)
            continue;
        bool ok = false;
        const unsigned routeFlags = columns.at(3).toUInt(&ok, 16);
        // A default route has destination (column 1) and mask (column 7) both zero.
        const bool isDefault = columns.at(1) == "00000000" && columns.at(7) == "00000000";
        if (!ok || !isDefault || !(routeFlags & RouteUp))
            continue;
        // A ppp0 default route gives Modem and an eth0 one Lan; both present give 3.
        flags |= columns.at(0).startsWith("ppp") ? Modem : Lan;
    }
    return flags;
}

int ConnectionFlags()
{
    // An answer of 0 (off line) from the manager still holds a value and is returned; the table is
    // read only when the optional is empty.
    if (const auto flags = flagsFromNetworkManager())
        return *flags;
    return flagsFromRoutes();
}

bool ModemConnection()
{
    return ConnectionFlags() & Modem;
}

bool LanConnection()
{
    return ConnectionFlags() & Lan;
}

QString ConnectionKind()
{
    // One question for both answers: each may take up to a second.
    const int flags = ConnectionFlags();
    if (flags & Modem)
        return QStringLiteral("Modem");
    if (flags & Lan)
        return QStringLiteral("LAN");
    return QString();
}

QString routeFile()
{
    return routeFilePath();
}

void setRouteFile(const QString& path)
{
    // An empty path restores the kernel's table.
    routeFilePath() = path.isEmpty() ? QString::fromLatin1(KernelRouteFile) : path;
}

} // namespace modDUN
