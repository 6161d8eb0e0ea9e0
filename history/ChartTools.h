#pragma once

#include <QObject>
#include <QPrinter>

class QAction;
class QCategoryAxis;
class QChartView;
class QIcon;
class QKeySequence;
class QToolBar;
class QWidget;

// The chart windows' toolbar and what it does with a chart: zoom, save as an image, print
// preview and print. Each tool has a shortcut of the window and a tool tip naming it.
class ChartTools : public QObject
{
    Q_OBJECT

public:
    // The toolbar is made as a child of `parent`, within `window`, for `chart`.
    ChartTools(QChartView* chart, QWidget* window, QWidget* parent);

    QToolBar* toolbar() const { return m_toolbar; }
    // Adds a tool: its object name, text, icon and window shortcut.
    QAction* add(const char* name, const QString& text, const QIcon& icon, const QKeySequence& key);
    // The desktop's icon when it has one, `sign` drawn otherwise.
    QIcon icon(const char* themeName, const QString& sign) const;

    QAction* actZoomIn;
    QAction* actZoomOut;
    QAction* actZoomReset;
    QAction* actSaveImage;
    QAction* actPrintPreview;

    QPrinter& printer() { return m_printer; }
    // Writes the chart as shown into an image file, its format by the name's suffix; tells
    // the user when it cannot.
    bool saveImage(const QString& path);
    void saveImageAs(const QString& suggestedName);
    void print();
    void printPreview();
    // Draws the chart as shown, zoom included, into the page of a printer.
    static void printTo(QChartView* chart, QPrinter* printer);
    // Labels a value axis in byte units for its present range.
    static void labelInBytes(QCategoryAxis* axis);

private:
    QChartView* m_chart;
    QWidget* m_window;
    QToolBar* m_toolbar;
    QPrinter m_printer;
};
