#pragma once

#include <QDialog>
#include <memory>

class QGroupBox;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class frmDate;
}

// "Calendar Information": the day report in a read-only text box, whose context menu also
// saves it to a file and copies all of it. The text box grows with the window. Closing
// unloads it.
class frmDate : public QDialog
{
    Q_OBJECT

public:
    explicit frmDate(QWidget* parent);
    ~frmDate() override;

    void setReport(const QString& text);

    // The text box's context menu: its own items, then "Save As…" and "Copy All". The caller
    // owns it.
    QMenu* reportMenu();
    // Writes the report as shown, UTF-8, all at once or not at all; a failure is told to the
    // user and gives false.
    bool saveReport(const QString& path);

    QGroupBox* Frame1;
    QLabel* Label1;
    QPlainTextEdit* txtDate;
    QPushButton* cmdExit;
    QAction* actSaveAs;
    QAction* actCopyAll;

private:
    void saveReportAs();

    std::unique_ptr<Ui::frmDate> ui;
};
