#include "app/TempFolder.h"

#include "collect/PageFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace TempFolder {

namespace {
QString makePrivate(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st;
    // Someone else's folder, or a link planted in our name, is never used.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    if ((st.st_mode & 0077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return QString();
    return path + QLatin1Char('/');
}
} // namespace

QString create(const QString& base)
{
    // A folder of that name that somebody else made first is passed over for the user's own
    // runtime or cache folder, which nobody else can write.
    QStringList candidates;
    if (!base.isEmpty()) {
        candidates << QStringLiteral("%1/tarvo-%2").arg(base).arg(::getuid());
    } else {
        candidates << QStringLiteral("%1/tarvo-%2").arg(QDir::tempPath()).arg(::getuid());
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty())
            candidates << runtime + QStringLiteral("/tarvo");
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty() && QDir().mkpath(cache))
            candidates << cache + QStringLiteral("/tarvo-pages");
    }
    for (const QString& candidate : std::as_const(candidates)) {
        const QString folder = makePrivate(candidate);
        if (folder.isEmpty())
            continue;
        // Page files of earlier runs that were killed would otherwise pile up for good.
        PageFile::removeStale(folder);
        return folder;
    }
    return QString();
}

} // namespace TempFolder
