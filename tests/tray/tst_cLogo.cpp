/*
 * Checks how cLogo paints onto a QImage: a stack of bands whose colours run from the start colour
 * at the bottom to the end colour at the top, an optional 16-pixel icon centred near the bottom,
 * and a caption running upwards from just above it. Each test builds a Painted, which points a
 * logo at a magenta-filled image, and then compares pixels against bandColour, which recomputes
 * every band's expected colour. The other tests cover rounding of halves, the black fallback for
 * colours that cannot be translated, repainting only when a colour really changes, and the state
 * of a freshly made logo.
 */
#include "tray/cLogo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>
#include <cmath>

namespace {

// Pure green is used so that an icon-coloured pixel found outside the icon box shows that the icon
// was drawn in the wrong place.
const QColor IconColour(0, 255, 0);
const QString ShortCaption = QStringLiteral("Tarvo");

// Runs the colour through cLogo::TranslateColor and falls back to black when translation fails,
// which is the colour untranslatableColourPaintsBlack expects the painter to use.
QColor colourOf(cLogo::OleColor colour)
{
    QRgb rgb = 0;
    return cLogo::TranslateColor(colour, rgb) ? QColor(rgb) : QColor(Qt::black);
}

// Band k, counted from 0 at the bottom: the start colour for the first two bands, then
// start + difference * (k - 1) * step / H, halves to the even neighbour.
QColor bandColour(const QColor& start, const QColor& end, int k, int step, int height)
{
    // Band 1 already gives start, because its factor k - 1 is 0; this guard also keeps band 0 from
    // being pushed past the start colour.
    if (k < 2)
        return start;
    const auto channel = [&](int s, int e) {
        // std::nearbyint follows the current rounding mode, which by default rounds halves to
        // even. Example: red from 128 to 0 over 256 rows at k = 2 gives 127.5, which becomes 128.
        return static_cast<int>(std::nearbyint(s + double(e - s) * (k - 1) * step / height));
    };
    return QColor(channel(start.red(), end.red()), channel(start.green(), end.green()),
                  channel(start.blue(), end.blue()));
}

// The application font at 10 points, bold. draw() turns the same size into pixels to bound the
// caption's extent.
QFont surfaceFont()
{
    QFont font = QApplication::font();
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

// A picture painted by a cLogo with a plain green image for its icon.
struct Painted
{
    // Magenta is never a band colour in these tests, so any pixel the logo leaves unpainted fails
    // the comparison against its band.
    Painted(int width, int height) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::magenta);
        // The logo keeps a pointer to image. image is declared before logo, so the logo is
        // destroyed first and never points at a freed image.
        logo.setDrawingObject(cLogo::Surface{&image, surfaceFont(), Qt::white});
    }

    // Stands in for the image list and ignores the index it is given. Every index yields the same
    // 16×16 green square.
    static QPixmap greenImage(int)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(IconColour);
        return pixmap;
    }

    QImage image;
    cLogo logo;
};

} // namespace

class tst_cLogo : public QObject
{
    Q_OBJECT

private slots:
    void draw_data();
    void draw();
    void halvesGoToTheEvenNeighbour();
    void untranslatableColourPaintsBlack();
    void repaintOnlyOnNewColour_data();
    void repaintOnlyOnNewColour();
    void creationState();
};

void tst_cLogo::draw_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<int>("iconIndex");
    QTest::addColumn<QColor>("topRow"); // invalid: follows from the palette

    // The height is under 255, so step is 1 and the top row is band 236. A 255 channel falls to
    // 255·2/237 ≈ 2.15, which rounds to 2, and a 128 channel falls to 1.08, which rounds to 1.
    QTest::newRow("237 high, icon")
        << 17 << 237 << 0xFF8080u << 0u << true << 26 << QColor(1, 1, 2);
    // IconIndex 0 counts as no icon (see icon below), so the caption starts lower.
    QTest::newRow("237 high, IconIndex 0")
        << 17 << 237 << 0xFF8080u << 0u << true << 0 << QColor(1, 1, 2);
    QTest::newRow("237 high, no image list")
        << 17 << 237 << 0xFF8080u << 0u << false << 26 << QColor(1, 1, 2);
    // Here step is 600/255 = 2 and the top band is 599/2 = 299. A 255 channel reaches 255·4/600 ≈
    // 1.7, which rounds to 2, and a 128 channel reaches 0.85, which rounds to 1.
    QTest::newRow("600 high, icon")
        << 17 << 600 << 0xFF8080u << 0u << true << 26 << QColor(1, 1, 2);
    // The top colour depends on the palette's button face, so it is left invalid and derived from
    // bandColour below.
    QTest::newRow("600 high, button face at the top")
        << 17 << 600 << 0u << uint(cLogo::ButtonFace) << true << 26 << QColor();
    // The top band is 299 of 300 rows. A channel going from 0 to 255 reaches 255·298/300 ≈ 253.3,
    // which rounds to 253, and the icon box starts at x = (40 − 16)/2 = 12.
    QTest::newRow("40 wide, icon centred")
        << 40 << 300 << 0x0000FFu << 0xFFFFFFu << true << 3 << QColor(255, 253, 253);
}

void tst_cLogo::draw()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(bool, withImages);
    QFETCH(int, iconIndex);
    QFETCH(QColor, topRow);

    Painted p(width, height);
    p.logo.setStartColor(start);
    p.logo.setEndColor(end);
    p.logo.setCaption(ShortCaption);
    if (withImages)
        p.logo.sethImageList(&Painted::greenImage);
    p.logo.setIconIndex(iconIndex);
    p.logo.Draw();
    const QImage& image = p.image;

    const QColor startColour = colourOf(start);
    const QColor endColour = colourOf(end);
    // This is the number of rows per band, never less than 1. For example, 237 rows give 1 and 600
    // rows give 2.
    const int step = std::max(height / 255, 1);
    const bool icon = withImages && iconIndex > 0;
    // The icon covers rows height−18 to height−3, which leaves 2 rows clear below it.
    const QRect iconBox((width - 16) / 2, height - 18, 16, 16);
    // The caption's lowest point sits above the icon, or 2 rows above the bottom when there is no
    // icon.
    const int y0 = icon ? height - 20 : height - 2;

    // The corners stay clear of icon and caption.
    QCOMPARE(image.pixelColor(width - 1, height - 1), startColour);
    // Row height−step−1 lies in band 1, which bandColour also makes the start colour.
    QCOMPARE(image.pixelColor(width - 1, height - step - 1), startColour);
    if (!topRow.isValid())
        topRow = bandColour(startColour, endColour, (height - 1) / step, step, height);
    QCOMPARE(image.pixelColor(width - 1, 0), topRow);
    QCOMPARE(image.pixelColor(0, 0), topRow);

    // Every pixel is its band's colour, the icon's or part of the caption.
    QRect text;
    int iconPixels = 0;
    // Row y belongs to band (height−1−y)/step, so the bottom row is band 0. Any pixel that is
    // neither its band's colour nor inside the icon box is added to the caption's bounding
    // rectangle.
    for (int y = 0; y < height; ++y) {
        const QColor band =
            bandColour(startColour, endColour, (height - 1 - y) / step, step, height);
        for (int x = 0; x < width; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (icon && iconBox.contains(x, y)) {
                QCOMPARE(pixel, IconColour);
                ++iconPixels;
            } else if (pixel != band) {
                QVERIFY2(pixel != IconColour,
                         qPrintable(QStringLiteral("icon at %1,%2").arg(x).arg(y)));
                text |= QRect(x, y, 1, 1);
            }
        }
    }
    // The count must be 16 × 16 = 256 when an icon is drawn.
    QCOMPARE(iconPixels, icon ? 256 : 0);

    // The caption runs upwards from (0, y0), its glyphs right of x = 0.
    QFont font = surfaceFont();
    // Points are 1/72 inch. At 96 dpi, 10 points becomes 13.33, which rounds to 13 pixels.
    font.setPixelSize(qRound(10.0 * image.logicalDpiY() / 72));
    const QFontMetrics metrics(font);
    QVERIFY(!text.isEmpty());
    // The caption is turned on its side, so its line height lies along x and must fit between 0
    // and the font's height.
    QVERIFY2(text.left() >= 0 && text.right() <= metrics.height(),
             qPrintable(QStringLiteral("text x from %1 to %2").arg(text.left()).arg(text.right())));
    // The lowest caption pixel may sit up to 4 rows above y0, which leaves room for the glyphs'
    // own bottom bearing.
    QVERIFY2(text.bottom() <= y0 && text.bottom() >= y0 - 4,
             qPrintable(QStringLiteral("lowest text pixel %1, y0 %2").arg(text.bottom()).arg(y0)));
    // Turned on its side, the caption's vertical extent is roughly its horizontal advance, so it
    // must be at least 3/4 of it and no more than 2 pixels over.
    QVERIFY(text.height() >= metrics.horizontalAdvance(ShortCaption) * 3 / 4);
    QVERIFY(text.height() <= metrics.horizontalAdvance(ShortCaption) + 2);
}

void tst_cLogo::halvesGoToTheEvenNeighbour()
{
    // Red from 128 to 0 over 256 rows: band k is 128 - (k - 1) / 2.
    Painted p(17, 256);
    p.logo.setStartColor(0x000080);
    p.logo.setEndColor(0);
    p.logo.Draw();
    QCOMPARE(p.image.pixelColor(16, 255 - 2).red(), 128); // 127.5
    // Row 252 is band 3, where 128 − 128·2/256 = 127 exactly, so no rounding is involved.
    QCOMPARE(p.image.pixelColor(16, 255 - 3).red(), 127);
    QCOMPARE(p.image.pixelColor(16, 255 - 4).red(), 126); // 126.5
    QCOMPARE(p.image.pixelColor(16, 255 - 6).red(), 126); // 125.5
}

void tst_cLogo::untranslatableColourPaintsBlack()
{
    // Painted has already given the logo its surface, so each setter below repaints without any
    // call to Draw.
    Painted p(17, 100);
    p.logo.setEndColor(0x0000FF);
    p.logo.setStartColor(0x00FF00);
    QCOMPARE(p.image.pixelColor(16, 99), QColor(0, 255, 0));
    p.logo.setStartColor(0x80000019); // no system colour has index 25
    QCOMPARE(p.image.pixelColor(16, 99), QColor(Qt::black));
    // The top row is band 99. The end channel 255 reaches 255·98/100 = 249.9, which rounds to 250.
    QCOMPARE(p.image.pixelColor(16, 0), QColor(250, 0, 0));
    // Going back to green first makes the bottom pixel green again, so the black check that
    // follows can only pass if the palette index itself paints black.
    p.logo.setStartColor(0x00FF00);
    p.logo.setStartColor(0x01000010); // a palette index, and no palette
    QCOMPARE(p.image.pixelColor(16, 99), QColor(Qt::black));
}

void tst_cLogo::repaintOnlyOnNewColour_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("repaints");
    // Setting a colour to the value it already has, or changing the caption or icon, must not
    // repaint. Only a new start or end colour repaints.
    QTest::newRow("StartColor to its own value") << "start same" << false;
    QTest::newRow("EndColor to its own value") << "end same" << false;
    QTest::newRow("Caption") << "caption" << false;
    QTest::newRow("IconIndex") << "icon" << false;
    QTest::newRow("StartColor to a new value") << "start new" << true;
    QTest::newRow("EndColor to a new value") << "end new" << true;
}

void tst_cLogo::repaintOnlyOnNewColour()
{
    QFETCH(QString, change);
    QFETCH(bool, repaints);

    Painted p(17, 237);
    p.logo.setStartColor(0xFF8080);
    p.logo.setEndColor(0);
    p.logo.Draw();
    const QPoint marker(16, 100);
    // After Draw one pixel is marked magenta. A repaint overwrites it, so its colour afterwards
    // shows whether the setter repainted.
    p.image.setPixelColor(marker, Qt::magenta);

    if (change == "start same")
        p.logo.setStartColor(0xFF8080);
    else if (change == "end same")
        p.logo.setEndColor(0);
    else if (change == "caption")
        p.logo.setCaption(ShortCaption);
    else if (change == "icon")
        p.logo.setIconIndex(5);
    else if (change == "start new")
        p.logo.setStartColor(0x00FF00);
    else
        p.logo.setEndColor(0x00FF00);

    QCOMPARE(p.image.pixelColor(marker) != QColor(Qt::magenta), repaints);
}

void tst_cLogo::creationState()
{
    cLogo logo;
    // A new logo starts with colour 0 at the bottom and the button face at the top.
    QCOMPARE(logo.StartColor(), 0u);
    QCOMPARE(logo.EndColor(), cLogo::ButtonFace);
    QVERIFY(logo.Caption().isEmpty());
    // With no drawing surface set, Draw must return without painting anything.
    logo.Draw();

    // Black at the bottom to the button face at the top.
    QImage image(17, 100, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    logo.setDrawingObject(cLogo::Surface{&image, surfaceFont(), Qt::white});
    logo.Draw();
    const QColor face = QApplication::palette().color(QPalette::Button);
    QCOMPARE(image.pixelColor(16, 99), QColor(Qt::black));
    // The top row is band 99 with step 1 over 100 rows, taken from the palette's button face.
    QCOMPARE(image.pixelColor(16, 0), bandColour(Qt::black, face, 99, 1, 100));
}

QTEST_MAIN(tst_cLogo)
#include "tst_cLogo.moc"
