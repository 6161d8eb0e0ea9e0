#pragma once

#include <QDialog>

// The looks the history windows share: a dialog window without a minimise button, owned by
// the main window but not blocking it; fixed in size, or resizable with a maximise button.
namespace HistoryWindow {

Qt::WindowFlags flags();
Qt::WindowFlags resizableFlags();

} // namespace HistoryWindow
