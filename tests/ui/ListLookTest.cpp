// The gradient fill and the colour header: strip sizes and colours, the
// rectangle bound, the header's height, edges and white inset text.
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTreeWidgetItem>

#include <set>

#include <gtest/gtest.h>

#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/FillGradientRect.h"
#include "ui/widgets/GdiDraw.h"

namespace {

// Both values are in 0x00BBGGRR order, so kTop is red A0, green A0, blue AC. Each channel of kTop
// is larger than in kBottom, so the differences in Expected are positive and its division rounds
// towards the bottom colour.
constexpr uint32_t kTop = 0xACA0A0, kBottom = 0x646060;
// No channel here reaches 0x60, the lowest value in the gradient, so a painted pixel cannot be
// mistaken for background. The FF alpha is needed because pixel() reports Format_RGB32 pixels as
// opaque.
constexpr QRgb kOutside = 0xFF123456;

QImage Filled(int w, int h, const QRect& rect)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kOutside);
    QPainter p(&img);
    FillGradientRect(p, rect, kTop, kBottom);
    return img;
}

// The colour of row o (0 at the top) of a gradient h high with strips of s
// rows, counted up from the bottom: strip k = ceil((h - o) / s).
QRgb Expected(int o, int h, int s)
{
    // Adding s - 1 makes the integer division round up. With 601 rows in strips of 2, the top row
    // gives 602 / 2 = 301, a strip of a single row, and the last row gives 2 / 2 = 1, so k does
    // not reach 0.
    const int k = (h - o + s - 1) / s;
    uint32_t c = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int lo = int((kBottom >> shift) & 0xFF), hi = int((kTop >> shift) & 0xFF);
        // Multiplying before dividing keeps the fraction until the end. Where k * s exceeds h,
        // truncation still lands on the top colour: 64 * 602 / 601 is 64.
        c |= uint32_t(lo + (hi - lo) * k * s / h) << shift;
    }
    return velkor::gdi::ColorRefToRgb(c);
}

}  // namespace

TEST(FillGradientRectTest, TwentyFivePixelsGiveOneStripPerRowFromTopColourToOneStepAboveBottom)
{
    const QImage img = Filled(10, 40, QRect(0, 5, 10, 25));
    std::set<QRgb> colours;
    // Red runs over 64 levels in 25 rows, more than two per row, so no two rows round to the same
    // colour and 25 distinct colours mean one strip per row.
    for (int y = 5; y < 30; ++y) colours.insert(img.pixel(3, y));
    EXPECT_EQ(colours.size(), 25u);
    EXPECT_EQ(img.pixel(3, 5), velkor::gdi::ColorRefToRgb(kTop));
    // Bottom row, k = 1: red is 0x60 + 64 / 25 = 0x62 and blue is 0x64 + 72 / 25 = 0x66. The next
    // line spells out the swapped byte order.
    EXPECT_EQ(img.pixel(3, 29), velkor::gdi::ColorRefToRgb(0x666262));
    EXPECT_EQ(img.pixel(3, 29), qRgb(0x62, 0x62, 0x66));
    EXPECT_EQ(img.pixel(3, 4), kOutside);
    EXPECT_EQ(img.pixel(3, 30), kOutside);
}

TEST(FillGradientRectTest, StripHeightAndBoundsByRectangleHeight)
{
    struct Case {
        int height;
        int strip;
    };
    // 600 is a multiple of its strip; 601 and 1000 leave a remainder at the top.
    for (const Case c : {Case{600, 2}, Case{254, 1}, Case{510, 2}, Case{601, 2}, Case{1000, 3}}) {
        SCOPED_TRACE(c.height);
        const int top = 7;
        // The rectangle covers columns 1 and 2 of 4 and leaves rows free above and below, so
        // spilling over any side hits a kOutside pixel.
        const QImage img = Filled(4, c.height + 20, QRect(1, top, 2, c.height));
        // ASSERT stops at the first wrong row, which is printed, instead of reporting up to 1000
        // failures.
        for (int o = 0; o < c.height; ++o) ASSERT_EQ(img.pixel(2, top + o), Expected(o, c.height, c.strip)) << o;
        EXPECT_EQ(img.pixel(1, top + c.height - 1), Expected(c.height - 1, c.height, c.strip));
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(img.pixel(x, top - 1), kOutside);
            EXPECT_EQ(img.pixel(x, top + c.height), kOutside);
        }
        EXPECT_EQ(img.pixel(0, top + 3), kOutside);
        EXPECT_EQ(img.pixel(3, top + 3), kOutside);
    }
    // Two-row strips: rows 598 and 599 of 600 share the first strip.
    const QImage img = Filled(2, 600, QRect(0, 0, 2, 600));
    EXPECT_EQ(img.pixel(0, 598), img.pixel(0, 599));
    EXPECT_EQ(img.pixel(0, 0), velkor::gdi::ColorRefToRgb(kTop));
}

TEST(FillGradientRectTest, EmptyRectanglePaintsNothing)
{
    // Zero height, zero width and negative height are separate cases; a zero height would also be
    // a zero divisor in a formula like the one in Expected.
    for (const QRect r : {QRect(0, 0, 5, 0), QRect(0, 0, 0, 5), QRect(2, 2, 3, -4)}) {
        const QImage img = Filled(8, 8, r);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(img.pixel(x, y), kOutside);
    }
}

TEST(CColorHeaderCtrlTest, DefaultsAndSetters)
{
    CColorListCtrl list;
    CColorHeaderCtrl* h = list.Header();
    EXPECT_EQ(list.header(), h);
    EXPECT_EQ(h->Height(), 25);
    EXPECT_EQ(h->sizeHint().height(), 25);
    EXPECT_FALSE(h->GradientOn());
    EXPECT_EQ(h->TextColor(), 0u);
    EXPECT_EQ(h->FlatColor(), 0x275165u);
    // Colours 1 and 2 feed the header's text and flat fill, while 3 and 6 are simply read back by
    // index.
    list.SetColor1(0xFFFFFF);
    list.SetColor2(0x808080);
    list.SetColor3(1);
    list.SetColor6(6);
    EXPECT_EQ(h->TextColor(), 0xFFFFFFu);
    EXPECT_EQ(h->FlatColor(), 0x808080u);
    EXPECT_EQ(list.Color(3), 1u);
    EXPECT_EQ(list.Color(6), 6u);
    list.SetHeaderColors(kTop, kBottom);
    EXPECT_TRUE(h->GradientOn());
    EXPECT_EQ(h->GradientTop(), kTop);
    EXPECT_EQ(h->GradientBottom(), kBottom);
    EXPECT_EQ(list.OutlineColor(), 0u);
}

TEST(CColorHeaderCtrlTest, OwnerDrawnItemHasGradientEdgesAndWhiteInsetText)
{
    CColorListCtrl list;
    list.setHeaderLabels({QStringLiteral("WWWW"), QStringLiteral("Resolution")});
    list.SetHeaderColors(kTop, kBottom);
    EXPECT_FALSE(list.Header()->IsOwnerDraw(0));
    // Marks both existing columns as owner drawn and also turns the header text white, without a
    // SetColor1 call.
    list.SetHeaderOwnerDraw();
    EXPECT_TRUE(list.Header()->IsOwnerDraw(0));
    EXPECT_TRUE(list.Header()->IsOwnerDraw(1));
    EXPECT_EQ(list.Header()->TextColor(), 0xFFFFFFu);
    // The first colour goes to the top and left edges, the second to the right and bottom.
    // 0xFF0000 is blue in this byte order.
    list.Header()->SetEdgeColors(0x00FF00, 0xFF0000);

    QImage img(100, 25, QImage::Format_RGB32);
    img.fill(Qt::black);
    list.Header()->DrawItem(img, QRect(0, 0, 100, 25), 0);
    const QRgb green = qRgb(0, 0xFF, 0), blue = qRgb(0, 0, 0xFF);
    EXPECT_EQ(img.pixel(50, 0), green);  // top
    EXPECT_EQ(img.pixel(0, 12), green);  // left
    EXPECT_EQ(img.pixel(99, 12), blue);  // right
    EXPECT_EQ(img.pixel(50, 24), blue);  // bottom
    // Column 95 is clear of both edge and text. Row 12 of 25 has k = 13, so red is 0x60 + 64 * 13
    // / 25 = 0x81, whatever the width of the filled rectangle.
    EXPECT_EQ(img.pixel(95, 12), Filled(1, 25, QRect(0, 0, 1, 25)).pixel(0, 12));
    // White text starts 5 pixels in: nothing white left of x 5.
    int firstWhite = -1;
    // The break leaves only the inner loop; the firstWhite condition ends the outer one. If no
    // text is drawn, firstWhite stays -1 and the lower bound below fails.
    for (int x = 0; x < 100 && firstWhite < 0; ++x)
        for (int y = 1; y < 24; ++y)
            if (qRed(img.pixel(x, y)) > 0xF0 && qGreen(img.pixel(x, y)) > 0xF0 && qBlue(img.pixel(x, y)) > 0xF0) {
                firstWhite = x;
                break;
            }
    EXPECT_GE(firstWhite, 5);
    EXPECT_LE(firstWhite, 9);
}

TEST(CColorHeaderCtrlTest, FlatItemWithoutGradient)
{
    CColorListCtrl list;
    // An empty label keeps text away from the centre pixel, which must show the plain fill.
    list.setHeaderLabels({QString()});
    QImage img(40, 25, QImage::Format_RGB32);
    img.fill(Qt::white);
    list.Header()->DrawItem(img, QRect(0, 0, 40, 25), 0);
    EXPECT_EQ(img.pixel(20, 12), velkor::gdi::ColorRefToRgb(0x275165));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(39, 24), qRgb(0, 0, 0));
}

TEST(CColorListCtrlTest, ImagesComeFromTheStrip)
{
    CColorListCtrl list;
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(Qt::red);
    strip.setPixel(0, 0, qRgb(0, 0, 0xFF));
    list.SetImageList(strip, 16);
    const QVector<QPixmap> parts = CColorListCtrl::SplitImageStrip(strip, 16);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toImage().pixel(0, 0), 0u);  // the key colour is transparent
    EXPECT_EQ(parts[0].toImage().pixel(1, 0), qRgb(0xFF, 0, 0));
    EXPECT_EQ(list.ImageCount(), 3);
    auto* item = new QTreeWidgetItem(&list, QStringList{QStringLiteral("001")});
    // Picture 2 is the last of three. Setting it first gives the item an icon, so the null icon
    // after index 3 shows that an index past the end clears the old picture.
    list.SetItemImage(item, 0, 2);
    EXPECT_FALSE(item->icon(0).isNull());
    list.SetItemImage(item, 0, 3);
    EXPECT_TRUE(item->icon(0).isNull());
}
