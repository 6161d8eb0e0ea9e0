/*
 * Writes a page to a private temporary copy beside its final name and renames it over that name,
 * reads the page back without following links, and clears files left by processes that have ended.
 * PageFileWriter holds the copy: append() encodes each piece as it comes, and commit() adds the
 * closing CR LF and renames. A writer dropped without commit() lets QTemporaryFile delete the
 * copy. fetchToPageFile streams a source's pieces through one writer, and PageFile::write sends a
 * whole page through the same path.
 */
#include "collect/PageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString PageFile::processFileName()
{
    return QStringLiteral("trvcst-%1.tmp").arg(QCoreApplication::applicationPid());
}

int PageFile::removeStale(const QString& folder)
{
    // "trvcst-PID.tmp", a parallel slot's "trvcst-PID-N.tmp", and the copy that write() was
    // making when its process ended ("….tmp.XXXXXX").
    static const QRegularExpression name(QRegularExpression::anchoredPattern(
        QStringLiteral("trvcst-([1-9][0-9]{0,9})(-[1-9][0-9]{0,4})?\\.tmp(\\.[A-Za-z0-9]{6})?")));
    // With an empty folder, QDir would list the current directory, so nothing is scanned.
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("trvcst-*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        // For example, "trvcst-4242-3.tmp.Ab12Cd" matches, with 4242 as the pid. A symbolic link
        // with a matching name is skipped.
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        // A pid beyond pid_t's range is kept rather than cut short. kill with signal 0 only tests
        // the process: success means it runs, and any error other than ESRCH, such as EPERM, also
        // keeps the file.
        const qint64 pid = m.captured(1).toLongLong();
        // A process that runs, or one that runs as someone else, keeps its files.
        if (pid > std::numeric_limits<pid_t>::max() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlink(QFile::encodeName(entry.absoluteFilePath()).constData()) == 0)
            ++removed;
    }
    return removed;
}

PageFile::PageFile(const QString& tempDir, const QString& fileName)
    : m_folder(tempDir), m_path(tempDir + fileName)
{
}

QByteArray PageFile::encode(const QString& pageText)
{
    QString text = pageText;
    // For example, "a\nb" becomes "a\r\nb\r\n".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text += QLatin1String("\r\n");
    return text.toLatin1();
}

void PageFile::write(const QString& pageText) const
{
    PageFileWriter writer(*this);
    writer.append(pageText);
    writer.commit();
}

PageFileWriter::PageFileWriter(const PageFile& file) : m_path(file.path())
{
    // Without a private folder the page would land wherever the program happens to run.
    if (file.folder().isEmpty())
        throw PageFileError(QStringLiteral("No private temporary folder for the page file"));
    // QTemporaryFile creates its file exclusively and readable by its owner only.
    m_file = std::make_unique<QTemporaryFile>(m_path + QLatin1String(".XXXXXX"));
    if (!m_file->open())
        throw PageFileError(QStringLiteral("Cannot create the page file %1: %2")
                                .arg(m_path, m_file->errorString()));
}

PageFileWriter::~PageFileWriter() = default;

void PageFileWriter::append(const QString& piece)
{
    QString text = piece;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = text.toLatin1();
    // A short write throws, so the copy is never committed with part of a piece missing.
    if (m_file->write(bytes) != bytes.size())
        throw PageFileError(
            QStringLiteral("Cannot write the page file %1: %2").arg(m_path, m_file->errorString()));
}

void PageFileWriter::commit()
{
    // The closing LF becomes the same CR LF that encode() adds, so streamed and whole pages give
    // identical bytes.
    append(QStringLiteral("\n"));
    if (!m_file->flush())
        throw PageFileError(
            QStringLiteral("Cannot write the page file %1: %2").arg(m_path, m_file->errorString()));
    m_file->close();
    // rename() replaces the directory entry itself, whatever it is, and is atomic.
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(),
                    QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        throw PageFileError(
            QStringLiteral("Cannot write the page file %1: %2").arg(m_path, systemError(error)));
    }
    // Auto-removal is turned off only after the rename has succeeded. On any earlier throw,
    // QTemporaryFile deletes the copy when the writer is destroyed.
    m_file->setAutoRemove(false);
}

QByteArray PageFile::read() const
{
    // O_NOFOLLOW makes the open fail when the name is a symbolic link.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw PageFileError(
            QStringLiteral("Cannot open the page file %1: %2").arg(m_path, systemError(error)));
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure the descriptor is closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw PageFileError(
            QStringLiteral("Cannot open the page file %1: %2").arg(m_path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PageFileError(
            QStringLiteral("Cannot read the page file %1: %2").arg(m_path, file.errorString()));
    return bytes;
}

void PageFile::remove() const
{
    if (::unlink(QFile::encodeName(m_path).constData()) == 0)
        return;
    const int error = errno;
    if (error != ENOENT)
        throw PageFileError(
            QStringLiteral("Cannot remove the page file %1: %2").arg(m_path, systemError(error)));
}

void fetchToPageFile(PageSource& source, const PageSource::Request& request,
                     PageSource::Events events, const PageFile& file)
{
    PageFileWriter writer(file);
    // A piece that cannot be written stops nothing at once: the page fails once it is over.
    QString writeFailure;
    // A write failure is held rather than thrown through the source's callback, and later pieces
    // are dropped. It is raised once fetch() returns, and the uncommitted copy goes with the
    // writer.
    events.piece = [&writer, &writeFailure](const QString& piece) {
        if (!writeFailure.isEmpty())
            return;
        try {
            writer.append(piece);
        } catch (const Failure& e) {
            writeFailure = e.description();
        }
    };
    const QString rest = source.fetch(request, events);
    if (!writeFailure.isEmpty())
        throw PageFileError(writeFailure);
    writer.append(rest);
    writer.commit();
}
