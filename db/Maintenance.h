#pragma once

#include "db/EngineError.h"

#include <QString>
#include <QStringList>

// Rewrites the site database file. A complete new copy is written beside it into "Tarvo1.mdb"
// (for a file of another name, its base name followed by 1), made to disk, and renamed over
// "Tarvo.mdb" in one step, so that at every moment "Tarvo.mdb" is either the old or the new
// complete file. Nobody may hold the file open while
// these run; they open their own connections with the database's key.
//
// Every failure is thrown as EngineError and leaves "Tarvo.mdb" as it was. A "Tarvo1.mdb" that
// already exists (a leftover of an earlier failure) makes both fail and is left alone.
namespace Maintenance {

// The copy's name for a database file: "Tarvo1.mdb" beside "Tarvo.mdb".
QString copyPath(const QString& database);

struct RepairReport
{
    // What the integrity check found; empty for a sound file.
    QStringList problems;
    // Rows that stood on damaged pages and were left out of the new file. Counted from an
    // index of the table that still reads, else from the range of row numbers lost; rows lost
    // at the end of a table with no readable index cannot be counted.
    qint64 skippedRows = 0;
};

// Compacts: an encrypted export of every table, index and record, and the user version.
void compact(const QString& database);

// Writes the file anew with another key, the same way as compact.
void rekey(const QString& database, const QString& oldKey, const QString& newKey);

// Repairs: checks the file's integrity, then copies the schema and every row that can still be
// read into the new file, which takes the old one's place.
RepairReport repair(const QString& database);

} // namespace Maintenance
