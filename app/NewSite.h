#pragma once

#include <QString>

// The results of the add-site dialogs, read by the command that adds the site once the modal
// dialog has closed.
extern QString NewSiteName;
extern QString NewSiteUrl;
extern QString NewSiteIndiv;
// The statistics-page login and password: in an Admin installation the pair read at start-up,
// in a User installation the new site's own pair as typed in frmAddSite2.
extern QString AdminLogin;
extern QString AdminPassword;

namespace NewSite {

// The longest name, address, login or password a site table holds.
constexpr int MaxTextLength = 150;

// The statistics page's address as stored: "http://" is put in front unless the address begins
// with exactly "http" or exactly "HTTP".
QString withScheme(const QString& url);

// Forgets the name, address and admin-page address of the last dialog, so that nothing is added.
void clearSite();

} // namespace NewSite
