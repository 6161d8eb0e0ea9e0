#pragma once

#include <QString>

// Where the export may write: the named file with its links resolved, checked so that an
// export can never replace the site database, a file the program holds open, a device, a
// FIFO or a file that another user's link points at.
namespace ExportTarget {

// The path to replace; throws Failure with a message naming the file when the export must not
// write there. The site database must be open already, so that it counts as held open.
QString resolve(const QString& file, const QString& databasePath);

} // namespace ExportTarget
