#include "collect/PageFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

PageFile::PageFile(const QString& tempDir, const QString& fileName)
    : m_folder(tempDir), m_path(tempDir + fileName)
{
}

QByteArray PageFile::encode(const QString& pageText)
{
    QString text = pageText;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text += QLatin1String("\r\n");
    return text.toLatin1();
}

void PageFile::write(const QString& pageText) const
{
    // Without a private folder the page would land wherever the program happens to run.
    if (m_folder.isEmpty())
        throw PageFileError(QStringLiteral("No private temporary folder for the page file"));
    const QByteArray bytes = encode(pageText);
    // QTemporaryFile creates its file exclusively and readable by its owner only.
    QTemporaryFile file(m_path + QLatin1String(".XXXXXX"));
    if (!file.open())
        throw PageFileError(
            QStringLiteral("Cannot create the page file %1: %2").arg(m_path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw PageFileError(
            QStringLiteral("Cannot write the page file %1: %2").arg(m_path, file.errorString()));
    file.close();
    // rename() replaces the directory entry itself, whatever it is, and is atomic.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        throw PageFileError(
            QStringLiteral("Cannot write the page file %1: %2").arg(m_path, systemError(error)));
    }
    file.setAutoRemove(false);
}

QByteArray PageFile::read() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw PageFileError(
            QStringLiteral("Cannot open the page file %1: %2").arg(m_path, systemError(error)));
    }
    QFile file;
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
