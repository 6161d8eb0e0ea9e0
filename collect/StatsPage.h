#pragma once

#include "base/Failure.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

class PageFile;

// A statistics page that does not have the expected form.
class StatsPageError : public Failure
{
public:
    using Failure::Failure;
};

// Reads the period and the byte count from a statistics page as the page file holds it:
// lines end at a CR (a LF right after it belongs to the line end); the line after the one
// holding "Period Covered" carries the period's first date, or "no activity" for yesterday;
// the line after the one holding "Bytes Transferred" carries the byte count, and reading stops
// there.
class StatsPage
{
public:
    struct Result
    {
        // The text of the byte-count cell; empty when the page holds none.
        QString byteText;
        // The period's first day as "m/d/yyyy"; empty when the page has no period line before
        // the byte count. It is not checked to be a date: looking it up in the database does.
        QString dayText;

        bool hasBytes() const { return !byteText.isEmpty(); }
    };

    static Result parse(const QByteArray& fileBytes);
    static Result read(const PageFile& file);

    // The number of bytes a byte text spells, read as the appliance writes it whatever the
    // desktop's language (see readByteText). Anything else throws "Type mismatch".
    static double byteValue(const QString& byteText);

    // The day text of one period line.
    static QString periodDay(const QString& line);
    // The byte text of one byte-count line.
    static QString byteCount(const QString& line);
};
