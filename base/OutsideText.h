#pragma once

#include <QString>

// Text that came from outside (a page, a setting) and is quoted in a message: a page line can
// be megabytes long, and every repaint of a cell that shows it would lay it all out.
namespace OutsideText {

inline constexpr qsizetype QuotedLength = 40;

// The text itself when it is short, else its first characters followed by "…".
inline QString prefix(const QString& text)
{
    if (text.size() <= QuotedLength)
        return text;
    return text.left(QuotedLength) + QChar(0x2026);
}

} // namespace OutsideText
