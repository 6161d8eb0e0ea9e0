#include "tray/frmAbout.h"

#include "ui/Twips.h"
#include "ui/UrlOpener.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>
#include <algorithm>

namespace {
// Frame1 stands 80 twips above the window's top, so its children sit that much lower in it
// than in the window.
constexpr int FrameTop = -80;

QRect inFrame(int left, int top, int width, int height)
{
    return twipsRect(left, top - FrameTop, width, height);
}

QFrame* horizontalLine(const char* name, int left, int right, int top, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(inFrame(left, top - 15, right - left, 45));
    // The mouse sees the frame beneath, which ends the hover.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}
} // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont look(QStringLiteral("Tahoma"));
    look.setPointSizeF(8.25);
    look.setBold(true);
    setFont(look);
    setCursor(Qt::PointingHandCursor);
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
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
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
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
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
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tarvo Cobalt Server Monitor"));
    setFixedSize(twips(6750), twips(3090));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1->setGeometry(twipsRect(0, FrameTop, 6735, 3135));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);

    lblWeb = new LinkLabel(WebAddress, Frame1);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setGeometry(inFrame(120, 240, 2295, 255));
    lblMail = new LinkLabel(MailAddress, Frame1);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    lblMail->setGeometry(inFrame(120, 480, 2175, 255));
    // The places were measured for a narrower font; the whole address must show.
    for (LinkLabel* link : {lblWeb, lblMail})
        link->resize(std::max(link->width(), link->sizeHint().width()), link->height());
    connect(lblWeb, &LinkLabel::activated, this, &frmAbout::lblWeb_Click);
    connect(lblMail, &LinkLabel::activated, this, &frmAbout::lblMail_Click);

    horizontalLine("Line1", 120, 6600, 960, Frame1);
    horizontalLine("Line2", 120, 6600, 2160, Frame1);

    lblDisclaim = new QLabel(
        QStringLiteral("This program is protected by copyright law. Reproducing, reverse "
                       "engineering or distributing it, in whole or in part, without the written "
                       "permission of Tarvo Inc. is prohibited and may result in civil and "
                       "criminal penalties."),
        Frame1);
    lblDisclaim->setObjectName(QStringLiteral("lblDisclaim"));
    lblDisclaim->setWordWrap(true);
    lblDisclaim->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaim->setGeometry(inFrame(120, 2280, 6495, 780));
    lblDisclaim->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Small print, in the size the links use.
    QFont small = lblDisclaim->font();
    small.setPointSizeF(8.25);
    lblDisclaim->setFont(small);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseMove)
        Frame1_MouseMove();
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
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
