/*
 * Keeps each database's list of keys in one JSON file, checked for owner, mode, size and form on
 * every read. setKeys does a whole cycle: it makes the folder, takes an exclusive lock on a
 * ".lock" file beside it, reads every entry, replaces the entry for the database, and writes the
 * whole list back. keys() reads without that lock. write goes through a ".new" file that is
 * renamed over the old one.
 */
#include "db/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the folder and every missing one above it, for the user only.
void makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    makeFolder(info.absolutePath());
    // EEXIST counts as success, for a folder made meanwhile by another process.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw KeyStoreError(
            QStringLiteral("Cannot make the folder %1: %2").arg(shown(folder), systemError(errno)));
}

// Held while the file is read, changed and written, so that two programs never lose each
// other's entries.
class ChangeLock
{
public:
    // flock without LOCK_NB waits until any other holder lets go. The lock file is made 0600 and
    // is never removed.
    explicit ChangeLock(const QString& fileName)
    {
        const QString lockName = fileName + QStringLiteral(".lock");
        m_fd = ::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw KeyStoreError(
                QStringLiteral("Cannot lock %1: %2").arg(shown(lockName), systemError(errno)));
    }
    // Closing the descriptor releases the flock.
    ~ChangeLock() { ::close(m_fd); }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

KeyFile::KeyFile() : KeyFile(defaultFileName()) {}

KeyFile::KeyFile(const QString& fileName) : m_fileName(fileName) {}

QString KeyFile::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvo/database-keys");
}

QString KeyFile::description() const
{
    return QStringLiteral("the key file ") + shown(m_fileName);
}

QStringList KeyFile::keys(const QString& database)
{
    // Names are compared as exact strings. When a name occurs twice, the first entry's keys are
    // returned.
    for (const auto& [name, keys] : read()) {
        if (name == database)
            return keys;
    }
    // An empty list means no keys are stored for the database, and also that no file exists yet.
    return {};
}

void KeyFile::setKeys(const QString& database, const QStringList& keys)
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    makeFolder(folder);
    // The program's folder may have been made earlier for its settings, readable by others.
    struct stat st;
    // The mode is tightened only on a folder the effective user owns. A failing stat or chmod is
    // passed over.
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The lock is taken before read, so that no other process can write between this read and the
    // write below.
    const ChangeLock lock(m_fileName);
    QList<std::pair<QString, QStringList>> entries = read();
    // Every entry of the database is removed, and then one is appended, so the entry moves to the
    // end; empty keys leave it removed.
    entries.removeIf([&](const auto& entry) { return entry.first == database; });
    if (!keys.isEmpty())
        entries.append({database, keys});
    // The limit is checked after the change, so removing still works on a full file. A new
    // database added to 10000 entries makes 10001: it throws and nothing is written.
    if (entries.size() > MostEntries)
        throw KeyStoreError(QStringLiteral("%1 holds the keys of %2 databases already; no more "
                                           "are stored.")
                                .arg(shown(m_fileName))
                                .arg(MostEntries));
    write(entries);
}

QList<std::pair<QString, QStringList>> KeyFile::read() const
{
    const QByteArray name = QFile::encodeName(m_fileName);
    // With O_NOFOLLOW, a link at the file name fails to open and is reported, not followed. A
    // missing file means no entries.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throw KeyStoreError(
            QStringLiteral("Cannot read %1: %2").arg(shown(m_fileName), systemError(errno)));
    }
    QFile file;
    struct stat st;
    // Once open succeeds, the QFile owns fd and closes it on every path below.
    if (::fstat(fd, &st) != 0 || !file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        const int error = errno;
        ::close(fd);
        throw KeyStoreError(
            QStringLiteral("Cannot read %1: %2").arg(shown(m_fileName), systemError(error)));
    }
    // The checks use fstat on the open descriptor, so they hold for the very file that is read.
    if (!S_ISREG(st.st_mode))
        throw KeyStoreError(QStringLiteral("%1 is not a file.").arg(shown(m_fileName)));
    // Any group or other permission bit refuses the file; mode 0640, for example, is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        throw KeyStoreError(
            QStringLiteral("%1 is refused: others may read or change it. Only its owner may "
                           "(chmod 600), and it must belong to you.")
                .arg(shown(m_fileName)));
    // LargestFile is 4 << 20, that is 4194304 bytes.
    if (st.st_size > LargestFile)
        throw KeyStoreError(
            QStringLiteral("%1 is refused: it is larger than 4 MiB.").arg(shown(m_fileName)));

    const auto malformed = [this]() {
        return KeyStoreError(QStringLiteral("%1 is damaged: it is not a key file of this program.")
                                 .arg(shown(m_fileName)));
    };
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(LargestFile), &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QLatin1String("databases")).isArray())
        throw malformed();
    const QJsonArray list = doc.object().value(QLatin1String("databases")).toArray();
    if (list.size() > MostEntries)
        throw malformed();
    QList<std::pair<QString, QStringList>> entries;
    for (const QJsonValue& item : list) {
        // An item that is not an object becomes an empty object; its empty database name is not
        // absolute, so the file counts as damaged.
        const QJsonObject entry = item.toObject();
        const QString database = entry.value(QLatin1String("database")).toString();
        const QJsonArray keyList = entry.value(QLatin1String("keys")).toArray();
        // Each entry needs an absolute path and from 1 to MostKeys keys, each of which must pass
        // isKey.
        if (!QFileInfo(database).isAbsolute() || keyList.isEmpty() || keyList.size() > MostKeys)
            throw malformed();
        QStringList keys;
        for (const QJsonValue& key : keyList) {
            if (!isKey(key.toString()))
                throw malformed();
            keys << key.toString();
        }
        entries.append({database, keys});
    }
    return entries;
}

void KeyFile::write(const QList<std::pair<QString, QStringList>>& entries) const
{
    QJsonArray list;
    for (const auto& [database, keys] : entries)
        list.append(QJsonObject{{QStringLiteral("database"), database},
                                {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}});
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("databases"), list}}).toJson();

    // Written beside the file and renamed over it: a kill leaves the old or the new file.
    const QString partName = m_fileName + QStringLiteral(".new");
    // A leftover ".new" from a broken write is removed first, since O_EXCL would make open fail on
    // it.
    const QByteArray part = QFile::encodeName(partName);
    ::unlink(part.constData());
    // O_CREAT with O_EXCL makes a fresh file with mode 0600, instead of reusing a file that may
    // have another mode.
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw KeyStoreError(
            QStringLiteral("Cannot write %1: %2").arg(shown(partName), systemError(errno)));
    qsizetype done = 0;
    // Partial writes continue from where they stopped and EINTR retries; an error or a write of
    // zero ends the loop short.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const int error = errno;
    // fsync comes before rename, so the new contents are on disk before they take the file's name.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(part.constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        // rename's errno is reported when the data was written; otherwise the errno saved after
        // the write loop is reported.
        const int failed = written ? errno : error;
        ::unlink(part.constData());
        throw KeyStoreError(
            QStringLiteral("Cannot write %1: %2").arg(shown(m_fileName), systemError(failed)));
    }
    // Syncing the folder makes the rename itself durable; a folder that cannot be opened is passed
    // over.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_fileName).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
