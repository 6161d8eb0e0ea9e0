#include "app/NewSite.h"

QString NewSiteName;
QString NewSiteUrl;
QString NewSiteIndiv;
QString AdminLogin;
QString AdminPassword;

namespace NewSite {

QString withScheme(const QString& url)
{
    const QString head = url.left(4);
    if (head == QLatin1String("http") || head == QLatin1String("HTTP"))
        return url;
    return QStringLiteral("http://") + url;
}

void clearSite()
{
    NewSiteName.clear();
    NewSiteUrl.clear();
    NewSiteIndiv.clear();
}

} // namespace NewSite
