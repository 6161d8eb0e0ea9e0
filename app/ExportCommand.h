#pragma once

#include <QString>
#include <QStringList>

// "tarvo --export FILE [--from DAY] [--to DAY] [--format csv|json] [--sites all|checked]
// [--per day|month]": the stored days written out without a window or a display.
namespace ExportCommand {

// Whether the command line asks for an export.
bool wanted(const QStringList& arguments);

// Runs the export of the database at databasePath; messages go to standard error. Returns the
// exit status: 0 done, 1 the database or the file failed, 2 the command line is wrong.
int run(const QStringList& arguments, const QString& databasePath);

} // namespace ExportCommand
