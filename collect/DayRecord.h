#pragma once

#include <QString>

class DataControl;

// Stores one day's byte count in a site's table.
namespace DayRecord {

// Selects the table and looks for the day ("m/d/yyyy"). When it is there, nothing is written
// and the result is true. Otherwise the day goes into the site record while that has no date
// yet, else into a new record, and the result is false. A day text that is no date, and every
// database failure, throws EngineError; the table then stays as it was.
bool store(DataControl& data, const QString& table, const QString& dayText, double bytes);

} // namespace DayRecord
