#pragma once

#include <QDialog>

// The look the history windows share: a fixed-size dialog window without minimise and
// maximise buttons, centred on the screen, owned by the main window but not blocking it.
namespace HistoryWindow {

Qt::WindowFlags flags();
void fixSizeAndCentre(QDialog* window, const QSize& size);

} // namespace HistoryWindow
