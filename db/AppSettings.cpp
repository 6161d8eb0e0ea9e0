#include "db/AppSettings.h"

#include "db/ModRegistry.h"

#include <QSettings>
#include <atomic>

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

int parallelDownloads()
{
    constexpr qlonglong Most = 16;
    const QVariant setting = value(QLatin1String(SettingsKeys::ParallelDownloads), 1);
    bool ok = false;
    const qlonglong wanted = setting.toLongLong(&ok);
    const int count = !ok ? 1 : int(qBound<qlonglong>(1, wanted, Most));
    if (ok && count == wanted)
        return count;
    static std::atomic_bool warned = false;
    if (!warned.exchange(true))
        qWarning("tarvo: \"%s\" is %s; it takes 1 to %lld, so %d is used",
                 SettingsKeys::ParallelDownloads,
                 qPrintable(setting.toString().left(20).simplified()), Most, count);
    return count;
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
