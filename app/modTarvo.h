#pragma once

#include <QString>

// Small helpers used across the program.
namespace modTarvo {

// Waits the given milliseconds while pending events run; events run at least once, and a
// pause of 0 lasts until the millisecond clock moves on.
void Pause(qint32 milliseconds);

// True for an existing ordinary file; folders and hidden files do not count.
bool FileExists(const QString& path);

} // namespace modTarvo
