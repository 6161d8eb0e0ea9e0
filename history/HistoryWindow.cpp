/*
 * Window flags for the history windows; CustomizeWindowHint limits the frame to the hints listed,
 * so neither set has a minimise button.
 */
#include "history/HistoryWindow.h"

namespace HistoryWindow {

Qt::WindowFlags flags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

Qt::WindowFlags resizableFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;
}

} // namespace HistoryWindow
