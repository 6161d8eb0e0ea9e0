#pragma once

#include <QByteArray>
#include <QString>

// Whether the computer is on line, and how: through a dial-up (modem) connection or a LAN.
// NetworkManager on the system bus answers; without it (a server, a container) the kernel's
// routing table does. Never fails, and never waits more than a second for an answer.
namespace modDUN {

enum ConnectionFlag
{
    Modem = 1,
    Lan = 2
};

// The flags of the current connection: Modem, Lan, or 0 when off line.
int ConnectionFlags();
bool ModemConnection();
bool LanConnection();
// "Modem", "LAN", or the empty text when off line.
QString ConnectionKind();

// The flags a routing table in the form of /proc/net/route gives: a default route over a
// ppp interface is a modem, any other default route a LAN.
int flagsFromRouteTable(const QByteArray& table);

// The routing table read when NetworkManager does not answer.
QString routeFile();
void setRouteFile(const QString& path);

} // namespace modDUN
