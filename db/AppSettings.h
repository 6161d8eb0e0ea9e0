#pragma once

#include "base/SettingsKeys.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// The values kept in the system-scope settings file beside "Installation Type".
namespace AppSettings {

inline const char* DefaultDatabasePassword = "qmPlurex";

// "Admin", "User", or empty when the value is missing.
QString installType();
QString databasePassword();
// The connect string with which the program opens its database.
QString connectString();

// Any other setting of the same file, with its default.
QVariant value(const QString& key, const QVariant& defaultValue);

// The keys of a group of the same file with their values as text, at most `maxEntries`.
QList<std::pair<QString, QString>> group(const QString& name, int maxEntries = 10000);

// Writes a value into the system-scope file; false when it could not be written.
bool setSystemValue(const QString& key, const QVariant& value, QString* fileName = nullptr);

} // namespace AppSettings
