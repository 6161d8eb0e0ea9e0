#pragma once

#include <QString>
#include <QStringList>

// "tarvo --check [--quiet]": a check run over the checked sites without a window, a tray or a
// display, for cron jobs and timers. One line a site and the run's total go to standard
// output, everything else to standard error.
namespace CheckCommand {

// Whether the command line asks for a check.
bool wanted(const QStringList& arguments);

// Exit statuses besides 0 (every checked site stored) and 1 (any site failed).
constexpr int CannotStart = 2;
// Every checked site failed while the computer was off line: worth another try once the
// network is up (EX_TEMPFAIL, which the systemd unit retries).
constexpr int OffLine = 75;

// Runs the check over the database at databasePath, then raises the monthly limit alerts due,
// as the window does: through the session's notification service, and one line each on
// standard error. Returns the exit status: 0, 1, OffLine, or CannotStart when the database
// could not be opened or the command line is wrong.
int run(const QStringList& arguments, const QString& databasePath);

} // namespace CheckCommand
