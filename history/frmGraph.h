#pragma once

#include "db/Database.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QStringList>
#include <memory>

class ChartTools;
class MonthChart;
class QAction;
class QGroupBox;
class QPushButton;
class QToolBar;

namespace Ui {
class frmGraph;
}

// A label that acts as a button: clicked with the mouse, or with Space or Enter once it has
// the focus.
class PageLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PageLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// "Tarvo Inc. - History and Averages": a month's transfer of every checked site as a paged
// bar chart with its moving average, which grows with the window, zooms, prints and saves as an
// image. It opens on the current month; the toolbar steps back to earlier months and forward again.
// The sites are those of the moment the window was loaded.
class frmGraph : public QDialog
{
    Q_OBJECT

public:
    explicit frmGraph(QWidget* parent);
    ~frmGraph() override;

    // The load step: figures of this month for the checked sites. Any failure is told to the
    // user and gives false; the window is then to be unloaded.
    bool Form_Load(Database& db, int rowCount, const QStringList& checkedTables);

    // The first day of the month shown.
    QDate month() const { return m_month; }
    // Shows the month before or after the one shown; never a month after the current one.
    void previousMonth();
    void nextMonth();

    QPrinter& printer();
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
    QAction* actPreviousMonth;
    QAction* actNextMonth;
    QLabel* Label1;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;

private:
    void buildToolbar();
    // Shows the figures of the month of `day`; the chart stays as it was when they cannot be
    // read (the exception passes on).
    void showMonth(const QDate& day);
    void stepMonth(int months);

    std::unique_ptr<Ui::frmGraph> ui;
    ChartTools* m_tools = nullptr;
    Database* m_db = nullptr;
    int m_rowCount = 0;
    QStringList m_checkedTables;
    QDate m_month;
};
