#pragma once

#include "db/Database.h"

#include <QDate>
#include <QStringList>

// Sums of the stored day records over a list of site tables. Records without a date are
// skipped; every table is read whole on each call.
namespace Totals {

// All records dated in the calendar month of `today`.
double month(Database& db, const QStringList& tables, const QDate& today);
// All records dated the day before `today`.
double yesterday(Database& db, const QStringList& tables, const QDate& today);
// All records dated from `first` to `last`, both included.
double between(Database& db, const QStringList& tables, const QDate& first, const QDate& last);

} // namespace Totals
