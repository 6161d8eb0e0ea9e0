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

// Whether a text fits a field of a site table.
bool fits(const QString& text);

// Whether a stored address (after withScheme) is an http or https address with a host: the
// only pages a check run can fetch.
bool isWebAddress(const QString& url);

// The first rule a site breaks, in the order the add-site dialogs check them; None when it may
// be added. The site's url is taken as stored, "http://" already put in front.
enum class Problem
{
    None,
    NoName,
    NoAddress,
    NoLogin,
    NoPassword,
    NameTooLong,
    AddressTooLong,
    LoginTooLong,
    PasswordTooLong,
    AdminPageTooLong,
    NotWebAddress,
};
Problem check(const Site& site, bool withLogin);
// The problem in a few words, for a report: "no name", "the name is longer than 150 characters".
QString describe(Problem problem);

} // namespace NewSite
