#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QSettings;

// Where the main window was left, kept in the user's settings file between runs: the place
// and size of its client area (inside the window manager's frame), whether it was maximised, and
// the site list's column widths. The file is the user's to edit: a value that is missing, not a
// whole number or out of range is left out, and the window falls back to its defaults for it.
struct WindowPlacement
{
    // Set together or not at all.
    std::optional<QPoint> position;
    std::optional<QSize> size;
    bool maximized = false;
    // Empty when none were stored or any of them was unusable.
    QList<int> columnWidths;

    static WindowPlacement read(const QSettings& settings);
    void write(QSettings& settings) const;

    // The stored rectangle put onto the screen it overlaps most, or centred on the first
    // screen when it overlaps none (a screen that has gone since): shrunk to that screen's
    // available area if larger, never below the minimum, and moved inside the area.
    // screens: the available area of each screen, the first the primary one.
    static QRect fitToScreens(const QRect& stored, const QList<QRect>& screens,
                              const QSize& minimum);
};
