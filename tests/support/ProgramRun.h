#pragma once

#include <QString>
#include <QStringList>

// What a run of the command-line program gave.
struct ProgramOutcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program copied into FOLDER, beside the test's database (it looks for its database
// beside itself), without any display, as a timer starts it. A run that does not end by itself
// within 90 s, or crashes, has exit code -1 and its error text (a sanitizer's report, say) in err.
ProgramOutcome runBeside(const QString& folder, const QStringList& arguments);
