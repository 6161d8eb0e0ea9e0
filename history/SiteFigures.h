#pragma once

#include "db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

// A site table's figures as the engine sums them, without walking its records. Only site
// table names are accepted; records without a date are never day records.
namespace SiteFigures {

struct MonthSum
{
    double sum = 0;
    qint64 records = 0;

    MonthSum& operator+=(const MonthSum& other)
    {
        sum += other.sum;
        records += other.records;
        return *this;
    }
};

struct Site
{
    // SiteName of the site record, the table's first record.
    QString name;
    // Bytes of the first record dated `day`; none when the day has no record.
    std::optional<double> dayBytes;
    // The sum of Bytes and the number of records dated in the calendar month of `day`.
    MonthSum month;
};

// One statement a table: with a thousand sites, every statement more is a thousand more to
// prepare.
Site read(Database& db, const QString& table, const QDate& day);

} // namespace SiteFigures
