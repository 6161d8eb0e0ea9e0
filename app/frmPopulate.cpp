#include "app/frmPopulate.h"

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

frmPopulate::frmPopulate(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPopulate"));
    setFixedSize(twips(4710), twips(1035));
    setModal(false);

    Label1 = new QLabel(QStringLiteral("Populating List From Database ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 240, 4455, 195).adjusted(0, -2, 0, 2));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(160, 650, 4365, 255));
    ProgressBar1->setTextVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this]() {
        if (ProgressBar1->value() == ProgressBar1->maximum())
            close();
    });
    Timer1->start();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmPopulate::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.fillRect(twipsRect(120, 600, 4455, 345), QColor(128, 128, 255));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
