#pragma once

#include <QString>

namespace PrivateFolder {

// The folder at path, made readable by its owner only (0700) when missing, or closed again
// when it is the user's own but open to others. The empty text for somebody else's folder,
// a link planted in its place, or a folder that cannot be made.
QString make(const QString& path);

} // namespace PrivateFolder
