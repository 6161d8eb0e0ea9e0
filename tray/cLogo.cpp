#include "tray/cLogo.h"

#include "ui/ImageList.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct SystemColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop's system colours by their index, as the palette roles that play the same part.
std::optional<SystemColour> systemColour(int index)
{
    constexpr auto A = QPalette::Active;
    constexpr auto I = QPalette::Inactive;
    constexpr auto D = QPalette::Disabled;
    switch (index) {
    case 0: // scroll bar
        return SystemColour{A, QPalette::Button};
    case 1:  // desktop
    case 12: // application workspace
        return SystemColour{A, QPalette::Dark};
    case 2:  // active caption
    case 13: // highlight
    case 27: // gradient of the active caption
    case 29: // menu highlight
        return SystemColour{A, QPalette::Highlight};
    case 3:  // inactive caption
    case 28: // gradient of the inactive caption
        return SystemColour{I, QPalette::Highlight};
    case 4:  // menu
    case 30: // menu bar
        return SystemColour{A, QPalette::Window};
    case 5: // window
        return SystemColour{A, QPalette::Base};
    case 6:  // window frame
    case 21: // dark 3D shadow
        return SystemColour{A, QPalette::Shadow};
    case 7: // menu text
        return SystemColour{A, QPalette::WindowText};
    case 8: // window text
        return SystemColour{A, QPalette::Text};
    case 9:  // caption text
    case 14: // highlighted text
        return SystemColour{A, QPalette::HighlightedText};
    case 10: // active border
    case 11: // inactive border
    case 15: // button face
        return SystemColour{A, QPalette::Button};
    case 16: // button shadow
        return SystemColour{A, QPalette::Dark};
    case 17: // grey text
        return SystemColour{D, QPalette::Text};
    case 18: // button text
        return SystemColour{A, QPalette::ButtonText};
    case 19: // inactive caption text
        return SystemColour{I, QPalette::HighlightedText};
    case 20: // button highlight
        return SystemColour{A, QPalette::Light};
    case 22: // 3D light
        return SystemColour{A, QPalette::Midlight};
    case 23: // tool tip text
        return SystemColour{A, QPalette::ToolTipText};
    case 24: // tool tip background
        return SystemColour{A, QPalette::ToolTipBase};
    case 26: // hot-tracked item
        return SystemColour{A, QPalette::Link};
    default:
        return std::nullopt;
    }
}

// One channel of the gradient; halves go to the even neighbour, as the current rounding mode
// does by default.
int channel(int start, double difference, int done, int height)
{
    return static_cast<int>(std::nearbyint(start + difference * done / height));
}

// a * b / c rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}

} // namespace

cLogo::ImageProvider cLogo::imageList1()
{
    return [](int index) { return ImageList::pixmap(index + 1); };
}

cLogo::cLogo() : m_end(components(ButtonFace)) {}

bool cLogo::TranslateColor(OleColor oColor, QRgb& rgb)
{
    const quint32 kind = oColor >> 24;
    if (kind == 0x00) {
        rgb = qRgb(oColor & 0xFF, (oColor >> 8) & 0xFF, (oColor >> 16) & 0xFF);
        return true;
    }
    if (kind == 0x80) {
        const std::optional<SystemColour> colour = systemColour(oColor & 0xFF);
        if (!colour)
            return false;
        rgb = QGuiApplication::palette().color(colour->group, colour->role).rgb();
        return true;
    }
    return false;
}

cLogo::Components cLogo::components(OleColor oColor)
{
    QRgb rgb = 0;
    if (!TranslateColor(oColor, rgb))
        return Components{};
    return Components{qRed(rgb), qGreen(rgb), qBlue(rgb)};
}

void cLogo::setStartColor(OleColor oColor)
{
    if (oColor == m_startColor)
        return;
    m_startColor = oColor;
    m_start = components(oColor);
    if (m_surface.picture)
        Draw();
}

void cLogo::setEndColor(OleColor oColor)
{
    if (oColor == m_endColor)
        return;
    m_endColor = oColor;
    m_end = components(oColor);
    if (m_surface.picture)
        Draw();
}

QFont cLogo::captionFont() const
{
    const QFont& source = m_surface.font;
    // The pixel height the point size has at the picture's own resolution.
    int pixels = source.pixelSize();
    if (source.pointSizeF() > 0) {
        const int points = static_cast<int>(std::nearbyint(source.pointSizeF()));
        pixels = mulDiv(points, m_surface.picture->logicalDpiY(), 72);
    }
    QFont font(source.family());
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setWeight(source.bold() ? QFont::Bold : QFont::Normal);
    font.setItalic(source.italic());
    font.setUnderline(source.underline());
    font.setStrikeOut(source.strikeOut());
    return font;
}

void cLogo::Draw()
{
    QPaintDevice* picture = m_surface.picture;
    if (!picture)
        return;
    const int height = picture->height();
    const int width = picture->width();
    // The colour steps divide by the height.
    if (height <= 0)
        return;
    QPainter painter(picture);
    if (!painter.isActive())
        return;

    const int step = std::max(height / 255, 1);
    const double dRed = m_end.red - m_start.red;
    const double dGreen = m_end.green - m_start.green;
    const double dBlue = m_end.blue - m_start.blue;
    Components current = m_start;
    int bottom = height;
    for (int y = height; y >= 0; y -= step) {
        const int top = bottom - step;
        painter.fillRect(QRect(0, top, width, step),
                         QColor(current.red, current.green, current.blue));
        bottom = top;
        current.red = channel(m_start.red, dRed, height - y, height);
        current.green = channel(m_start.green, dGreen, height - y, height);
        current.blue = channel(m_start.blue, dBlue, height - y, height);
    }

    int y0 = height - 2;
    if (m_images && m_iconIndex > 0) {
        painter.drawPixmap(QRect((width - 16) / 2, height - 18, 16, 16), m_images(m_iconIndex));
        y0 = height - 20;
    }

    // The text cell's top-left corner stands at (0, y0) and the text runs upwards, so the
    // glyphs lie right of x = 0 and end at y0.
    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(m_surface.foreColor);
    painter.translate(0, y0);
    painter.rotate(-90);
    painter.drawText(QPointF(0, QFontMetricsF(font, picture).ascent()), m_caption);
}
