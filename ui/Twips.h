#pragma once

#include <QRect>

// Window geometry is laid out in twips, 15 to a pixel.
constexpr int twips(int t)
{
    return t / 15;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
