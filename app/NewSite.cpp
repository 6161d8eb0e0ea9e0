/*
 * Checks and normalises what the add-site dialogs hand back. withScheme puts a scheme in front of
 * the address. check applies the rules in a fixed order and returns the first one broken, using
 * fits for lengths and isWebAddress for the address's form. describe turns that Problem into a
 * short phrase.
 */
#include "app/NewSite.h"

namespace NewSite {

QString withScheme(const QString& url)
{
    const QString head = url.left(4);
    if (head == QLatin1String("http") || head == QLatin1String("HTTP"))
        return url;
    return QStringLiteral("http://") + url;
}

bool fits(const QString& text)
{
    // Counts UTF-16 code units, so a 151-character name does not fit.
    return text.size() <= MaxTextLength;
}

bool isWebAddress(const QString& url)
{
    // Read by hand rather than by QUrl, which refuses names that the add-site dialog has
    // always taken (a label longer than 63 characters, say): only the scheme and a server
    // name are asked for.
    qsizetype start = -1;
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")})
        if (url.startsWith(scheme, Qt::CaseInsensitive))
            start = scheme.size();
    if (start < 0)
        return false;
    qsizetype end = start;
    // The authority ends at the first '/', '?' or '#', or at the end of the text.
    while (end < url.size() && !QStringLiteral("/?#").contains(url.at(end)))
        ++end;
    QString authority = url.mid(start, end - start);
    // Drops user information up to the last '@'; without one, lastIndexOf gives -1 and mid(0)
    // keeps the whole authority.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // A bracketed address is cut at ']'; otherwise the host ends at the first ':'. So
    // "user@[::1]:81" gives "::1" and "host:81" gives "host".
    const QString host = authority.startsWith(QLatin1Char('['))
                             ? authority.section(QLatin1Char(']'), 0, 0).mid(1)
                             : authority.section(QLatin1Char(':'), 0, 0);
    return !host.trimmed().isEmpty();
}

Problem check(const Site& site, bool withLogin)
{
    // Empty fields come first, then lengths, then the address's form, so a site with no name and a
    // bad address reports only the missing name.
    if (site.name.isEmpty())
        return Problem::NoName;
    if (site.url.isEmpty())
        return Problem::NoAddress;
    // The login and password are checked only when the dialog asks for them.
    if (withLogin && site.login.isEmpty())
        return Problem::NoLogin;
    if (withLogin && site.password.isEmpty())
        return Problem::NoPassword;
    if (!fits(site.name))
        return Problem::NameTooLong;
    if (!fits(site.url))
        return Problem::AddressTooLong;
    if (withLogin && !fits(site.login))
        return Problem::LoginTooLong;
    if (withLogin && !fits(site.password))
        return Problem::PasswordTooLong;
    // The admin page may be empty; only its length is checked.
    if (!fits(site.indiv))
        return Problem::AdminPageTooLong;
    if (!isWebAddress(site.url))
        return Problem::NotWebAddress;
    return Problem::None;
}

QString describe(Problem problem)
{
    // %1 takes the field and %2 the limit, giving "the name is longer than 150 characters".
    const QString tooLong = QStringLiteral("%1 is longer than %2 characters");
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::NoName:
        return QStringLiteral("no name");
    case Problem::NoAddress:
        return QStringLiteral("no address");
    case Problem::NoLogin:
        return QStringLiteral("no login");
    case Problem::NoPassword:
        return QStringLiteral("no password");
    case Problem::NameTooLong:
        return tooLong.arg(QStringLiteral("the name")).arg(MaxTextLength);
    case Problem::AddressTooLong:
        return tooLong.arg(QStringLiteral("the address, \"http://\" included,")).arg(MaxTextLength);
    case Problem::LoginTooLong:
        return tooLong.arg(QStringLiteral("the login")).arg(MaxTextLength);
    case Problem::PasswordTooLong:
        return tooLong.arg(QStringLiteral("the password")).arg(MaxTextLength);
    case Problem::AdminPageTooLong:
        return tooLong.arg(QStringLiteral("the admin page's address")).arg(MaxTextLength);
    case Problem::NotWebAddress:
        return QStringLiteral("the address is not an http or https address");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

} // namespace NewSite
