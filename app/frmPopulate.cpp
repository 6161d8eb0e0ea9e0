/*
 * A frameless, always-on-top, modeless box with a label and a progress bar, which its owner
 * updates. A timer polls the bar and closes the box as soon as the bar's value reaches its
 * maximum.
 */
#include "app/frmPopulate.h"

#include "ui/WindowSize.h"
#include "ui_frmPopulate.h"

#include <QPainter>
#include <QTimer>

frmPopulate::frmPopulate(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::frmPopulate>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    ProgressBar1 = ui->ProgressBar1;
    setModal(false);

    // The bar sits in a band of its own colour.
    QPalette band = ui->barFrame->palette();
    band.setColor(QPalette::Window, QColor(128, 128, 255));
    ui->barFrame->setPalette(band);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Polled every millisecond, so the box closes almost as soon as the owner fills the bar, and
    // the owner needs no close call of its own.
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this]() {
        if (ProgressBar1->value() == ProgressBar1->maximum())
            close();
    });
    Timer1->start();

    WindowSize::fit(this, WindowSize::Kind::Fixed);
    WindowSize::centre(this);
}

frmPopulate::~frmPopulate() = default;

void frmPopulate::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Without a title bar, the window draws its own border.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // Shrunk by one pixel because an outline drawn at the full rect would fall outside the right
    // and bottom edges.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
