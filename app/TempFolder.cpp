#include "app/TempFolder.h"

#include "base/PrivateFolder.h"
#include "collect/PageFile.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

namespace TempFolder {

QString create(const QString& base)
{
    // A folder of that name that somebody else made first is passed over for the user's own
    // runtime or cache folder, which nobody else can write.
    QStringList candidates;
    if (!base.isEmpty()) {
        candidates << QStringLiteral("%1/tarvo-%2").arg(base, QString::number(::getuid()));
    } else {
        candidates
            << QStringLiteral("%1/tarvo-%2").arg(QDir::tempPath(), QString::number(::getuid()));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty())
            candidates << runtime + QStringLiteral("/tarvo");
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            candidates << cache + QStringLiteral("/tarvo-pages");
    }
    for (const QString& candidate : std::as_const(candidates)) {
        // Someone else's folder, or a link planted in our name, is never used.
        if (PrivateFolder::make(candidate).isEmpty())
            continue;
        const QString folder = candidate + QLatin1Char('/');
        // Page files of earlier runs that were killed would otherwise pile up for good.
        PageFile::removeStale(folder);
        return folder;
    }
    return QString();
}

} // namespace TempFolder
