#pragma once

#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The few NetworkManager calls the program makes, on the system bus. Every call has a short
// answer limit, so that a manager that hangs cannot hold the window up.
namespace NmBus {

inline const char* Service = "org.freedesktop.NetworkManager";
inline const char* ManagerPath = "/org/freedesktop/NetworkManager";
inline const char* ManagerInterface = "org.freedesktop.NetworkManager";
inline const char* SettingsPath = "/org/freedesktop/NetworkManager/Settings";
inline const char* SettingsInterface = "org.freedesktop.NetworkManager.Settings";
inline const char* ProfileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
inline const char* ActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";

// A call that does not answer within this time counts as no NetworkManager.
constexpr int AnswerLimitMs = 1000;
// Listing the profiles takes one call for each: all of them together get this long.
constexpr int ListingLimitMs = 3000;

// NM_STATE_CONNECTED_SITE: below it the computer is off line.
constexpr uint ConnectedSite = 60;

enum ActiveState : uint
{
    Activating = 1,
    Activated = 2,
    Deactivating = 3,
    Deactivated = 4
};

using ProfileSettings = QMap<QString, QVariantMap>;

// The profile types that dial: mobile broadband, PPP over Ethernet, Bluetooth dial-up.
bool isDialUpType(const QString& connectionType);
bool isDialUp(const ProfileSettings& settings);

// The answer of a call, or an error message whose type is Error.
QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args = {}, int timeoutMs = AnswerLimitMs);
bool answered(const QDBusMessage& reply);
// An answer that carries exactly the arguments of the D-Bus signature given ("ao", "o",
// "a{sv}" ...). A manager that answers something else is treated like one that does not
// answer: casting a mismatched argument is undefined.
bool answeredAs(const QDBusMessage& reply, const char* signature);
// A failed call whose object or service is gone (as opposed to one that took too long).
bool isGone(const QDBusMessage& reply);

std::optional<QVariant> property(const QString& path, const QString& interface,
                                 const QString& name);
std::optional<QVariantMap> properties(const QString& path, const QString& interface);
QStringList objectPaths(const QVariant& value);

struct Profile
{
    QString path;
    QString id;
    QString type;
};
// The dial-up profiles, in the manager's order; a profile whose settings come in another form
// is left out. Nullopt when the manager does not answer, or not within ListingLimitMs.
std::optional<QList<Profile>> dialUpProfiles();

// A short, single-line form of a text from outside, for messages.
QString quoted(const QString& text, int maxLength = 60);

} // namespace NmBus
