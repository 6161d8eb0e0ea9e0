#pragma once

#include <QString>
#include <functional>

class QIODevice;

// Where the export may write: the named file with its links resolved, checked so that an
// export can never replace the site database, a file the program holds open, a device, a
// FIFO or a file that another user's link points at.
namespace ExportTarget {

// The path to replace; throws Failure with a message naming the file when the export must not
// write there. The site database must be open already, so that it counts as held open.
QString resolve(const QString& file, const QString& databasePath);

// Whether a replaced file keeps its mode or becomes its owner's alone; a new file is always
// its owner's alone.
enum class Mode
{
    KeepExisting,
    OwnerOnly
};

// Writes FILE (checked by resolve()) with WRITE, under a temporary name renamed at the end, so
// a failure leaves any file already there as it was; "-" is standard output, checked to the
// final flush. Throws Failure naming the file.
void write(const QString& file, const QString& databasePath, Mode mode,
           const std::function<void(QIODevice&)>& write);

} // namespace ExportTarget
