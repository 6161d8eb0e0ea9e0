#pragma once

class QWidget;

// Sizes a window built from a form with a layout. The form's minimum size is the window's
// design size: its default and its minimum, unless the contents need more room (a wider font,
// a larger font size, a higher scale), in which case the window grows to fit them.
namespace WindowSize {

enum class Kind
{
    Fixed,
    Resizable
};

// Call once the window's contents are complete, before it is first shown.
void fit(QWidget* window, Kind kind);
// Centres the window on its screen.
void centre(QWidget* window);

} // namespace WindowSize
