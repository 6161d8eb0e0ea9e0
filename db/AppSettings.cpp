#include "db/AppSettings.h"

#include "db/ModRegistry.h"

#include <QSettings>

namespace AppSettings {
namespace {
QString registryKey()
{
    return QStringLiteral("software\\%1\\%2")
        .arg(QLatin1String(SettingsKeys::Organisation), QLatin1String(SettingsKeys::Application));
}
} // namespace

QString installType()
{
    return ModRegistry::RegistryGetKeyValue(ModRegistry::HKEY_LOCAL_MACHINE, registryKey(),
                                            QLatin1String(SettingsKeys::InstallationType))
        .toString();
}

QVariant value(const QString& key, const QVariant& defaultValue)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                             QLatin1String(SettingsKeys::Organisation),
                             QLatin1String(SettingsKeys::Application));
    return settings.value(key, defaultValue);
}

QList<std::pair<QString, QString>> group(const QString& name, int maxEntries)
{
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                       QLatin1String(SettingsKeys::Organisation),
                       QLatin1String(SettingsKeys::Application));
    settings.beginGroup(name);
    QList<std::pair<QString, QString>> entries;
    for (const QString& key : settings.childKeys().mid(0, maxEntries)) {
        const QVariant v = settings.value(key);
        // An unquoted comma makes a list of the value; its text is what was written.
        entries.append({key, v.typeId() == QMetaType::QStringList
                                 ? v.toStringList().join(QLatin1Char(','))
                                 : v.toString()});
    }
    return entries;
}

QString databasePassword()
{
    const QString pwd =
        value(QLatin1String(SettingsKeys::DatabasePassword), QLatin1String(DefaultDatabasePassword))
            .toString();
    return pwd.isEmpty() ? QString::fromLatin1(DefaultDatabasePassword) : pwd;
}

QString connectString()
{
    return QStringLiteral("uid=tarvo;pwd=%1;").arg(databasePassword());
}

bool setSystemValue(const QString& key, const QVariant& v, QString* fileName)
{
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                       QLatin1String(SettingsKeys::Organisation),
                       QLatin1String(SettingsKeys::Application));
    if (fileName)
        *fileName = settings.fileName();
    settings.setValue(key, v);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace AppSettings
