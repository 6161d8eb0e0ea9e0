#pragma once

#include <QString>

// The user's XDG autostart entry that starts the program with the desktop session
// ($XDG_CONFIG_HOME/autostart/tarvo.desktop).
namespace SessionAutostart {

QString entryPath();
// True when the entry is there and not switched off (Hidden=true).
bool isEnabled();
// Writes the entry for the program at programPath, replacing an older one in one step.
// The empty text on success, else a message naming the path.
QString enable(const QString& programPath);
// Removes the entry; nothing to do when there is none. The empty text or a message.
QString disable();

// The Exec value that runs programPath, quoted as desktop entries require.
QString execValue(const QString& programPath);

} // namespace SessionAutostart
