/*
 * Reads and writes the program's system-scope settings: the installation type through the registry
 * wrapper and plain values through QSettings. The database key is read from the file's own text,
 * because QSettings would split or cut some written characters. writtenValue finds the key's raw
 * text in the top-level section. configuredDatabasePassword turns to QSettings only for a value in
 * double quotes. Every unreadable, oversized or empty case throws EngineError rather than opening
 * the database with another key.
 */
#include "db/AppSettings.h"

#include "db/ModRegistry.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>
#include <atomic>
#include <optional>

namespace AppSettings {
namespace {
// Settings files are a few lines; a larger one is not read.
constexpr qint64 LargestSettingsFile = 1 << 20;

QString registryKey()
{
    return QStringLiteral("software\\%1\\%2")
        .arg(QLatin1String(SettingsKeys::Organisation), QLatin1String(SettingsKeys::Application));
}

[[noreturn]] void passwordFailure(const QString& file, const QString& what)
{
    throw EngineError(EngineErrors::InvalidPassword,
                      QStringLiteral("The setting \"%1\" in %2 %3.")
                          .arg(QLatin1String(SettingsKeys::DatabasePassword), file, what));
}

// The text after "=" on the last line of the top-level section that sets the key, as written.
// QSettings would read an unquoted "," as a list and an unquoted ";" as the start of a comment.
std::optional<QString> writtenValue(const QString& fileName, const QString& key)
{
    QFile file(fileName);
    // A file that exists but cannot be opened is an error, not a missing setting.
    if (!file.open(QIODevice::ReadOnly))
        passwordFailure(fileName, QStringLiteral("cannot be read: ") + file.errorString());
    if (file.size() > LargestSettingsFile)
        passwordFailure(fileName, QStringLiteral("cannot be read: the file is larger than 1 MiB"));
    // The decoder keeps state, so hasError reports any invalid UTF-8 sequence met in the bytes
    // read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.read(LargestSettingsFile));
    if (utf8.hasError())
        passwordFailure(fileName, QStringLiteral("cannot be read: the file is not UTF-8 text"));

    std::optional<QString> found;
    bool topLevel = true;
    // Lines are split on LF, and trimming also removes a CR before it, so CRLF files read alike.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only [General], or lines before any section, count as top level; a key of the same
            // name in any other section is ignored.
            topLevel = line == QLatin1String("[General]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' or with '=' first is skipped, as are comment lines starting with ';'
        // or '#'.
        if (!topLevel || eq <= 0 || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // QSettings writes some characters of key names in percent form, so the name is decoded
        // before comparing.
        const QString name = QUrl::fromPercentEncoding(line.left(eq).trimmed().toUtf8());
        // Each later match replaces the earlier one, so the last line that sets the key wins.
        if (name == key)
            found = line.mid(eq + 1).trimmed().toString();
    }
    return found;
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
    // A value that is not a number falls back to 1. Otherwise the value is clamped: 0 gives 1 and
    // 40 gives 16.
    const int count = !ok ? 1 : int(qBound<qlonglong>(1, wanted, Most));
    // Only a value already in range returns without a warning.
    if (ok && count == wanted)
        return count;
    static std::atomic_bool warned = false;
    // exchange lets exactly one caller see false, so the warning appears once per run even from
    // several threads.
    if (!warned.exchange(true))
        qWarning("tarvo: \"%s\" is %s; it takes 1 to %lld, so %d is used",
                 SettingsKeys::ParallelDownloads,
                 qPrintable(setting.toString().left(20).simplified()), Most, count);
    return count;
}

std::optional<QString> configuredDatabasePassword()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                             QLatin1String(SettingsKeys::Organisation),
                             QLatin1String(SettingsKeys::Application));
    const QString key = QLatin1String(SettingsKeys::DatabasePassword);
    const QString fileName = settings.fileName();
    // No file at all means no configured key, and databasePassword then falls back to the default.
    if (!QFile::exists(fileName))
        return std::nullopt;
    const std::optional<QString> written = writtenValue(fileName, key);
    if (!written) {
        // The two readers disagree here: QSettings holds the key that the line scan did not find.
        // The key is refused rather than treated as missing.
        if (settings.contains(key))
            passwordFailure(fileName, QStringLiteral("cannot be read"));
        return std::nullopt;
    }
    QString password = *written;
    // Only a value wholly in double quotes is handed back to QSettings, which removes the quotes
    // and its escapes. A quoted list comes back as something other than one string and is refused.
    if (password.size() >= 2 && password.startsWith(QLatin1Char('"')) &&
        password.endsWith(QLatin1Char('"'))) {
        const QVariant quoted = settings.value(key);
        if (quoted.typeId() != QMetaType::QString)
            passwordFailure(fileName, QStringLiteral("cannot be read as one text"));
        password = quoted.toString();
    }
    // An empty value, whether written or left after unquoting, throws rather than meaning no key.
    if (password.isEmpty())
        passwordFailure(fileName, QStringLiteral("is empty"));
    return password;
}

QString databasePassword()
{
    return configuredDatabasePassword().value_or(QLatin1String(DefaultDatabasePassword));
}

QString settingsFileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                     QLatin1String(SettingsKeys::Organisation),
                     QLatin1String(SettingsKeys::Application))
        .fileName();
}

ConnectString connectString()
{
    return ConnectString{QStringLiteral("tarvo"), databasePassword()};
}

bool setSystemValue(const QString& key, const QVariant& v, QString* fileName)
{
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
                       QLatin1String(SettingsKeys::Organisation),
                       QLatin1String(SettingsKeys::Application));
    if (fileName)
        *fileName = settings.fileName();
    // sync writes at once, so status then reports whether this write failed.
    settings.setValue(key, v);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace AppSettings
