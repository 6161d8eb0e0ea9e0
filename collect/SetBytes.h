#pragma once

#include <QString>
#include <QVariant>

// The text every byte count is shown with: the largest fitting unit of powers of 1024, two
// decimals with the system's decimal mark and no grouping; below 1024 the whole bytes.
// A value that is no number gives "0 Bytes", an empty database value the empty text.
QString SetBytes(const QVariant& value);

// The largest byte count taken from a page: 2^53, above which a double no longer holds every
// whole number.
inline constexpr double LargestByteCount = 9007199254740992.0;

// Reads a byte count as the appliance writes it, whatever the desktop's language: digits with
// "," between groups of three, optionally "." and a fraction, blanks around allowed. A sign,
// an exponent, any other text and a value above LargestByteCount give false in *ok.
double readByteText(const QString& text, bool* ok);
