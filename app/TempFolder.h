#pragma once

#include <QString>

// The program's private temporary folder: one per user under the system's temporary
// location, readable by its owner only, so that nobody else can plant or read the page file.
namespace TempFolder {

// Creates the folder when needed and gives its path with the closing separator, or the empty
// text when no safe folder can be had. Page files left there by killed runs are removed.
QString create(const QString& base = QString());

} // namespace TempFolder
