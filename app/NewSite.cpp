#include "app/NewSite.h"

namespace NewSite {

QString withScheme(const QString& url)
{
    const QString head = url.left(4);
    if (head == QLatin1String("http") || head == QLatin1String("HTTP"))
        return url;
    return QStringLiteral("http://") + url;
}

} // namespace NewSite
