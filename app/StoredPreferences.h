#pragma once

#include <QString>

class DataControl;

// The window's preferences as the System record keeps them, read in one go at start-up.
struct StoredPreferences
{
    // How the program reaches the net, from ISPChecked.
    enum class Connection
    {
        Lan,  // "LAN": the schedule boxes are enabled, nothing is dialled
        None, // "no": the schedule boxes are disabled
        Dial  // anything else: auto-dial is on
    };

    // The schedule boxes' texts; hasSchedule is false for "Blank" or a time without ":".
    bool hasSchedule = false;
    QString hour;
    QString minute;
    QString ampm;
    // Anything but "False" shows grid lines.
    bool gridlines = true;
    Connection connection = Connection::Dial;
    // ISP is not "Blank": a dial-up entry was chosen.
    bool ispChosen = false;
    // Minimized is "yes".
    bool startMinimized = false;

    // Selects System and reads its fields; a database failure throws EngineError.
    static StoredPreferences read(DataControl& data);
};
