#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box and input box of the program passes through here, so that a test can
// give the next answer before the box would appear. Every text is shown as plain text.
namespace Dialogs {

QMessageBox::StandardButton
message(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The text typed, or the empty text when cancelled.
QString input(QWidget* parent, const QString& prompt, const QString& title);

// The file the user chose to open, or the empty text when cancelled. filter as QFileDialog
// takes it: "CSV files (*.csv);;All files (*)".
QString openFile(QWidget* parent, const QString& title, const QString& filter);

// For tests: queued answers are taken one by one instead of showing a box. Every box asked
// for, answered or shown, is recorded as "title|text".
void queueAnswer(QMessageBox::StandardButton answer);
// In strict mode a box with no queued answer ends the test run at once instead of waiting
// for a user who is not there.
void setStrict(bool strict);
void queueInput(const QString& text);
// The next file chooser's answer; the empty text cancels it.
void queueFileName(const QString& path);
QStringList asked();
void clear();

} // namespace Dialogs
