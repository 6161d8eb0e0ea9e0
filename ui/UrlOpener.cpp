/*
 * Opens web and mail addresses and local files, either through a test handler or through
 * QDesktopServices. open accepts only addresses isAllowed passes; openFile needs an existing
 * regular file and turns it into an absolute file address. The handler is one process-wide
 * function, empty until setHandler fills it.
 */
#include "ui/UrlOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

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
    // A mailto address has no host; its recipient is in the path, so "mailto:" alone is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    // The scheme was lowercased, so "HTTPS" also passes; an address with no host, such as
    // "http:page", does not.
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
    return QDesktopServices::openUrl(url);
}

void setHandler(std::function<bool(const QUrl&)> h)
{
    handler() = std::move(h);
}

} // namespace UrlOpener
