#include "app/TempFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace TempFolder {

QString create(const QString& base)
{
    const QString root = base.isEmpty() ? QDir::tempPath() : base;
    const QString path = QStringLiteral("%1/tarvo-%2").arg(root).arg(::getuid());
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

} // namespace TempFolder
