/*
 * Takes a non-blocking flock on the database file, shared or exclusive, and holds it for the
 * object's lifetime. The destructor closes the descriptor, and that releases the lock. Every
 * failure is thrown as an EngineError carrying an SQLite result code.
 */
#include "db/FileLock.h"

#include "db/EngineError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString& path, Mode mode)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw EngineError(SQLITE_CANTOPEN,
                          QStringLiteral("Cannot open '%1': %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // LOCK_NB makes a conflicting lock fail at once with EWOULDBLOCK instead of waiting. The
    // message depends on the mode that was asked for.
    if (::flock(m_fd, (mode == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK)
            throw EngineError(
                SQLITE_BUSY,
                mode == Exclusive
                    ? QStringLiteral("'%1' is open in another running copy of the program; "
                                     "close it first.")
                          .arg(path)
                    : QStringLiteral("'%1' is being compacted or repaired; try again when "
                                     "that has finished.")
                          .arg(path));
        throw EngineError(SQLITE_IOERR,
                          QStringLiteral("Cannot lock '%1': %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
