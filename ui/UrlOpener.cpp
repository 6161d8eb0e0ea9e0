#include "ui/UrlOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace UrlOpener {
namespace {
std::function<bool(const QUrl&)>& handler()
{
    static std::function<bool(const QUrl&)> h;
    return h;
}
} // namespace

bool isAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool open(const QUrl& url)
{
    if (!isAllowed(url))
        return false;
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (handler())
        return handler()(url);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!hasViewerFor(type.name(),
                      QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)))
        return false;
    return QDesktopServices::openUrl(url);
}

bool hasViewerFor(const QString& mimeType, const QStringList& applicationFolders)
{
    // Entries are other programs' files: read a bounded number of bounded lines.
    constexpr int MaxEntries = 5000;
    constexpr qint64 MaxLine = 8192;
    QStringList names = QMimeDatabase().mimeTypeForName(mimeType).aliases();
    names << mimeType;
    int read = 0;
    for (const QString& folder : applicationFolders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo& entry : entries) {
            if (++read > MaxEntries)
                return false;
            QFile f(entry.filePath());
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine(MaxLine)).trimmed();
                if (!line.startsWith(QLatin1String("MimeType=")))
                    continue;
                const QStringList types = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
                for (const QString& name : names)
                    if (types.contains(name))
                        return true;
            }
        }
    }
    return false;
}

void setHandler(std::function<bool(const QUrl&)> h)
{
    handler() = std::move(h);
}

} // namespace UrlOpener
