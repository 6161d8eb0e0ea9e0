#pragma once

#include <QString>

// The check run over 1,000 sites on a slow link: a loopback server that answers every page
// after 100 ms. Times the run with one download and with eight, curl fetching the same pages
// eight at a time, and the sqlcipher shell storing the same records; prints figures and ratios.
namespace SlowLink {

// work is an empty folder for the databases; the settings sandbox is already in place.
void measure(const QString& work);

} // namespace SlowLink
