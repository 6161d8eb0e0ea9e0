/*
 * Maps a registry-style lookup onto QSettings. The key path must have exactly three parts,
 * software\organisation\application, which pick the native settings of that organisation and
 * application in system or user scope. Errors go to a reporter installed through setErrorReporter;
 * until one is set they are dropped.
 */
#include "db/ModRegistry.h"

#include <QSettings>

namespace ModRegistry {
namespace {
ErrorReporter& reporter()
{
    // Empty until setErrorReporter installs one.
    static ErrorReporter r;
    return r;
}

void report(int number, const QString& description)
{
    if (reporter())
        reporter()(QStringLiteral("Error: %1. %2").arg(number).arg(description),
                   QStringLiteral("RegistryGetKeyValue"));
}
} // namespace

void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

QVariant RegistryGetKeyValue(Hive hive, const QString& keyPath, const QString& valueName)
{
    // "Software\Org\App" gives three parts, and empty parts from doubled or leading backslashes
    // are skipped. A path of another length returns empty without a report.
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 3 ||
        parts.at(0).compare(QLatin1String("software"), Qt::CaseInsensitive) != 0)
        return QVariant();
    const QSettings settings(QSettings::NativeFormat,
                             hive == HKEY_LOCAL_MACHINE ? QSettings::SystemScope
                                                        : QSettings::UserScope,
                             parts.at(1), parts.at(2));
    if (settings.status() != QSettings::NoError) {
        report(
            int(settings.status()),
            settings.status() == QSettings::AccessError
                ? QStringLiteral("The settings file %1 could not be read.").arg(settings.fileName())
                : QStringLiteral("The settings file %1 is malformed.").arg(settings.fileName()));
        return QVariant();
    }
    const QVariant v = settings.value(valueName);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        const qsizetype nul = s.indexOf(QChar(0));
        // Text after an embedded NUL is dropped, so "ab\0cd" gives "ab".
        return nul < 0 ? s : s.left(nul);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
        // Signed and unsigned numbers both come back as a 32-bit signed value.
        return QVariant(qint32(v.toInt()));
    case QMetaType::QByteArray:
        return v;
    // Any other type, including a missing value, returns empty without a report.
    default:
        return QVariant();
    }
}

} // namespace ModRegistry
