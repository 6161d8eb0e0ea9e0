#pragma once

#include <QString>

class QWidget;

// At the first start of a database that still opens with the program's built-in key, the
// program offers once to give it a key of its own. Either answer is remembered for that file.
namespace BuiltInKeyOffer {

// Asks through the message-box seam when the database uses the built-in key and was never
// asked about; on Yes gives it a new key. Call while the database is not open.
void offerOnce(const QString& database, QWidget* parent = nullptr);

} // namespace BuiltInKeyOffer
