/*
 * Implements the About dialog and its LinkLabel links. Each link highlights itself on mouse move
 * and takes the event, while the dialog watches mouse moves on Frame1 through an event filter and
 * ends both highlights there, so a highlight lasts only while the pointer is over its link.
 * Activating a link, by click or key, emits activated, which the dialog turns into opening the web
 * address or a mailto address.
 */
#include "tray/frmAbout.h"

#include "ui/UrlOpener.h"
#include "ui/WindowSize.h"
#include "ui_frmAbout.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    QFont look = font();
    look.setBold(true);
    setFont(look);
    setCursor(Qt::PointingHandCursor);
    // Mouse tracking delivers moves without a button held; strong focus lets Tab reach the link
    // for the key handling and the focus frame.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::highlight()
{
    QFont look = font();
    look.setUnderline(true);
    setFont(look);
    setTextColour(Qt::white);
}

void LinkLabel::endHighlight()
{
    // Checked first so the frame's stream of mouse moves does not reassign the font each time.
    if (font().underline()) {
        QFont look = font();
        look.setUnderline(false);
        setFont(look);
    }
    if (palette().color(foregroundRole()) == QColor(Qt::white))
        setTextColour(Qt::black);
}

void LinkLabel::setTextColour(const QColor& colour)
{
    QPalette look = palette();
    look.setColor(foregroundRole(), colour);
    setPalette(look);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    highlight();
    // Taken here, so that the frame beneath does not end the highlight at once.
    event->accept();
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    // Taking the press keeps it from reaching the frame beneath.
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release outside the label, after dragging away, does not activate the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit activated();
        break;
    default:
        // Other keys, Tab among them, keep the label's usual handling.
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // The focus frame is drawn over the finished label only while it has focus.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmAbout>())
{
    ui->setupUi(this);
    Frame1 = ui->Frame1;
    lblWeb = ui->lblWeb;
    lblMail = ui->lblMail;
    lblWeb->setText(WebAddress);
    lblMail->setText(MailAddress);
    // The dialog sees Frame1's mouse moves through eventFilter, which ends both highlights.
    Frame1->installEventFilter(this);
    connect(lblWeb, &LinkLabel::activated, this, &frmAbout::lblWeb_Click);
    connect(lblMail, &LinkLabel::activated, this, &frmAbout::lblMail_Click);
    // The mouse sees the frame beneath the lines and the notice, which ends the hover.
    for (QWidget* passive : {static_cast<QWidget*>(ui->Line1), static_cast<QWidget*>(ui->Line2),
                             static_cast<QWidget*>(ui->lblDisclaim)})
        passive->setAttribute(Qt::WA_TransparentForMouseEvents);
    WindowSize::fit(this, WindowSize::Kind::Fixed);
}

frmAbout::~frmAbout() = default;

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseMove)
        Frame1_MouseMove();
    // The base result is returned, so the frame still receives its events.
    return QDialog::eventFilter(watched, event);
}

void frmAbout::Frame1_MouseMove()
{
    lblMail->endHighlight();
    lblWeb->endHighlight();
}

void frmAbout::lblWeb_Click()
{
    UrlOpener::open(QUrl(WebAddress));
}

void frmAbout::lblMail_Click()
{
    UrlOpener::open(QUrl(QStringLiteral("mailto:") + MailAddress));
}

void frmAbout::showEvent(QShowEvent* event)
{
    // Centred before the base handler on every showing.
    WindowSize::centre(this);
    QDialog::showEvent(event);
}
