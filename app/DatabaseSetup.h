#pragma once

#include <QString>

class DatabaseLocation;
class QWidget;

// The first start: the database the program is to open, made on the user's word when there is
// none yet. An existing file, even one that cannot be opened, is always left as it is.
namespace DatabaseSetup {

// The database file to open; empty, after telling the user why, when the program is to end.
QString prepare(const DatabaseLocation& location, QWidget* parent = nullptr);

} // namespace DatabaseSetup
