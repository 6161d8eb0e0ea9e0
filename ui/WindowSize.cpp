/*
 * Sizes and places top-level windows. fit starts from the window's minimum size and grows each
 * dimension to what its layout needs, then applies the result as a fixed size or as the minimum
 * and current size. centre moves the window to the middle of its screen's available area.
 */
#include "ui/WindowSize.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowSize {

void fit(QWidget* window, Kind kind)
{
    const QSize design = window->minimumSize();
    QSize size = design;
    if (QLayout* layout = window->layout()) {
        // Activating first makes the layout compute from the finished contents before its sizes
        // are read.
        layout->activate();
        const QSize least = layout->totalMinimumSize();
        size.setWidth(std::max(design.width(), least.width()));
        // Wrapped text takes its height from the width it is given.
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(size.width())
                                                       : layout->totalSizeHint().height();
        // For example, a 300 by 200 design with a layout minimum of 320 by 180 and wrapped text
        // 240 high at width 320 gives 320 by 240.
        size.setHeight(std::max({design.height(), least.height(), height}));
    }
    if (kind == Kind::Fixed) {
        window->setFixedSize(size);
    } else {
        window->setMinimumSize(size);
        window->resize(size);
    }
}

void centre(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace WindowSize
