#pragma once

#include "base/SettingsKeys.h"
#include "db/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// The values kept in the system-scope settings file beside "Installation Type".
namespace AppSettings {

inline const char* DefaultDatabasePassword = "qmPlurex";

// "Admin", "User", or empty when the value is missing.
QString installType();

// The key of the site database: the default when the file or the setting is missing, else the
// text written after "=" with the blanks around it removed, every character kept (a text in
// double quotes is read as QSettings writes one). A setting that is empty or cannot be read
// throws EngineError naming it: the database is never opened or made with another key.
QString databasePassword();
// The same, but nothing when the setting is not written: the database then has a key of its own.
std::optional<QString> configuredDatabasePassword();
// The system-scope settings file, for naming it to the user.
QString settingsFileName();
// The setting, else the built-in key: what a file without a key of its own opens with.
ConnectString connectString();

// "Parallel Downloads", 1 when it is missing; a value outside 1 to 16, or not a number, is
// brought into that range with one warning on standard error per program run.
int parallelDownloads();

// Any other setting of the same file, with its default.
QVariant value(const QString& key, const QVariant& defaultValue);

// Writes a value into the system-scope file; false when it could not be written.
bool setSystemValue(const QString& key, const QVariant& value, QString* fileName = nullptr);

} // namespace AppSettings
