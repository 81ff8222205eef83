// The drawing helpers: colour values, the classic line, the inverted focus
// rectangle, colour-key masks and masked copies, and the parent skin under
// a child.
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinBackgroundSource.h"

using namespace velkor;
using namespace velkor::gdi;

namespace {

// QImage's constructor leaves the pixels uninitialised, so the fill is what gives each test a
// known background. Format_RGB32 reads back with alpha 0xFF, so results compare equal to qRgb
// values.
QImage Filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The comparison covers the whole QRgb, alpha included, so pass colours built with qRgb; a bare
// 0x00RRGGBB value would match nothing in an RGB32 image.
int CountColour(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
    return n;
}

// A parent whose skin is a gradient that encodes its own coordinates.
class CoordinateSkin : public QWidget, public SkinBackgroundSource {
public:
    // Each coordinate keeps only its low 8 bits, so the pattern repeats after 256 pixels. The 200
    // by 100 skin used below stays under that, so a wrong offset changes the colour.
    static QRgb At(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, 0x40); }
    // The area is in the skin's own coordinates, but the image is drawn at the painter's origin:
    // output pixel (0, 0) shows At(area.x(), area.y()).
    void PaintSkinBackground(QPainter& p, const QRect& area) const override
    {
        QImage img(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) img.setPixel(x, y, At(area.x() + x, area.y() + y));
        p.drawImage(0, 0, img);
    }
};

}  // namespace

TEST(GdiDrawTest, ColourValues)
{
    EXPECT_EQ(ColorRefToRgb(0x0000FF), qRgb(255, 0, 0));
    EXPECT_EQ(ColorRefToRgb(0xFF0000), qRgb(0, 0, 255));
    // Red sits in the low byte of a colour reference: 0x281414 splits into blue 0x28, green 0x14
    // and red 0x14.
    EXPECT_EQ(ColorRefToRgb(0x281414), qRgb(0x14, 0x14, 0x28));
    EXPECT_EQ(RgbToColorRef(qRgb(0x12, 0x34, 0x56)), 0x563412u);
    QImage pic = Filled(4, 4, qRgb(1, 2, 3));
    pic.setPixel(2, 1, qRgb(9, 8, 7));
    // The black last argument differs from both picture colours, so a fallback to it could not
    // pass for a pixel read at the given point.
    EXPECT_EQ(ResolveColor(kPixelColor, pic, QPoint(2, 1), qRgb(0, 0, 0)), qRgb(9, 8, 7));
    EXPECT_EQ(ResolveColor(kPixelColor, pic, QPoint(0, 0), qRgb(0, 0, 0)), qRgb(1, 2, 3));
    EXPECT_EQ(ResolveColor(kSystemColor, pic, QPoint(0, 0), qRgb(0xAA, 0xBB, 0xCC)), qRgb(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(ResolveColor(0x00FF00, pic, QPoint(0, 0), qRgb(0, 0, 0)), qRgb(0, 255, 0));
}

TEST(GdiDrawTest, LineSetsItsFirstPixelAndNotItsLast)
{
    struct Case {
        QPoint from, to;
        std::vector<QPoint> on;
        std::vector<QPoint> off;
    };
    // The end point is left out whichever way the line runs: (5,2) to (1,2) sets x = 5 down to 2.
    // A line whose ends coincide therefore sets nothing.
    const Case cases[] = {
        {{1, 2}, {5, 2}, {{1, 2}, {2, 2}, {4, 2}}, {{5, 2}, {0, 2}}},
        {{5, 2}, {1, 2}, {{5, 2}, {2, 2}}, {{1, 2}, {6, 2}}},
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {3, 3}}, {{4, 4}, {1, 0}}},
        {{3, 0}, {3, 6}, {{3, 0}, {3, 5}}, {{3, 6}}},
        {{2, 2}, {2, 2}, {}, {{2, 2}}},
    };
    for (const Case& c : cases) {
        QImage img = Filled(8, 8, qRgb(0, 0, 0));
        GdiLine(img, c.from, c.to, qRgb(255, 255, 255));
        for (QPoint p : c.on) EXPECT_EQ(img.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        for (QPoint p : c.off) EXPECT_EQ(img.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    }
    // Lines past the image edge are clipped, not written out of bounds.
    QImage small = Filled(4, 4, qRgb(0, 0, 0));
    GdiLine(small, QPoint(-10, 1), QPoint(20, 1), qRgb(255, 0, 0));
    // Of x = -10 to 19, only columns 0 to 3 of row 1 lie inside the image, hence 4 pixels.
    EXPECT_EQ(CountColour(small, qRgb(255, 0, 0)), 4);
}

TEST(GdiDrawTest, LineRasterOperationsCombineWithTheImage)
{
    const QRgb back = ColorRefToRgb(0x281414);
    struct Case {
        QPainter::CompositionMode mode;
        QRgb pen;
        QRgb expected;
    };
    // The background is red 0x14, green 0x14, blue 0x28. In the NotSourceAndDestination row, red
    // gives ~0x10 & 0x14 = 0x04, green stays 0x14 because the pen has none, and blue gives ~0x08 &
    // 0x28 = 0x20.
    const Case cases[] = {
        {QPainter::RasterOp_SourceOrDestination, qRgb(255, 0, 0), ColorRefToRgb(0x2814FF)},
        {QPainter::RasterOp_NotSourceAndDestination, qRgb(0x10, 0, 0x08), qRgb(0x04, 0x14, 0x20)},
        {QPainter::RasterOp_SourceXorDestination, qRgb(0x14, 0x14, 0x28), qRgb(0, 0, 0)},
        {QPainter::RasterOp_SourceAndDestination, qRgb(0x04, 0xFF, 0xFF), qRgb(0x04, 0x14, 0x28)},
        {QPainter::CompositionMode_SourceOver, qRgb(1, 2, 3), qRgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        QImage img = Filled(4, 1, back);
        GdiLine(img, QPoint(0, 0), QPoint(3, 0), c.pen, c.mode);
        EXPECT_EQ(img.pixel(1, 0), c.expected) << int(c.mode);
        EXPECT_EQ(img.pixel(3, 0), back);
    }
}

TEST(GdiDrawTest, FocusRectangleIsDottedAndUndoneByASecondDrawing)
{
    QImage img = Filled(20, 10, qRgb(0x10, 0x20, 0x30));
    const QImage before = img;
    // The outline has 2 * (12 + 7) - 4 = 34 pixels, as the four corners are shared between sides.
    const QRect r(2, 1, 12, 7);
    DrawFocusRectXor(img, r);
    // Each channel is its complement: 0xFF - 0x10 = 0xEF, 0xFF - 0x20 = 0xDF, 0xFF - 0x30 = 0xCF.
    const QRgb inverted = qRgb(0xEF, 0xDF, 0xCF);
    const int n = CountColour(img, inverted);
    // Every other pixel of the 34-pixel outline, nothing inside or outside.
    EXPECT_EQ(n, 17);
    EXPECT_EQ(img.pixel(5, 4), before.pixel(5, 4));
    EXPECT_EQ(img.pixel(0, 0), before.pixel(0, 0));
    // QRect::right() is the last column inside the rectangle, 13 here, so x + 1 stays on the top
    // edge.
    for (int x = r.left(); x < r.right(); ++x) EXPECT_NE(img.pixel(x, r.top()), img.pixel(x + 1, r.top()));
    DrawFocusRectXor(img, r);
    EXPECT_TRUE(img == before);
}

TEST(GdiDrawTest, KeyMaskAndMaskedCopiesLeaveTheBackgroundWhereTheKeyWas)
{
    const QRgb key = qRgb(255, 0, 255), back = qRgb(0x20, 0x40, 0x60), ink = qRgb(0xC0, 0x80, 0x10);
    QImage pic = Filled(6, 4, key);
    for (int x = 1; x < 5; ++x) pic.setPixel(x, 2, ink);
    const QImage mask = BuildColorKeyMask(pic, key);
    EXPECT_EQ(mask.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(CountColour(mask, qRgb(0, 0, 0)), 4);

    // And with the mask, or with the cleared picture: the classic pair.
    QImage cleared = pic;
    ClearKeyPixels(cleared, key);
    EXPECT_EQ(cleared.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(cleared.pixel(2, 2), ink);
    QImage dst = Filled(10, 6, back);
    // The order matters. The white mask keeps the background and the black mask clears the ink's
    // place; the OR then adds ink there and black, which changes nothing, elsewhere. Run the other
    // way round, the AND would wipe the ink.
    BlitAnd(dst, QPoint(3, 1), mask, mask.rect());
    BlitOr(dst, QPoint(3, 1), cleared, cleared.rect());
    EXPECT_EQ(dst.pixel(3, 1), back);
    // Destination (5, 3) less the offset (3, 1) is picture pixel (2, 2), which is ink.
    EXPECT_EQ(dst.pixel(5, 3), ink);
    EXPECT_EQ(CountColour(dst, ink), 4);

    // The keyed copy gives the same picture in one step, also clipped.
    QImage keyed = Filled(10, 6, back);
    KeyedCopy(keyed, QPoint(3, 1), pic, pic.rect(), key);
    EXPECT_TRUE(keyed == dst);
    QImage edge = Filled(4, 4, back);
    KeyedCopy(edge, QPoint(-2, -1), pic, pic.rect(), key);
    // With the offset (-2, -1), destination (0, 1) comes from picture pixel (2, 2), ink, and (3,
    // 0) from (5, 1), key.
    EXPECT_EQ(edge.pixel(0, 1), ink);
    EXPECT_EQ(edge.pixel(3, 0), back);

    // Exclusive-or twice restores.
    QImage x = Filled(6, 4, back);
    BlitXor(x, QPoint(0, 0), pic, pic.rect());
    BlitXor(x, QPoint(0, 0), pic, pic.rect());
    EXPECT_TRUE(x == Filled(6, 4, back));
    // A source rectangle selects a frame of a strip.
    QImage strip = Filled(8, 2, qRgb(1, 1, 1));
    for (int y = 0; y < 2; ++y)
        for (int xx = 4; xx < 8; ++xx) strip.setPixel(xx, y, qRgb(2, 2, 2));
    QImage one = Filled(4, 2, 0);
    BlitCopy(one, QPoint(0, 0), strip, QRect(4, 0, 4, 2));
    EXPECT_EQ(CountColour(one, qRgb(2, 2, 2)), 8);
}

TEST(GdiDrawTest, ParentSkinIsPaintedUnderAChildAtItsPlace)
{
    // The widgets live on the stack, parents declared first. Destruction runs in reverse, so each
    // child detaches before its parent would try to delete it.
    CoordinateSkin top;
    top.resize(200, 100);
    QWidget panel(&top);
    panel.setGeometry(20, 10, 150, 80);
    QWidget child(&panel);
    child.setGeometry(7, 5, 30, 20);
    QImage buf(30, 20, QImage::Format_RGB32);
    PaintParentBackground(&child, buf);
    // The offsets add up through the plain panel: 20 + 7 = 27 and 10 + 5 = 15. The far corner (29,
    // 19) then lands on (56, 34).
    EXPECT_EQ(buf.pixel(0, 0), CoordinateSkin::At(27, 15));
    EXPECT_EQ(buf.pixel(29, 19), CoordinateSkin::At(56, 34));
    QImage part(4, 4, QImage::Format_RGB32);
    PaintParentBackground(&child, part, QPoint(10, 2));
    // The extra point shifts the origin within the child: x = 27 + 10 + 1 = 38, y = 15 + 2 + 1 =
    // 18.
    EXPECT_EQ(part.pixel(1, 1), CoordinateSkin::At(38, 18));

    // No skin among the ancestors: the parent's window colour.
    QWidget plain;
    QPalette pal = plain.palette();
    pal.setColor(QPalette::Window, QColor(0x11, 0x22, 0x33));
    plain.setPalette(pal);
    QWidget inner(&plain);
    inner.setGeometry(0, 0, 10, 10);
    QImage b2(10, 10, QImage::Format_RGB32);
    PaintParentBackground(&inner, b2);
    EXPECT_EQ(b2.pixel(5, 5), qRgb(0x11, 0x22, 0x33));
}
