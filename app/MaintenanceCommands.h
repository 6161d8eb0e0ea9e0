#pragma once

#include <QString>

class QWidget;

// What the compact and repair commands need of whoever owns the database connection and the
// site list: the main window, or at start-up from the command line only the program's folder.
class MaintenanceHost
{
public:
    virtual ~MaintenanceHost() = default;
    virtual void closeDatabase() = 0;
    // Opens "Tarvo.mdb" again and gives it to Data1. May be called while it is open.
    virtual void reopenDatabase() = 0;
    // Frame1, the site list and its controls.
    virtual void setFrameEnabled(bool enabled) = 0;
    // The database file, whatever the working folder is.
    virtual QString databaseFile() const = 0;
};

enum class MaintenanceOutcome
{
    Done,
    Declined, // the user answered No
    Failed
};

namespace MaintenanceCommands {

// Each asks first, then works with the database closed and the frame disabled, and shows how it
// ended. A failure is shown in one message box per error, titled with applicationTitle, and
// leaves the old file in use.
MaintenanceOutcome CompactDb(MaintenanceHost& host, const QString& applicationTitle,
                             QWidget* parent = nullptr);
MaintenanceOutcome RepairDb(MaintenanceHost& host, const QString& applicationTitle,
                            QWidget* parent = nullptr);
// "Change Database Key": writes the file anew with a new random key of its own.
MaintenanceOutcome ChangeKeyDb(MaintenanceHost& host, const QString& applicationTitle,
                               QWidget* parent = nullptr);

// The switches "/REPAIR" and "/COMPACT" at the program's start, compared after trimming and
// upper-casing the whole command line. Returns the exit status: 0 after success or No, 1 after
// a failure; -1 when the text is no switch and the program starts normally.
int runMaintenanceSwitch(const QString& commandLine, const QString& databaseFile,
                         const QString& applicationTitle);

} // namespace MaintenanceCommands
