#include "history/HistoryWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace HistoryWindow {

Qt::WindowFlags flags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void fixSizeAndCentre(QDialog* window, const QSize& size)
{
    window->setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace HistoryWindow
