#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Reads values that live outside the database. On Linux the "registry" is the settings file
// of the key: "software\<organisation>\<application>" in the system or user scope.
namespace ModRegistry {

enum Hive
{
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE
};

// A string, a 32-bit number or bytes; empty for a missing key or value or any other kind.
// Any other error is reported (text "Error: n. description", title "RegistryGetKeyValue")
// and gives empty too.
QVariant RegistryGetKeyValue(Hive hive, const QString& keyPath, const QString& valueName);

// Where errors of RegistryGetKeyValue are shown; the window layer installs a message box.
using ErrorReporter = std::function<void(const QString& text, const QString& title)>;
void setErrorReporter(ErrorReporter reporter);

} // namespace ModRegistry
