#pragma once

#include <QString>

namespace NewSite {

// What an add-site dialog hands back after a completed OK. The login and password are the
// site's own, typed in frmAddSite2; empty from frmAddSite.
struct Site
{
    QString name;
    QString url;
    QString indiv;
    QString login;
    QString password;
    // Nothing to add: no name or no address.
    bool isEmpty() const { return name.isEmpty() || url.isEmpty(); }
};

// The longest name, address, login or password a site table holds.
constexpr int MaxTextLength = 150;

// The statistics page's address as stored: "http://" is put in front unless the address begins
// with exactly "http" or exactly "HTTP".
QString withScheme(const QString& url);

} // namespace NewSite
