// The transparent static over a skin: a red-keyed icon shows the skin
// where red and beyond the bitmap, text leaves no trace of an earlier
// text, and the skin is the parent's at every paint.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/widgets/SkinArt.h"

using namespace skintest;

TEST(CTransStaticTest, RedKeyedIconShowsTheSkin)
{
    CoordinateSkin top;
    top.resize(200, 100);
    CTransStatic icon(&top);
    ASSERT_TRUE(icon.SetBitmapId(200));
    EXPECT_FALSE(icon.SetBitmapId(150));
    icon.setGeometry(40, 30, 50, 30);  // larger than the 36 x 24 bitmap
    const QImage bmp = velkor::skin::LoadSkinBitmap(200);
    const QImage g = Grab(&icon);
    int red = 0, drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool inside = x < 36 && y < 24;
            if (!inside || bmp.pixel(x, y) == qRgb(255, 0, 0)) {
                EXPECT_EQ(g.pixel(x, y), CoordinateSkin::At(40 + x, 30 + y)) << x << "," << y;
                red += inside;
            } else {
                EXPECT_EQ(g.pixel(x, y), bmp.pixel(x, y)) << x << "," << y;
                ++drawn;
            }
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(drawn, 50);
    // Moved, it shows the skin of its new place: nothing is kept from before.
    icon.move(0, 0);
    EXPECT_EQ(Grab(&icon).pixel(49, 29), CoordinateSkin::At(49, 29));
}

TEST(CTransStaticTest, NewTextLeavesNoTraceOfTheOld)
{
    CoordinateSkin top;
    top.resize(200, 60);
    CTransStatic label(&top);
    label.setGeometry(10, 10, 120, 20);
    label.SetTextColor(0xFFFFFF);
    label.SetWindowText(QStringLiteral("WWWWWWWWWW"));
    const QImage first = Grab(&label);
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) white += first.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10) << "the text in its colour";
    label.SetWindowText(QStringLiteral("i"));
    const QImage second = Grab(&label);
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 120; ++x)
            EXPECT_EQ(second.pixel(x, y), CoordinateSkin::At(10 + x, 10 + y)) << x << "," << y;
    EXPECT_EQ(label.GetWindowText(), QStringLiteral("i"));
}
