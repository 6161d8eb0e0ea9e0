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
        layout->activate();
        const QSize need = layout->totalMinimumSize().expandedTo(layout->totalSizeHint());
        size.setWidth(std::max(design.width(), need.width()));
        // Wrapped text takes its height from the width it is given.
        const int height =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(size.width()) : need.height();
        size.setHeight(std::max(design.height(), height));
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
