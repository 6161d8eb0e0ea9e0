#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <functional>

class QPaintDevice;

// Paints a vertical band onto an off-screen picture: a colour gradient from StartColor at the
// bottom to EndColor at the top, an optional 16 x 16 icon near the bottom and a caption
// running from bottom to top. It knows nothing about menus.
class cLogo
{
public:
    // An OLE colour: 0x00BBGGRR, or with the top bit set a system colour whose index is the
    // low byte (0x8000000F is the button face).
    using OleColor = quint32;
    static constexpr OleColor ButtonFace = 0x8000000F;

    // Where to paint: a QImage or QPixmap the caller owns, with the font and the colour that
    // the caption takes on it.
    struct Surface
    {
        QPaintDevice* picture = nullptr;
        QFont font;
        QColor foreColor;
    };

    // The image list behind the icon: gives the image at a 0-based position.
    using ImageProvider = std::function<QPixmap(int index)>;
    // The main window's ImageList1 (position n is image number n + 1).
    static ImageProvider imageList1();

    cLogo();

    // Setting these only stores the value.
    void sethImageList(ImageProvider images = imageList1()) { m_images = std::move(images); }
    void setIconIndex(int lIndex) { m_iconIndex = lIndex; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& sCaption) { m_caption = sCaption; }
    void setDrawingObject(const Surface& picThis) { m_surface = picThis; }

    // A new colour repaints at once when a surface is set; the stored value repaints nothing.
    OleColor StartColor() const { return m_startColor; }
    void setStartColor(OleColor oColor);
    OleColor EndColor() const { return m_endColor; }
    void setEndColor(OleColor oColor);

    void Draw();

    // The RGB value of an OLE colour, system colours taken from the application palette;
    // false for a colour that has no translation.
    static bool TranslateColor(OleColor oColor, QRgb& rgb);

private:
    struct Components
    {
        int red = 0;
        int green = 0;
        int blue = 0;
    };
    static Components components(OleColor oColor);
    QFont captionFont() const;

    ImageProvider m_images;
    int m_iconIndex = 0;
    QString m_caption;
    Surface m_surface;
    OleColor m_startColor = 0;
    OleColor m_endColor = ButtonFace;
    Components m_start;
    Components m_end;
};
