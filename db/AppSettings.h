#pragma once

#include "base/SettingsKeys.h"

#include <QString>
#include <QVariant>

// The values kept in the system-scope settings file beside "Installation Type".
namespace AppSettings {

inline const char* DefaultDatabasePassword = "qmPlurex";

// "Admin", "User", or empty when the value is missing.
QString installType();
QString databasePassword();
// The connect string with which the program opens its database.
QString connectString();

// "Parallel Downloads", 1 when it is missing; a value outside 1 to 16, or not a number, is
// brought into that range with one warning on standard error per program run.
int parallelDownloads();

// Any other setting of the same file, with its default.
QVariant value(const QString& key, const QVariant& defaultValue);

// Writes a value into the system-scope file; false when it could not be written.
bool setSystemValue(const QString& key, const QVariant& value, QString* fileName = nullptr);

} // namespace AppSettings
