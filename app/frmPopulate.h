#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

namespace Ui {
class frmPopulate;
}

// The small box that reports while start-up fills the site list; it closes itself once its
// bar is full.
class frmPopulate : public QDialog
{
    Q_OBJECT

public:
    explicit frmPopulate(QWidget* parent = nullptr);
    ~frmPopulate() override;

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::frmPopulate> ui;
};
