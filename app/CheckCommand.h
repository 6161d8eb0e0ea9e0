#pragma once

#include <QString>
#include <QStringList>

// "tarvo --check [--quiet]": a check run over the checked sites without a window, a tray or a
// display, for cron jobs and timers. One line a site and the run's total go to standard
// output, everything else to standard error.
namespace CheckCommand {

// Whether the command line asks for a check.
bool wanted(const QStringList& arguments);

// Runs the check over the database at databasePath. Returns the exit status: 0 every checked site
// stored, 1 any site failed, 2 the database could not be opened or the command line is wrong.
int run(const QStringList& arguments, const QString& databasePath);

} // namespace CheckCommand
