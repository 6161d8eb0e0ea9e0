/*
 * Creates or checks a folder so that only the calling user can use it, returning the path or the
 * empty text.
 */
#include "base/PrivateFolder.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

QString make(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat st;
    // lstat, not stat, so a symbolic link fails S_ISDIR instead of being followed.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    // Any group or other bit resets the mode to 0700.
    if ((st.st_mode & 0077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return QString();
    return path;
}

} // namespace PrivateFolder
