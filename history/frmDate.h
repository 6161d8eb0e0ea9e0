#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Calendar Information": the day report in a read-only text box. Closing unloads it.
class frmDate : public QDialog
{
    Q_OBJECT

public:
    explicit frmDate(QWidget* parent);

    void setReport(const QString& text);

    QGroupBox* Frame1;
    QLabel* Label1;
    QPlainTextEdit* txtDate;
    QPushButton* cmdExit;
};
