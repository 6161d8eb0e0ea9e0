#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// The text every byte count is shown with: the largest fitting unit of powers of 1024, two
// decimals with the system's decimal mark and no grouping; below 1024 the whole bytes.
// A value that is no number gives "0 Bytes", an empty database value the empty text.
QString SetBytes(const QVariant& value);

// Reads a number as the user's locale writes it: digits, grouping marks, a decimal mark;
// false in *ok for anything else.
double readNumber(const QString& text, bool* ok, const QLocale& locale = QLocale::system());
