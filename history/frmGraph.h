#pragma once

#include "db/Database.h"

#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QStringList>

class MonthChart;
class QAction;
class QGroupBox;
class QPushButton;
class QToolBar;

// A label that acts as a button: clicked with the mouse, or with Space or Enter once it has
// the focus.
class PageLabel : public QLabel
{
    Q_OBJECT

public:
    PageLabel(const QString& text, const QString& accessibleName, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// "Tarvo Inc. - History and Averages": this month's transfer of every checked site as a
// paged bar chart with its moving average, which zooms, prints and saves as an image. The
// figures are computed once, when the window is loaded.
class frmGraph : public QDialog
{
    Q_OBJECT

public:
    explicit frmGraph(QWidget* parent);

    // The load step: figures of this month for the checked sites. Any failure is told to the
    // user and gives false; the window is then to be unloaded.
    bool Form_Load(Database& db, int rowCount, const QStringList& checkedTables);

    QPrinter& printer() { return m_printer; }
    // Writes the chart as shown into an image file, its format by the name's suffix.
    bool saveImage(const QString& path);
    void cmdPrint_Click();
    void printPreview();

    MonthChart* TChart1;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    PageLabel* lbl1;
    PageLabel* lbl2;
    PageLabel* lbl3;
    PageLabel* lbl4;
    QToolBar* TeeCommander1;
    QAction* actZoomIn;
    QAction* actZoomOut;
    QAction* actZoomReset;
    QAction* actSaveImage;
    QAction* actPrintPreview;
    QLabel* Label1;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;

private:
    void buildToolbar();
    void saveImageAs();

    QPrinter m_printer;
};
