#include "app/ExportTarget.h"

#include "base/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportTarget {
namespace {

// As many links as the kernel follows in one path.
constexpr int MostLinks = 40;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void refuse(const QString& file, const QString& why)
{
    throw Failure(QStringLiteral("refusing to write %1: %2").arg(shown(file), why));
}

[[noreturn]] void failSystem(const QString& file, int error)
{
    throw Failure(QStringLiteral("cannot write %1: %2")
                      .arg(shown(file), QString::fromLocal8Bit(std::strerror(error))));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether any descriptor of this process is open on the file: the database, its journal and
// its lock while they are in use, and the program's own output.
bool heldOpen(const struct stat& file)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool held = false;
    const int own = ::dirfd(fds);
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st;
        if (end == entry->d_name || *end != '\0' || fd == own || ::fstat(int(fd), &st) != 0)
            continue;
        if (sameFile(st, file)) {
            held = true;
            break;
        }
    }
    ::closedir(fds);
    return held;
}

// The path's folder made canonical, with the last name kept as it is.
QString canonicalName(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// Every byte is flushed and the stream checked: a full disk or a closed pipe shows only then.
void writeStandardOutput(const std::function<void(QIODevice&)>& write)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw Failure(QStringLiteral("standard output cannot be written"));
    write(out);
    const bool flushed = out.flush();
    out.close();
    errno = 0;
    if (!flushed || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw Failure(QStringLiteral("standard output could not be written: %1")
                          .arg(errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                          : out.errorString()));
}

} // namespace

QString resolve(const QString& file, const QString& databasePath)
{
    QString path = QFileInfo(file).absoluteFilePath();
    struct stat st;
    bool exists = false;
    for (int hop = 0;; ++hop) {
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &st) != 0) {
            if (errno != ENOENT)
                failSystem(file, errno);
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (hop == MostLinks)
            refuse(file, QStringLiteral("it is a chain of too many links"));
        // In a sticky folder that everybody may write, a link is followed only when it is the
        // user's own or the folder owner's: another user could have planted it there.
        const QString folder = QFileInfo(path).absolutePath();
        struct stat folderStat;
        if (::stat(QFile::encodeName(folder).constData(), &folderStat) == 0 &&
            (folderStat.st_mode & S_ISVTX) && (folderStat.st_mode & S_IWOTH) &&
            st.st_uid != ::getuid() && st.st_uid != folderStat.st_uid)
            refuse(file, QStringLiteral("it is a link that another user made in a shared folder"));
        std::string buffer(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), buffer.data(), buffer.size());
        if (length < 0)
            failSystem(file, errno);
        buffer.resize(size_t(length));
        const QString link = QFile::decodeName(QByteArray::fromStdString(buffer));
        path = QDir(folder).absoluteFilePath(link);
    }
    if (exists && !S_ISREG(st.st_mode))
        refuse(file, QStringLiteral("it is not a regular file"));

    const QString database = canonicalName(databasePath);
    const QString target = canonicalName(path);
    struct stat databaseStat;
    if ((exists && ::stat(QFile::encodeName(databasePath).constData(), &databaseStat) == 0 &&
         sameFile(st, databaseStat)) ||
        target == database)
        refuse(file, QStringLiteral("it is the site database"));
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (target == database + QLatin1String(suffix))
            refuse(file, QStringLiteral("it is the site database's journal"));
    if (exists && heldOpen(st))
        refuse(file, QStringLiteral("the program has it open"));
    return path;
}

void write(const QString& file, const QString& databasePath, Mode mode,
           const std::function<void(QIODevice&)>& write)
{
    if (file == QLatin1String("-")) {
        writeStandardOutput(write);
        return;
    }
    const QString target = resolve(file, databasePath);
    const bool isNew = !QFileInfo::exists(target);
    const auto failed = [&file](const QString& why) {
        return Failure(QStringLiteral("cannot write %1: %2").arg(shown(file), why));
    };
    QSaveFile out(target);
    // Unbuffered: a write that the file system refuses fails at once. Through the buffer the
    // failure would surface only inside commit(), which does not notice it and renames a
    // cut-off file into place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed(out.errorString());
    if ((isNew || mode == Mode::OwnerOnly) &&
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw failed(out.errorString());
    write(out);
    if (!out.commit())
        throw failed(out.errorString());
}

} // namespace ExportTarget
